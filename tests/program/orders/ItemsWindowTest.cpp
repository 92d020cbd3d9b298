// The shipping items window (物品数据明细): list, row clicks, save and change refusals and what they store.
#include "orders/Frm_材料.h"

#include "orders/ItemRepository.h"
#include "orders/RecordWindowFixture.h"
#include "orders/RefusingTrigger.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/ui/RecordList.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

using orders::Frm_材料;
using orders::ItemRepository;
using orders::ShippingItem;

// Adds item helpers to the shared record window fixture. Tests put rows into the database through
// store(), call open(), drive the boxes and buttons, then compare what stored() and the list
// report. type() works on the open window, so it must come after open().
class ItemsWindowTest : public orderstest::RecordWindowFixture<Frm_材料> {
protected:
    // Writes past the window, so a test can start from known rows. Quantity is fixed at "1" and
    // remark at "备"; the row click test expects exactly these two values.
    void store(const QString& number, const QString& name = QStringLiteral("名"))
    {
        ItemRepository(db()).insert({ number, name, QStringLiteral("1"), QStringLiteral("备") });
    }

    // Reads through a new repository at each call, so the result is the state of the database and
    // not what the window still shows.
    std::vector<ShippingItem> stored() { return ItemRepository(db()).all(); }

    // Overwrites all four boxes. Leaving out quantity or remark clears those boxes, so nothing of
    // a row clicked earlier is carried into the next save.
    void type(const QString& number, const QString& name = QStringLiteral("名"), const QString& quantity = {},
        const QString& remark = {})
    {
        window->setFieldText(0, number);
        window->setFieldText(1, name);
        window->setFieldText(2, quantity);
        window->setFieldText(3, remark);
    }

    QStringList listNumbers() { return listColumn(0); }
};

using orderstest::ChangeAndDelete;
using orderstest::SaveOnly;

TEST_F(ItemsWindowTest, OpensWithTheListAndTheStartStates)
{
    // Stored in descending order, so the ascending list expected below cannot be mere insertion
    // order.
    store(QStringLiteral("00002"), QStringLiteral("乙"));
    store(QStringLiteral("00001"), QStringLiteral("甲"));
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("物品数据明细"));
    EXPECT_EQ(list()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("物品编号"));
    EXPECT_EQ(list()->columnCount(), 6);
    EXPECT_FALSE(window->ListView1->isColumnHidden(0));
    // Column 1 is hidden but still counts among the 6, so column numbers used elsewhere, as in the
    // header clicks, include it.
    EXPECT_TRUE(window->ListView1->isColumnHidden(1));
    EXPECT_FALSE(window->ListView1->isColumnHidden(2));
    EXPECT_EQ(listNumbers(), (QStringList { QStringLiteral("00001"), QStringLiteral("00002") }));
    EXPECT_EQ(recordButtons(), SaveOnly);
    EXPECT_TRUE(window->XPBut_XinZhen->isEnabled());
    EXPECT_FALSE(window->But读取下一条->isEnabled());
    EXPECT_FALSE(window->XPFrame10->XPBut读取全部->isEnabled());
    EXPECT_TRUE(window->XPCheckBox1->isChecked());
    EXPECT_TRUE(window->XPFrame10->Text_sheet->text().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

// The states after 新记录, 保存 and clicks are checked with the other record windows'.
TEST_F(ItemsWindowTest, ARowClickShowsEveryFieldAndARefusedSaveKeepsTheButtonStates)
{
    store(QStringLiteral("00001"), QStringLiteral("甲"));
    open();

    clickRow(0);
    EXPECT_EQ(window->fieldText(0), QStringLiteral("00001"));
    EXPECT_EQ(window->fieldText(1), QStringLiteral("甲"));
    EXPECT_EQ(window->fieldText(2), QStringLiteral("1"));
    EXPECT_EQ(window->fieldText(3), QStringLiteral("备"));

    // A refused save leaves the states as they were.
    window->XPBut_XinZhen->click();
    // The name still gets its default "名", so the missing number is the one reason for the
    // refusal.
    type(QString());
    window->XPBut_BaoC->click();
    EXPECT_EQ(recordButtons(), SaveOnly);
    // This number is not stored yet. The new record state is expected after this save too, so a
    // refusal and a success end with the same buttons.
    type(QStringLiteral("00002"));
    window->XPBut_BaoC->click();
    EXPECT_EQ(recordButtons(), SaveOnly);
}

TEST_F(ItemsWindowTest, SaveRefusesAnEmptyNumber)
{
    open();
    type(QString(), QStringLiteral("名"));
    window->XPBut_BaoC->click();
    // An ASSERT, because expectMessage(0, ...) needs a first message to look at.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, QStringLiteral("物品编号请您填写！"), QStringLiteral("输入提示"), ui::Icon::Exclamation);
    // The cursor goes into the number box.
    EXPECT_EQ(window->focusWidget(), window->Text_kh[0]);
    // The refusal comes before anything is written, and the name typed stays in its box so that
    // the user need only add the number.
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(window->fieldText(1), QStringLiteral("名"));
}

TEST_F(ItemsWindowTest, SaveStoresANewItemTrimmed)
{
    open();
    // The blanks sit at the ends of the texts. " 00012 " is stored, listed and reported as
    // "00012", while the line break inside the remark must survive and only the blank after "行二"
    // goes.
    type(QStringLiteral(" 00012 "), QStringLiteral(" 茶杯 "), QStringLiteral(" 3 "), QStringLiteral("行一\n行二 "));
    window->XPBut_BaoC->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, QStringLiteral("编号为00012的记录保存成功！"), QStringLiteral("系统提示"), ui::Icon::Information);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].number, QStringLiteral("00012"));
    EXPECT_EQ(stored()[0].name, QStringLiteral("茶杯"));
    EXPECT_EQ(stored()[0].remark, QStringLiteral("行一\n行二"));
    EXPECT_EQ(listNumbers(), QStringList { QStringLiteral("00012") });
    // A successful save empties the four boxes for the next item, unlike a refused one, which
    // keeps them.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(window->fieldText(i).isEmpty());
}

