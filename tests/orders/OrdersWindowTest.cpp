// The orders window (客户订单信息): captions, button states, save, refusals naming their field, change.
#include "orders/Frm_khgl.h"

#include "orders/OrdersTestHelpers.h"
#include "platform/DateText.h"
#include "platform/Geometry.h"

#include <QFrame>
#include <QHeaderView>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <set>

namespace {

using orderstest::OrdersWindowFixture;

// The enabled states of three buttons, compared as one value. The tests fill it by position, so
// the member order matters: { true, false, false } means only saving is possible.
struct ButtonState {
    bool save;
    bool change;
    bool tickedDelete;
};

// Adds a check of the button states to the shared window fixture. Its helpers read `window`, so
// open() must have been called first.
class OrdersWindowTest : public OrdersWindowFixture {
protected:
    ButtonState state() const
    {
        return { window->XPBut_BaoC->isEnabled(), window->XPBut_XiuGai->isEnabled(), window->Comd_Del->isEnabled() };
    }
    // `after` names the step just done and is printed with a failure, as one test may check the
    // states several times.
    void expectState(ButtonState expected, const char* after)
    {
        const ButtonState s = state();
        EXPECT_EQ(s.save, expected.save) << after;
        EXPECT_EQ(s.change, expected.change) << after;
        EXPECT_EQ(s.tickedDelete, expected.tickedDelete) << after;
    }
};

TEST_F(OrdersWindowTest, LoadsWithCaptionsListAndButtonStates)
{
    // Stored before the window opens, so the row can only appear through the load on opening.
    insert("甲");
    open();
    EXPECT_EQ(window->windowTitle(), "客户订单信息");
    EXPECT_EQ(window->XPBut_BaoC->text(), "保   存");
    EXPECT_EQ(window->XPBut_XiuGai->text(), "修   改");
    EXPECT_EQ(window->Command4->text(), "返  回");
    EXPECT_EQ(window->XPFrame10->Text_sheet->text(), "sheet1");
    // Box 0 carries the key of the order shown. It is hidden from the user but takes part in a
    // change, as later tests show.
    EXPECT_FALSE(window->Text_kh[0]->isVisible());
    EXPECT_FALSE(window->RichTextBox1->isVisible());
    expectState({ true, false, false }, "load");
    EXPECT_FALSE(window->But读取下一条->isEnabled());
    EXPECT_FALSE(window->XPFrame10->XPBut读取全部->isEnabled());
    EXPECT_FALSE(window->XPFrame10->XPBut_Next->isEnabled());
    EXPECT_TRUE(window->XPFrame10->But读取Excel->isEnabled());
    // Later checks read the list's headings. Their numbers match the boxes: column 0 is the key
    // and column 10 the payment time, as in Text_kh.
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "用户编号");
    EXPECT_EQ(list()->headerData(10, Qt::Horizontal, Qt::DisplayRole).toString(), "订单付款时间");
    EXPECT_TRUE(window->ListView1->isColumnHidden(list()->keyColumn()));
    EXPECT_EQ(window->ListView1->extendedStyle() & 8u, 8u);
    EXPECT_EQ(window->ListView1->palette().color(QPalette::Base), QColor(182, 214, 255));
    EXPECT_EQ(window->palette().color(QPalette::Window), platform::fromWinColor(16706535));
    EXPECT_EQ(window->XPFrame2->palette().color(QPalette::Window), platform::fromWinColor(16706535));
    EXPECT_EQ(window->XPFrame2->font().pointSizeF(), 9.0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The states after 新记录, 保存 and a row click are checked with the other record windows'.
TEST_F(OrdersWindowTest, AMouseClickOnTheEmptyListSwitchesTheButtonsAndShowAllRecordsKeepsThem)
{
    open();
    clickEmptyListArea(); // a click that selects nothing still counts
    // The exact opposite of the state after loading: saving goes off, while changing and deleting
    // come on.
    expectState({ false, true, true }, "click on an empty list");
    insert("甲");
    // insert() writes straight to the database, so the open window doesn't know the new order.
    // This button reloads the list and so gives clickRow(0) a row to hit.
    window->XPButton1->click();
    clickRow(0);
    window->XPButton1->click();
    expectState({ false, true, true }, "show all records");
}

TEST_F(OrdersWindowTest, SaveStoresTheBoxesAndEmptiesThem)
{
    open();
    type("  张三 ");
    window->XPBut_BaoC->click();
    // Asserted before stored()[0] is used, because indexing an empty vector is undefined.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    ASSERT_EQ(stored().size(), 1u);
    // The message names the key the order was stored under.
    expectMessage(0, "编号为" + stored()[0].value(0) + "的记录保存成功！", "系统提示", ui::Icon::Information);
    EXPECT_EQ(stored()[0].value(1), "张三");
    EXPECT_EQ(stored()[0].value(10), "2026-12-01 08:30:00");
    EXPECT_EQ(list()->rowCount(), 1);
    // The loop includes box 0, so the key box must be empty after a save as well.
    for (QLineEdit* box : window->Text_kh)
        EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(OrdersWindowTest, QuotesInEveryBoxAreStoredAsTyped)
{
    open();
    const QString quote = QStringLiteral("' or ''='");
    // Every text box; the payment time and the amounts hold what they must hold.
    const std::set<int> notText { 7, 8, 10, 12 };
    // Starts at 1 because box 0 holds the key. Box numbers are one higher than field indexes, so
    // box 7 is fields[6].
    for (int k = 1; k < orders::Frm_khgl::BoxCount; ++k)
        window->Text_kh[k]->setText(notText.count(k) ? QStringLiteral("1") : quote);
    // Must come after the loop, which put "1" here as it did in the amount boxes; that is a number
    // but no date.
    window->Text_kh[10]->setText("2026-12-12 12:00:00");
    window->XPBut_BaoC->click();
    ASSERT_EQ(stored().size(), 1u);
    for (int k = 1; k < orders::Frm_khgl::BoxCount; ++k) {
        if (!notText.count(k)) {
            EXPECT_EQ(stored()[0].value(k), quote) << k;
        }
    }

    // The same through 修改, with the key box holding a quote too.
    clickRow(0);
    window->Text_kh[1]->setText(quote + "2");
    window->XPBut_XiuGai->click();
    EXPECT_EQ(storedNames(), QStringList { quote + "2" });
    // Selects the stored order again, so that the text put into the key box is the only thing
    // wrong with the next change.
    clickRow(0);
    window->Text_kh[0]->setText(quote);
    window->XPBut_XiuGai->click();
    EXPECT_EQ(dialogs.messages.back().title, "提示");
    // A key that is no number is reported with the handler's name in the text, unlike a refused
    // payment time or amount, whose message has no such prefix. The stored order stays as it was.
    EXPECT_TRUE(dialogs.messages.back().text.contains("XPBut_XiuGai_Click："));
    EXPECT_EQ(storedNames(), QStringList { quote + "2" });
}

// A refusal of what was typed reads as a refusal, not as a failure of the program: no program
// or handler name before it.
TEST_F(OrdersWindowTest, APaymentTimeOrAnAmountThatIsNoNumberIsRefusedNamingTheField)
{
    // One bad text, the box it goes into and the complete message expected for it.
    struct Case {
        int box;
        const char* typed;
        QString text;
    };
    const QString amountForms = QStringLiteral("，可用的写法：80.5、1280、1,280.00");
    const Case cases[] = {
        { 10, "下周一",
            QStringLiteral("订单付款时间“下周一”不是有效的日期时间，") + platform::acceptedDateTimeForms() },
        { 10, "2026-13-01",
            QStringLiteral("订单付款时间“2026-13-01”不是有效的日期时间，") + platform::acceptedDateTimeForms() },
        // A decimal comma, a typo: "80,5" is no amount the totals could add.
        { 8, "80,5", QStringLiteral("总金额“80,5”不是数字") + amountForms },
        { 8, "T8", QStringLiteral("总金额“T8”不是数字") + amountForms },
        { 7, "十元", QStringLiteral("应付货款“十元”不是数字") + amountForms },
        { 12, "5块", QStringLiteral("实付邮费“5块”不是数字") + amountForms },
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The window is opened once for all cases and messages pile up, so the list is emptied to
        // make index 0 this case's message.
        dialogs.messages.clear();
        // Refills boxes 1 to 12 with valid values, which removes the bad text of the previous case
        // before the next one is set.
        type("甲");
        window->Text_kh[c.box]->setText(QString::fromUtf8(c.typed));
        window->XPBut_BaoC->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        expectMessage(0, c.text, "提示", ui::Icon::Exclamation);
        // A successful save empties the boxes. A refused one must not, so that the user can
        // correct the one wrong field.
        EXPECT_EQ(window->Text_kh[1]->text(), "甲"); // the boxes keep what was typed
        EXPECT_EQ(window->Text_kh[c.box]->text(), QString::fromUtf8(c.typed));
    }
    EXPECT_TRUE(stored().empty());
}

TEST_F(OrdersWindowTest, AmountsAreStoredAsTypedAndEmptyAmountsAreAllowed)
{
    open();
    type("甲");
    window->Text_kh[7]->setText("");
    // Only the outer spaces go: the grouping comma and the two decimals are stored as typed, so
    // the list shows "1,280.00" and not "1280".
    window->Text_kh[8]->setText(" 1,280.00 ");
    window->Text_kh[12]->setText("12.50");
    window->XPBut_BaoC->click();
    // at() throws when nothing was stored, which fails the test instead of reading past the end.
    expectMessage(0, "编号为" + stored().at(0).value(0) + "的记录保存成功！", "系统提示", ui::Icon::Information);
    EXPECT_EQ(stored()[0].value(7), "");
    EXPECT_EQ(stored()[0].value(8), "1,280.00");
    EXPECT_EQ(stored()[0].value(12), "12.50");
}

TEST_F(OrdersWindowTest, AnUnpaidOrderIsSavedWithoutAPaymentTime)
{
    open();
    for (const char* paid : { "", "  " }) {
        dialogs.messages.clear();
        type("未付", QString::fromUtf8(paid));
        window->XPBut_BaoC->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << paid;
        // The title tells the outcomes apart: a save reports under "系统提示", a refusal under "提示".
        EXPECT_EQ(dialogs.messages[0].title, "系统提示");
    }
    ASSERT_EQ(stored().size(), 2u);
    for (const QStringList& row : stored())
        EXPECT_EQ(row.value(10), QString());
    // A second save names the second key.
    EXPECT_EQ(dialogs.messages[0].text, "编号为" + stored()[1].value(0) + "的记录保存成功！");
}

TEST_F(OrdersWindowTest, EnterStoresOnlyWhileChangeIsDisabled)
{
    open();
    type("甲");
    // Return in any of the boxes tried here acts like 保存 as long as 修改 is disabled.
    pressKey(window->Text_kh[4], Qt::Key_Return);
    EXPECT_EQ(storedNames(), QStringList { "甲" });
    clickRow(0);
    // The row click has enabled 修改 and filled the boxes with a stored order. If Return still
    // saved, it would add a copy of that order.
    pressKey(window->Text_kh[4], Qt::Key_Return);
    EXPECT_EQ(stored().size(), 1u);
    window->XPBut_XinZhen->click();
    type("乙");
    // Key_Enter is the keypad's key, which Qt reports apart from Key_Return. Both must store.
    pressKey(window->Text_kh[2], Qt::Key_Enter);
    EXPECT_EQ(storedNames(), (QStringList { "甲", "乙" }));
}

TEST_F(OrdersWindowTest, ClickShowsTheOrderAndChangeStoresItUnderANewKey)
{
    const qint64 first = insert("甲");
    insert("乙");
    open();
    clickRow(0);
    EXPECT_EQ(window->Text_kh[0]->text(), QString::number(first));
    EXPECT_EQ(window->Text_kh[1]->text(), "甲");
    // The order was inserted with a date only, so the stored form adds midnight.
    EXPECT_EQ(window->Text_kh[10]->text(), "2026-12-01 00:00:00");
    window->Text_kh[1]->setText("丙");
    window->XPBut_XiuGai->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, "收货人姓名为：丙的记录修改成功！请返回", "系统提示", ui::Icon::Information);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value(1), "丙");
    // The changed order got a new, higher key and is therefore listed after 乙, although it was
    // entered first.
    EXPECT_GT(rows[1].value(0).toLongLong(), rows[0].value(0).toLongLong());
    EXPECT_NE(rows[0].value(0), QString::number(first));
    // The boxes stay and show the order under its new key; 修改 stays enabled.
    EXPECT_EQ(window->Text_kh[1]->text(), "丙");
    // The key box must move on to the new key. With the old one left there, the next 修改 would
    // refer to a row that is gone.
    EXPECT_EQ(window->Text_kh[0]->text(), rows[1].value(0));
    EXPECT_TRUE(window->XPBut_XiuGai->isEnabled());

    // A second 修改 without a new click (hover selection has selected a row again) changes the
    // same order again; it never adds a copy beside it.
    window->ListView1->selectionModel()->select(
        list()->index(0, 0), QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    window->Text_kh[1]->setText("丁");
    window->XPBut_XiuGai->click();
    // 丁 takes the place of 丙, and 乙 is untouched. Three names here would mean that the change had
    // inserted without removing.
    EXPECT_EQ(storedNames(), (QStringList { "乙", "丁" }));
}

TEST_F(OrdersWindowTest, AChangeThatCannotBeStoredKeepsTheOrder)
{
    insert("甲");
    open();
    clickRow(0);
    window->Text_kh[10]->setText("not a date");
    window->XPBut_XiuGai->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, "订单付款时间“not a date”不是有效的日期时间，" + platform::acceptedDateTimeForms(), "提示",
        ui::Icon::Exclamation);
    // A change gives the order a new row, so a bad value must be refused without costing the old
    // one.
    EXPECT_EQ(storedNames(), QStringList { "甲" });

    dialogs.messages.clear();
    // The date is put right first, which leaves the amount as the only thing to refuse.
    window->Text_kh[10]->setText("2026-12-01");
    window->Text_kh[8]->setText("80,5");
    window->XPBut_XiuGai->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "总金额“80,5”不是数字，可用的写法：80.5、1280、1,280.00");
    EXPECT_EQ(storedNames(), QStringList { "甲" });
}

