// Pictures of the user accounts and calendar windows, with what each must show.
#include "platform/accounts/Rights.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Frm_RiLi.h"
#include "shell/Frm_YongHGL.h"
#include "shell/MenuActions.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// Opens the user accounts and calendar windows through the same menu actions the program uses,
// finds each by its type among the opened windows, and saves a picture after its pending events
// have run.
class AccountsScreensTest : public testsupport::AppFixture { };

TEST_F(AccountsScreensTest, UserAccountsWindow)
{
    // The rights are raised before the window is opened, while the user name stays the same.
    testsupport::session().signIn(testsupport::session().userName(), accounts::AdvancedRights);
    shell::openUserAccounts(nullptr, testsupport::program());
    auto* window = ui::openedWindow<Frm_YongHGL>();
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window->Combo1->count(), 1);
    EXPECT_EQ(window->Combo1->itemText(0), QStringLiteral("admin"));
    testsupport::saveScreen(window, QStringLiteral("Frm_YongHGL"));
    window->close();
    // Deferred deletions wait for an event loop, so they are carried out here before the fixture
    // goes down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AccountsScreensTest, CalendarWindow)
{
    shell::openCalendar(nullptr, testsupport::program());
    auto* window = ui::openedWindow<Frm_RiLi>();
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(window, QStringLiteral("Frm_RiLi"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
