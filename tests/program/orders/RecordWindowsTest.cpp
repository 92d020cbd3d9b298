// What the three record windows (客户订单信息, 物品数据明细, 客户档案管理) do alike, checked once over
// all three: the record buttons' states, the ticked delete, a mouse click on a row, a change that fails, saving after
// the shared connection was reopened; Tab in the two windows with multi-line boxes and the help button of the two that
// import. Each window's traits say how a record is stored, named and typed in it.

#include "orders/CustomerArchive.h"
#include "orders/Frm_khdagl.h"
#include "orders/Frm_khgl.h"
#include "orders/Frm_材料.h"
#include "orders/ItemRepository.h"
#include "orders/OrderRepository.h"
#include "orders/RecordWindowFixture.h"
#include "orders/RefusingTrigger.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/TextRows.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using orderstest::ChangeAndDelete;
using orderstest::SaveOnly;

template <class Window> bool fieldsEmpty(const Window& w, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!w.fieldText(i).isEmpty())
            return false;
    }
    return true;
}

// Each window's traits store a record under a name, with the name and "2" in its second field.

// The orders window: a record is named by its receiver (收货人姓名, list column 1).
struct OrdersWindow {
    using Window = orders::Frm_khgl;
    static constexpr int NameColumn = 1;
    static void store(db::Database& database, const QString& name)
    {
        orders::OrderFields fields;
        fields[0] = name;
        fields[1] = name + QStringLiteral("2");
        orders::OrderRepository(database).insert(orders::checkOrder(fields));
    }
    static QStringList storedNames(db::Database& database)
    {
        QStringList names;
        for (const QStringList& row : testsupport::rowsOf(orders::OrderRepository(database).listRows()))
            names << row.value(1);
        return names;
    }
    static QStringList shown(const Window& w) { return { w.Text_kh[1]->text(), w.Text_kh[2]->text() }; }
    static bool boxesEmpty(const Window& w)
    {
        return std::all_of(
            w.Text_kh.begin(), w.Text_kh.end(), [](const QLineEdit* box) { return box->text().isEmpty(); });
    }
    static void type(Window& w, const QString& name) { w.Text_kh[1]->setText(name); }
    // The first order of a fresh table gets the key 1.
    static QString savedText(const QString&) { return QStringLiteral("编号为1的记录保存成功！"); }
    // The table and the column of the name, for an insert the engine refuses.
    static inline const QString Table = QStringLiteral("Basic_Khgl");
    static inline const QString NameColumnName = QStringLiteral("收货人姓名");
};

// The shipping-item list: a record is named by its number (物品编号, list column 0).
struct ItemsWindow {
    using Window = orders::Frm_材料;
    static constexpr int NameColumn = 0;
    static void store(db::Database& database, const QString& name)
    {
        orders::ItemRepository(database).insert({ name, name + QStringLiteral("2"), {}, {} });
    }
    static QStringList storedNames(db::Database& database)
    {
        QStringList names;
        for (const orders::ShippingItem& item : orders::ItemRepository(database).all())
            names << item.number;
        return names;
    }
    static QStringList shown(const Window& w) { return { w.fieldText(0), w.fieldText(1) }; }
    static bool boxesEmpty(const Window& w) { return fieldsEmpty(w, 4); }
    static void type(Window& w, const QString& name) { w.setFieldText(0, name); }
    static QString savedText(const QString& name) { return QStringLiteral("编号为%1的记录保存成功！").arg(name); }
    static inline const QString Table = QStringLiteral("物品");
    static inline const QString NameColumnName = QStringLiteral("物品编号");
    // The multi-line boxes: the remark.
    static inline const std::vector<int> MultiLineFields { 3 };
};