TEST_F(ItemsWindowTest, SaveWithOnlyBlanksPassesTheEmptyTest)
{
    open();
    // The empty test looks at the text as typed and trimming comes later. Three blanks therefore
    // pass, are stored as an empty number and leave nothing between "编号为" and "的记录" in the
    // message.
    type(QStringLiteral("   "));
    window->XPBut_BaoC->click();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("编号为的记录保存成功！") });
    ASSERT_EQ(stored().size(), 1u);
    // QString compares a null and an empty string as equal, so either form satisfies this.
    EXPECT_EQ(stored()[0].number, QString());
}

TEST_F(ItemsWindowTest, SaveRefusesAStoredNumberWhateverTheAnswer)
{
    store(QStringLiteral("00012"), QStringLiteral("原名"));
    open();
    // Blanks around the number do not make it another number.
    for (const QString& typed : { QStringLiteral("00012"), QStringLiteral(" 00012 ") }) {
        // Two spellings times two answers make four saves. The question offers Yes and No, but
        // both must end in the same refusal with the stored name untouched.
        for (ui::Answer answer : { ui::Answer::Yes, ui::Answer::No }) {
            // Cleared in each round, so the count of 1 below belongs to this save alone.
            dialogs.messages.clear();
            dialogs.answer(answer);
            type(typed, QStringLiteral("新名"));
            window->XPBut_BaoC->click();
            ASSERT_EQ(dialogs.messages.size(), 1u);
            expectMessage(0, QStringLiteral("已经存在编号为00012的记录,请您重新输入！"), QStringLiteral("操作提示"),
                ui::Icon::None, ui::Buttons::YesNo);
            // The message names the trimmed number, but the box keeps the text as typed, blanks
            // included.
            EXPECT_EQ(window->fieldText(0), typed);
            EXPECT_EQ(window->fieldText(1), QStringLiteral("新名"));
        }
    }
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].name, QStringLiteral("原名"));
}

TEST_F(ItemsWindowTest, ChangeStoresTheBoxesUnderTheBoxNumber)
{
    store(QStringLiteral("00001"), QStringLiteral("甲"));
    store(QStringLiteral("00002"), QStringLiteral("乙"));
    open();
    clickRow(0);
    // The blanks are trimmed on the way to the database only: "甲改" is stored while the box goes on
    // showing " 甲改 ".
    window->setFieldText(1, QStringLiteral(" 甲改 "));
    window->XPBut_XiuGai->click();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("编号为00001的记录修改成功！请返回") });
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[0].name, QStringLiteral("甲改"));
    // The boxes and the buttons stay.
    EXPECT_EQ(window->fieldText(1), QStringLiteral(" 甲改 "));
    EXPECT_EQ(recordButtons(), ChangeAndDelete);

    // An edited number leaves the selected item and replaces the one that has the new number.
    clickRow(0);
    // Row 00001 is selected while the box says 00002. The change goes by the box: 00001 keeps
    // "甲改", and 00002 loses "乙" for the name in the box, so there are still two items.
    window->setFieldText(0, QStringLiteral("00002 "));
    window->XPBut_XiuGai->click();
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[0].name, QStringLiteral("甲改"));
    EXPECT_EQ(stored()[1].number, QStringLiteral("00002"));
    EXPECT_EQ(stored()[1].name, QStringLiteral("甲改"));
}