TEST_F(OrdersWindowTest, ChangeWithoutASelectedRowDoesNothing)
{
    insert("甲");
    open();
    // Selects no row, though on an empty list the same click enables 修改.
    clickEmptyListArea();
    // A valid key is supplied, and type() leaves box 0 alone, so the missing selection is what
    // must stop the change.
    window->Text_kh[0]->setText(stored()[0].value(0));
    type("乙");
    window->XPBut_XiuGai->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(storedNames(), QStringList { "甲" });
}

TEST_F(OrdersWindowTest, DeleteAllAsksFirst)
{
    insert("a");
    insert("b");
    open();
    // The answer has to be set before the click, because click() runs the handler, including its
    // question, before it returns.
    dialogs.answer(ui::Answer::Cancel);
    window->XPButALLdelete->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, "确认要删除所有的客户记录吗？", "警告", ui::Icon::Exclamation, ui::Buttons::OkCancel);
    // Cancel must leave both orders in place. Only the second round, answered with Ok, deletes
    // them.
    EXPECT_EQ(stored().size(), 2u);
    dialogs.answer(ui::Answer::Ok);
    window->XPButALLdelete->click();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(list()->rowCount(), 0);
}

TEST_F(OrdersWindowTest, HeaderClickSortsAsTextAndLaterLoadsSortByName)
{
    // Names are given in falling order, so sorting by key and sorting by name give opposite
    // results and can't be confused.
    for (int i = 0; i < 10; ++i)
        insert(QStringLiteral("n%1").arg(9 - i));
    // Keys 1..10; key 10 has name n0, key 9 n1.
    open();
    // Emits the header's signal directly instead of sending a mouse click. Keys are compared as
    // text, so "10" comes between "1" and "2".
    window->ListView1->header()->sectionClicked(0);
    EXPECT_EQ(list()->key(0), "1");
    EXPECT_EQ(list()->key(1), "10");
    EXPECT_EQ(list()->key(2), "2");
    window->XPButton1->click();
    // The reload drops the order by key: n0, which has key 10, now comes first.
    EXPECT_EQ(list()->text(0, 1), "n0");
    EXPECT_EQ(list()->text(9, 1), "n9");
}

TEST_F(OrdersWindowTest, ReturnClosesTheWindow)
{
    open();
    window->Command4->click();
    // The fixture's unique_ptr still owns the window, so its visibility can be read after closing.
    EXPECT_FALSE(window->isVisible());
}

} // namespace