// The customer archive: a record is named by its 淘宝名 (list column 2). Every entry is stored in the
// same second, so only the hidden key tells them apart.
struct ArchiveWindow {
    using Window = orders::Frm_khdagl;
    static constexpr int NameColumn = 2;
    static void store(db::Database& database, const QString& name)
    {
        orders::CustomerArchive(database).save({ name, name + QStringLiteral("2"), {}, {}, {}, {}, {} },
            QDateTime::fromString(QStringLiteral("2026-12-01 10:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    static QStringList storedNames(db::Database& database)
    {
        QStringList names;
        for (const orders::ArchiveEntry& entry : orders::CustomerArchive(database).all())
            names << entry.fields[0];
        return names;
    }
    static QStringList shown(const Window& w) { return { w.fieldText(0), w.fieldText(1) }; }
    static bool boxesEmpty(const Window& w) { return fieldsEmpty(w, orders::ArchiveFieldCount); }
    static void type(Window& w, const QString& name) { w.setFieldText(0, name); }
    static QString savedText(const QString& name) { return QStringLiteral("淘宝名为%1的记录保存成功！").arg(name); }
    static inline const QString Table = QStringLiteral("Basic_khdagl");
    static inline const QString NameColumnName = QStringLiteral("淘宝名");
    // The multi-line boxes: the address and the remark.
    static inline const std::vector<int> MultiLineFields { 3, 6 };
};

template <class Traits> class RecordWindowsTest : public orderstest::RecordWindowFixture<typename Traits::Window> {
protected:
    using Fixture = orderstest::RecordWindowFixture<typename Traits::Window>;
    QStringList listNames() { return Fixture::listColumn(Traits::NameColumn); }
};

using RecordWindows = ::testing::Types<OrdersWindow, ItemsWindow, ArchiveWindow>;
TYPED_TEST_SUITE(RecordWindowsTest, RecordWindows);

TYPED_TEST(RecordWindowsTest, ButtonStatesFollowClicksNewRecordAndSave)
{
    this->open();
    this->clickEmptySpace(); // a click on an empty list that selects nothing still counts
    EXPECT_EQ(this->recordButtons(), ChangeAndDelete);

    TypeParam::store(this->db(), QStringLiteral("a"));
    this->window.reset();
    this->open();
    EXPECT_EQ(this->recordButtons(), SaveOnly);
    this->clickRow(0);
    EXPECT_EQ(this->recordButtons(), ChangeAndDelete);
    EXPECT_EQ(TypeParam::shown(*this->window), (QStringList { QStringLiteral("a"), QStringLiteral("a2") }));

    this->window->XPBut_XinZhen->click();
    EXPECT_EQ(this->recordButtons(), SaveOnly);
    EXPECT_TRUE(TypeParam::boxesEmpty(*this->window));

    // A click on empty space leaves the boxes but switches the buttons all the same.
    TypeParam::type(*this->window, QStringLiteral("typed"));
    this->clickEmptySpace();
    EXPECT_EQ(this->recordButtons(), ChangeAndDelete);
    EXPECT_EQ(TypeParam::shown(*this->window).first(), QStringLiteral("typed"));

    this->window->XPBut_XinZhen->click();
    TypeParam::type(*this->window, QStringLiteral("b"));
    this->window->XPBut_BaoC->click();
    EXPECT_EQ(this->recordButtons(), SaveOnly);
    EXPECT_EQ(TypeParam::storedNames(this->db()), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
}

TYPED_TEST(RecordWindowsTest, TickedDeleteAsksAndDeletesExactlyTheTicked)
{
    auto& shownDialogs = this->dialogs;
    this->open();
    this->window->Comd_Del->setEnabled(true);
    this->window->Comd_Del->click();
    ASSERT_EQ(shownDialogs.messages.size(), 1u);
    this->expectMessage(0, QStringLiteral("列表记录为空"), QString(), ui::Icon::Exclamation);

    for (const char* name : { "a", "b", "c", "d" })
        TypeParam::store(this->db(), QString::fromUtf8(name));
    this->window.reset();
    this->open();
    // The row clicked last plays no part: the ticks decide.
    this->clickRow(0);
    this->list()->setChecked(1, true);
    this->list()->setChecked(3, true);

    shownDialogs.messages.clear();
    shownDialogs.answer(ui::Answer::Cancel);
    this->window->Comd_Del->click();
    ASSERT_EQ(shownDialogs.messages.size(), 1u);
    this->expectDeleteQuestion(0);
    EXPECT_EQ(TypeParam::storedNames(this->db()).size(), 4);

    shownDialogs.answer(ui::Answer::Ok);
    this->window->Comd_Del->click();
    EXPECT_EQ(TypeParam::storedNames(this->db()), (QStringList { QStringLiteral("a"), QStringLiteral("c") }));
    EXPECT_EQ(this->listNames(), (QStringList { QStringLiteral("a"), QStringLiteral("c") }));
    // No message after the question, and the buttons stay.
    EXPECT_EQ(shownDialogs.messages.size(), 2u);
    EXPECT_EQ(this->recordButtons(), ChangeAndDelete);

    // Confirmed with nothing ticked: nothing goes, and the list is loaded again.
    TypeParam::store(this->db(), QStringLiteral("e"));
    this->window->Comd_Del->click();
    EXPECT_EQ(TypeParam::storedNames(this->db()),
        (QStringList { QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e") }));
    EXPECT_EQ(this->listNames(), (QStringList { QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e") }));
}

TYPED_TEST(RecordWindowsTest, AMouseClickOnARowShowsTheRecord)
{
    // Listed in this order by every window (by key, by number, as stored).
    TypeParam::store(this->db(), QStringLiteral("a"));
    TypeParam::store(this->db(), QStringLiteral("b"));
    this->open();
    this->mouseClickRow(1);
    EXPECT_EQ(TypeParam::shown(*this->window), (QStringList { QStringLiteral("b"), QStringLiteral("b2") }));
    EXPECT_EQ(this->recordButtons(), ChangeAndDelete);
}

TYPED_TEST(RecordWindowsTest, KeepsWorkingWhenTheSharedConnectionIsReopened)
{
    this->open();
    // As the compaction does: the shared connection is closed and opened again.
    shell::closeAppConnection(testsupport::session());
    shell::openAppConnection(testsupport::session());
    TypeParam::type(*this->window, QStringLiteral("甲"));
    this->window->XPBut_BaoC->click();
    EXPECT_EQ(this->dialogs.texts(), QStringList { TypeParam::savedText(QStringLiteral("甲")) });
    EXPECT_EQ(TypeParam::storedNames(this->db()), QStringList { QStringLiteral("甲") });
}

// 修改 deletes and stores in one step: an insert the engine refuses (as a full disk would) leaves
// the record as it was, and the failure shows under the handler's label.
TYPED_TEST(RecordWindowsTest, AChangeThatFailsKeepsTheRecord)
{
    TypeParam::store(this->db(), QStringLiteral("a"));
    this->open();
    orderstest::refuseInsertsOf(this->db(), TypeParam::Table, TypeParam::NameColumnName);
    this->clickRow(0);
    TypeParam::type(*this->window, QStringLiteral("refuse"));
    this->window->XPBut_XiuGai->click();
    ASSERT_EQ(this->dialogs.messages.size(), 1u);
    this->expectMessage(
        0, QStringLiteral("SQLiteXPBut_XiuGai_Click：refused"), QStringLiteral("提示"), ui::Icon::Exclamation);
    EXPECT_EQ(TypeParam::storedNames(this->db()), QStringList { QStringLiteral("a") });
}

// The two windows with multi-line boxes: Tab moves on from them as from the one-line boxes and types
// nothing into them.
template <class Traits> class MultiLineWindowsTest : public RecordWindowsTest<Traits> {
};
using MultiLineWindows = ::testing::Types<ItemsWindow, ArchiveWindow>;
TYPED_TEST_SUITE(MultiLineWindowsTest, MultiLineWindows);

TYPED_TEST(MultiLineWindowsTest, TabLeavesTheMultiLineBoxesWithoutTypingIntoThem)
{
    this->open();
    this->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this->window.get()));
    for (const int i : TypeParam::MultiLineFields) {
        QWidget* box = this->window->Text_kh[i];
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("box of 6"));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus()) << i;
        EXPECT_EQ(this->window->fieldText(i), QStringLiteral("box of 6")) << i;
    }
}

// The two windows with a workbook import explain it behind their help button.
template <class Traits> class ImportingWindowsTest : public RecordWindowsTest<Traits> {
};
using ImportingWindows = ::testing::Types<OrdersWindow, ItemsWindow>;
TYPED_TEST_SUITE(ImportingWindowsTest, ImportingWindows);

TYPED_TEST(ImportingWindowsTest, HelpButtonTogglesTheHelpText)
{
    this->open();
    EXPECT_FALSE(this->window->RichTextBox1->isVisible());
    this->window->XPButton2->click();
    EXPECT_TRUE(this->window->RichTextBox1->isVisible());
    EXPECT_EQ(this->window->XPButton2->text(), QStringLiteral("帮助隐藏<<<"));
    EXPECT_TRUE(this->window->RichTextBox1->toPlainText().startsWith(QStringLiteral("Excel数据导入步骤：")));
    this->window->XPButton2->click();
    EXPECT_FALSE(this->window->RichTextBox1->isVisible());
    EXPECT_EQ(this->window->XPButton2->text(), QStringLiteral("帮助显示>>>"));
}

} // namespace