TEST_F(ItemsWindowTest, ChangeNeedsANumberAndASelectedRow)
{
    store(QStringLiteral("00001"), QStringLiteral("甲"));
    open();
    clickRow(0);
    window->setFieldText(0, QString());
    window->XPBut_XiuGai->click();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("物品编号请您填写！") });
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("输入提示"));

    dialogs.messages.clear();
    // The typed number matches a stored item, so only the lost selection can stop this change.
    // Unlike the missing number, it stops without a message.
    type(QStringLiteral("00001"), QStringLiteral("改"));
    clickEmptySpace();
    window->XPBut_XiuGai->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(stored()[0].name, QStringLiteral("甲"));
}

TEST_F(ItemsWindowTest, QuotesInEveryBoxAreStoredAsTyped)
{
    store(QStringLiteral("00001"), QStringLiteral("甲"));
    store(QStringLiteral("00002"), QStringLiteral("乙"));
    open();
    // This text would end a quoted literal and widen a condition if it were pasted into an SQL
    // statement. The item counts and names below show whether it was handled as plain data.
    const QString sneaky = QStringLiteral("' or '1'='1");
    type(sneaky, QStringLiteral("it's"), QStringLiteral("'"), QStringLiteral("');--"));
    window->XPBut_BaoC->click();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("编号为") + sneaky + QStringLiteral("的记录保存成功！") });
    ASSERT_EQ(stored().size(), 3u);

    // Change and delete of the quoted number touch that item only.
    const int row = static_cast<int>(listNumbers().indexOf(sneaky));
    // indexOf gives -1 for a number that is not listed, so this must hold before the row is
    // clicked.
    ASSERT_GE(row, 0);
    clickRow(row);
    window->setFieldText(1, QStringLiteral("x'y"));
    window->XPBut_XiuGai->click();
    ASSERT_EQ(stored().size(), 3u);
    // The loop keeps the vector returned by stored() alive until it ends, so the references to its
    // items stay valid.
    for (const ShippingItem& item : stored()) {
        if (item.number == sneaky)
            EXPECT_EQ(item.name, QStringLiteral("x'y"));
        else
            EXPECT_TRUE(item.name == QStringLiteral("甲") || item.name == QStringLiteral("乙"));
    }
    // The row is looked up again instead of reusing the earlier index, so the test does not rely
    // on the change leaving the row in place.
    list()->setChecked(static_cast<int>(listNumbers().indexOf(sneaky)), true);
    // Qt ignores click() on a disabled button, so the delete handler is sure to run only with the
    // button enabled.
    window->Comd_Del->setEnabled(true);
    window->Comd_Del->click();
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[0].number, QStringLiteral("00001"));
    EXPECT_EQ(stored()[1].number, QStringLiteral("00002"));
}

TEST_F(ItemsWindowTest, AfterAHeaderClickReloadsSortByName)
{
    // The names run against the numbers: by number the order is 00001, 00002, 00010, by name it is
    // 00010 (a), 00002 (b), 00001 (c). Each list below can thus come from one sort only.
    store(QStringLiteral("00001"), QStringLiteral("c"));
    store(QStringLiteral("00010"), QStringLiteral("a"));
    store(QStringLiteral("00002"), QStringLiteral("b"));
    open();
    EXPECT_EQ(
        listNumbers(), (QStringList { QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00010") }));
    window->ListView1_ColumnClick(4);
    // The name "0" sorts before "a", so the new item must come first once the save has reloaded
    // the list. By number it would be last.
    type(QStringLiteral("9"), QStringLiteral("0"));
    window->XPBut_BaoC->click();
    EXPECT_EQ(listNumbers(),
        (QStringList {
            QStringLiteral("9"), QStringLiteral("00010"), QStringLiteral("00002"), QStringLiteral("00001") }));
    // Numbers compare as texts.
    window->ListView1_ColumnClick(0);
    // The first character decides: "9" follows "00010" because '9' is greater than '0'. As
    // integers, 9 would stand before 10.
    EXPECT_EQ(listNumbers(),
        (QStringList {
            QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00010"), QStringLiteral("9") }));
}

} // namespace
