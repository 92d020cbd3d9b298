// A record window's list click: the selected row shown, change and delete enabled, failures reported.
#include "orders/RecordEntry.h"

#include "platform/ui/RecordList.h"
#include "support/AppFixture.h"

#include <QPushButton>
#include <QWidget>
#include <array>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Calls recordListClicked directly on a one-row list and three plain buttons, with no record
// window around them. Each test selects a row or leaves none selected, passes its own show
// callback, then compares the button states and the recorded messages with what SetUp left.
class RecordEntryClickTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        list.records()->setHeaders({ QStringLiteral("名") });
        list.records()->setRows({ { QStringLiteral("甲"), QStringLiteral("k1") } });
        buttons.showNewRecord();
    }

    // The order is save, change, ticked delete, so { true, false, false } is the new-record state
    // that SetUp sets.
    std::array<bool, 3> states() const { return { save.isEnabled(), change.isEnabled(), tickedDelete.isEnabled() }; }

    // Must stay the first of these members: the widgets below take it as parent and are destroyed
    // before it, so the parent never tries to delete a member object.
    QWidget window;
    ui::RecordListView list { &window };
    QPushButton save { &window };
    QPushButton change { &window };
    QPushButton tickedDelete { &window };
    orders::RecordButtons buttons { &save, &change, &tickedDelete };
};

TEST_F(RecordEntryClickTest, ASelectedRowIsShownAndAnyClickEnablesChangeAndDelete)
{
    std::vector<int> shown;
    const auto show = [&shown](int row) { shown.push_back(row); };
    // Nothing is selected yet, so show is not called, but the buttons still switch to change and
    // delete.
    orders::recordListClicked(list, buttons, show, &window);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(states(), (std::array<bool, 3> { false, true, true }));

    // Back to the new-record state, so that the states checked below come from the second click
    // and are not left over from the first.
    buttons.showNewRecord();
    list.selectionModel()->select(list.records()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    orders::recordListClicked(list, buttons, show, &window);
    EXPECT_EQ(shown, std::vector<int> { 0 });
    EXPECT_EQ(states(), (std::array<bool, 3> { false, true, true }));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RecordEntryClickTest, AFailureIsReportedUnderTheClickLabelAndTheButtonsStay)
{
    list.selectionModel()->select(list.records()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The callback's exception must not escape the call. Its text ends up in the message after the
    // click label and a full-width colon.
    orders::recordListClicked(
        list, buttons, [](int) { throw std::runtime_error("row gone"); }, &window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("QuorvellaListView1_Click：row gone"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    // Same states as after SetUp: a record that could not be shown must not be offered for change
    // or deletion.
    EXPECT_EQ(states(), (std::array<bool, 3> { true, false, false }));
}

} // namespace
