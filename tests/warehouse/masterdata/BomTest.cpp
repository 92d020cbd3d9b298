// Bills of materials: required quantities, unique items, the page's lines, deletion and print.
#include "warehouse/masterdata/Bom.h"
#include "platform/db/AppDatabase.h"
#include "platform/select/Pick.h"
#include "report/FlexGrid.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/frm_PrinterConfig.h"
#include "support/PickScript.h"
#include "support/Today.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/masterdata/Goods.h"
#include "warehouse/pages/WarehouseWindowFixture.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

using namespace warehouse;
using warehousetest::count;
using warehousetest::refusalOf;

// The bill-of-materials tests run beside the warehouse window; the rules' tests leave it unmade.
class BomTest : public warehousetest::WarehouseWindowFixture {
protected:
    // Stores goods that differ only in code and name, for tests in which the page works with goods
    // that exist.
    void addGoodsRow(const QString& code, const QString& name)
    {
        NewGoods g;
        g.code = code;
        g.name = name;
        g.category = QStringLiteral("五金");
        g.specification = QStringLiteral("M6");
        g.unit = QStringLiteral("个");
        addGoods(db(), g);
    }
    static BomLine line(const QString& code, const QString& quantity, const QString& remark = {})
    {
        // The name is made from the code, so G1 gives 名G1. The 0 stands in the stock column;
        // loading shows the summed stock there instead, as the 3.5 expected further down proves.
        return { code, QStringLiteral("名") + code, QStringLiteral("类"), QStringLiteral("规"), QStringLiteral("个"),
            quantity, QStringLiteral("0"), remark };
    }
};

TEST_F(BomTest, RequiredQuantityRoundsHalfToEven)
{
    struct Case {
        const char* text;
        int stored;
    };
    // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. Empty text
    // counts as 0, whereas a single blank is refused below.
    const Case cases[] = { { "", 0 }, { "2.5", 2 }, { "3.5", 4 }, { "2.4", 2 }, { "-1.5", -2 }, { "7", 7 } };
    for (const Case& c : cases)
        EXPECT_EQ(requiredQuantity(QString::fromUtf8(c.text)), c.stored) << c.text;
    // The last text is a proper number but lies beyond the range of a 32-bit int, and it gets the
    // same refusal as text that is no number.
    for (const char* bad : { "abc", " ", "99999999999" })
        EXPECT_EQ(refusalOf([&] { requiredQuantity(QString::fromUtf8(bad)); }), QStringLiteral("请输入有效数字！"))
            << bad;
}

TEST_F(BomTest, ItemsAreUniqueAndLinesSaveInOneTransaction)
{
    EXPECT_EQ(refusalOf([&] { addBomItem(db(), QString()); }), QStringLiteral("请输入配置项目名称!"));
    // The quote in the name runs through adding, saving, loading and deleting, each of which has
    // to treat it as plain data.
    addBomItem(db(), QStringLiteral("O'Neil 成品"));
    EXPECT_EQ(refusalOf([&] { addBomItem(db(), QStringLiteral("O'Neil 成品")); }),
        QStringLiteral("配置项目 O'Neil 成品 已经存在!"));
    EXPECT_EQ(refusalOf([&] { saveBom(db(), QString(), { line("G1", "1") }); }), QStringLiteral("请选择配置项目!"));

    // One goods listed twice is stored once, with the later line's values.
    saveBom(db(), QStringLiteral("O'Neil 成品"), { line("G2", "2.5"), line("G1", "1", "先"), line("G1", "3.5", "后") });
    // A line with a bad quantity refuses the whole save.
    EXPECT_EQ(refusalOf([&] {
        // The valid G3 line comes before the bad one and must not be stored either; the load below
        // still finds two lines with their earlier values.
        saveBom(db(), QStringLiteral("O'Neil 成品"), { line("G3", "1"), line("G2", "x") });
    }),
        QStringLiteral("请输入有效数字！"));
    // Stock is kept in ten-thousandths per warehouse. 25000 and 10000 add up to 35000, shown as
    // 3.5 in the line of G1.
    db::exec(db(),
        QStringLiteral(
            "INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES ('G1', 25000, 1), ('G1', 10000, 2)"));
    // G1 comes back before G2 although G2 was saved first, so the order is not that of saving. No
    // goods rows were added here, so the names come from the saved lines.
    const std::vector<BomLine> lines = loadBomLines(db(), QStringLiteral("O'Neil 成品"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].texts(), (QStringList { "G1", "名G1", "类", "规", "个", "4", "3.5", "后" }));
    EXPECT_EQ(lines[1].texts(), (QStringList { "G2", "名G2", "类", "规", "个", "2", "0", "" }));

    // Deleting a line the item does not have reports false, which lets a caller tell it from a
    // real deletion.
    EXPECT_FALSE(deleteBomLine(db(), QStringLiteral("O'Neil 成品"), QStringLiteral("G3")));
    EXPECT_TRUE(deleteBomLine(db(), QStringLiteral("O'Neil 成品"), QStringLiteral("G2")));
    // G1 is still listed under the item at this point. The sum of 0 over both tables shows that
    // deleting the item takes its lines along.
    deleteBomItem(db(), QStringLiteral("O'Neil 成品"));
    EXPECT_EQ(
        count(db(), QStringLiteral("SELECT (SELECT COUNT(*) FROM 产品半成品) + (SELECT COUNT(*) FROM 配料产品)")), 0);
}

// Drives the page as a user would: choose an item, pick goods, edit cells, press the buttons. The
// messages, the grid and the stored rows are then compared.
class BomPageTest : public BomTest {
protected:
    // Goods and item are stored before the window opens, so the page finds them. The grid can only
    // be looked up once the window exists.
    void SetUp() override
    {
        BomTest::SetUp();
        addGoodsRow(QStringLiteral("G1"), QStringLiteral("螺丝"));
        addGoodsRow(QStringLiteral("G2"), QStringLiteral("螺母"));
        addBomItem(db(), QStringLiteral("机架"));
        openWindow(QDate::currentDate());
        window->SSTab1->setCurrentIndex(4);
        grid = control<report::FlexGrid>(window->bomPage, "MSFlexGrid配料");
    }
    void TearDown() override
    {
        // The printer source is set through a free function and would outlive this test, so it is
        // cleared even for tests that never print.
        report::setPrinterSource(nullptr);
        BomTest::TearDown();
    }
    void choose(const QString& item)
    {
        auto* items = control<QComboBox>(window->bomPage, "Combo1");
        items->setCurrentIndex(items->findText(item));
        // Setting the index from code does not raise activated, which Qt sends only when a user
        // chooses. Without this line the page would not react to the choice.
        emit items->activated(items->currentIndex());
    }
    void pickGoods(const QString& code)
    {
        // The answer has to be ready before the click, because the page asks for the goods while
        // the click is being handled.
        picks.chooseTexts(
            { code, QStringLiteral("名"), QStringLiteral("类"), QStringLiteral("规"), QStringLiteral("个") });
        control<QPushButton>(window->bomPage, "XPBut添加配件")->click();
    }
    void key(Qt::Key k) { QTest::keyClick(control<QLineEdit>(window->bomPage, "FillInText2"), k); }
    void clickCell(int row, int col) { testsupport::clickCell(grid, row, col); }
    void edit(int row, int col, const QString& text)
    {
        // The click opens the editor on the cell, and Return hands its text over. Between the two,
        // the text exists only in the editor.
        clickCell(row, col);
        control<QLineEdit>(window->bomPage, "FillInText2")->setText(text);
        key(Qt::Key_Return);
    }

    // Answers the page's goods choice and records each request, so a test can also check that no
    // choice was asked for.
    testsupport::PickScript picks;
    report::FlexGrid* grid = nullptr;
};

TEST_F(BomPageTest, LinesAreAddedEditedSavedAndDeleted)
{
    // Shown, so that the grid's cells lie where a click finds them.
    window->show();
    // No item is chosen yet, so the page refuses before it asks for goods; the empty record of
    // picks confirms the order.
    control<QPushButton>(window->bomPage, "XPBut添加配件")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请选择配置项目!"));
    EXPECT_TRUE(picks.picks.empty());

    choose(QStringLiteral("机架"));
    // Only the heading row is there, since the item has no lines. Line rows therefore start at 1,
    // and two picks make 3 rows.
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(grid->cols(), 8);
    EXPECT_EQ(grid->textMatrix(0, 7), QStringLiteral("备    注"));
    pickGoods(QStringLiteral("G2"));
    pickGoods(QStringLiteral("G1"));
    ASSERT_EQ(picks.picks.size(), 2u);
    EXPECT_EQ(picks.picks[0].request.title, QStringLiteral("请选择货物名称"));
    ASSERT_EQ(grid->rows(), 3);

    // The editor: a number in 所需量, Esc keeps the cell, a non-number is refused and the editor stays.
    edit(1, 5, QStringLiteral("2.5"));
    // The cell keeps 2.5 as typed. Rounding happens on saving, and the reloaded grid below shows
    // 2.
    EXPECT_EQ(grid->textMatrix(1, 5), QStringLiteral("2.5"));
    clickCell(1, 5);
    control<QLineEdit>(window->bomPage, "FillInText2")->setText(QStringLiteral("9"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(control<QLineEdit>(window->bomPage, "FillInText2")->isHidden());
    EXPECT_EQ(grid->textMatrix(1, 5), QStringLiteral("2.5"));
    // A refused text leaves the editor open and emptied, so Esc is needed before another cell is
    // edited.
    clickCell(2, 5);
    control<QLineEdit>(window->bomPage, "FillInText2")->setText(QStringLiteral("多"));
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请输入有效数字！"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Information);
    EXPECT_TRUE(control<QLineEdit>(window->bomPage, "FillInText2")->text().isEmpty());
    key(Qt::Key_Escape);
    edit(2, 7, QStringLiteral("备'注"));
    // Neither the heading row nor column 3 may open the editor, although column 5 is editable in
    // the rows below the heading.
    clickCell(0, 5);
    clickCell(1, 3);
    EXPECT_TRUE(control<QLineEdit>(window->bomPage, "FillInText2")->isHidden());

    // An unsaved line is not deleted from the database and stays in the grid.
    clickCell(1, 0);
    // Row 1 has been picked but never saved, so there is nothing to delete in the table and the
    // row count stays at 3.
    control<QPushButton>(window->bomPage, "XPBut删除配料")->click();
    EXPECT_EQ(grid->rows(), 3);

    control<QPushButton>(window->bomPage, "XPBut保存配料")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("机架配料数据保存成功！"));
    // Choosing the item again reloads it from the database. G1 was picked second but is now in row
    // 1, with its quoted remark intact.
    choose(QStringLiteral("机架"));
    ASSERT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->textMatrix(1, 0), QStringLiteral("G1"));
    EXPECT_EQ(grid->textMatrix(1, 7), QStringLiteral("备'注"));
    EXPECT_EQ(grid->textMatrix(2, 5), QStringLiteral("2"));

    // Row 2 is G2 after the reload. This time the line is stored, so it leaves both the grid and
    // the table.
    clickCell(2, 0);
    control<QPushButton>(window->bomPage, "XPBut删除配料")->click();
    EXPECT_EQ(grid->rows(), 2);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 配料产品")), 1);
}

TEST_F(BomPageTest, ItemsAreAddedAndDeletedAfterTheQuestion)
{
    control<QPushButton>(window->bomPage, "XPBut新增配置产品")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请输入配置项目名称!"));
    control<QLineEdit>(window->bomPage, "Text_产品名称")->setText(QStringLiteral("底座"));
    control<QPushButton>(window->bomPage, "XPBut新增配置产品")->click();
    // The new item is expected at the end of the list, and the name box is emptied for the next
    // entry.
    EXPECT_EQ(control<QComboBox>(window->bomPage, "Combo1")
                  ->itemText(control<QComboBox>(window->bomPage, "Combo1")->count() - 1),
        QStringLiteral("底座"));
    EXPECT_TRUE(control<QLineEdit>(window->bomPage, "Text_产品名称")->text().isEmpty());

    choose(QStringLiteral("机架"));
    pickGoods(QStringLiteral("G1"));
    control<QPushButton>(window->bomPage, "XPBut保存配料")->click();
    const QString question = QStringLiteral("一旦点击“确定”，机架 所有的配料明细数据全删除了，请确认！");
    // The answer is set before the click because the question comes up during it. Cancel must
    // leave the saved line in place.
    dialogs.answer(ui::Answer::Cancel);
    control<QPushButton>(window->bomPage, "XPBut删除配置产品")->click();
    EXPECT_EQ(dialogs.messages.back().text, question);
    EXPECT_EQ(dialogs.messages.back().buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 配料产品")), 1);
    dialogs.answer(ui::Answer::Ok);
    control<QPushButton>(window->bomPage, "XPBut删除配置产品")->click();
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 配料产品")), 0);
    // The item has left the list and the grid is back to its heading. With no item chosen any
    // more, another click asks for one instead of deleting.
    EXPECT_EQ(control<QComboBox>(window->bomPage, "Combo1")->findText(QStringLiteral("机架")), -1);
    EXPECT_EQ(grid->rows(), 1);
    control<QPushButton>(window->bomPage, "XPBut删除配置产品")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请选择配置产品!"));
}

TEST_F(BomPageTest, PrintsTheLinesWithTitleDateAndCodes)
{
    // Without a chosen item, printing does nothing and says nothing, unlike the buttons that ask
    // for an item first.
    control<QPushButton>(window->bomPage, "XPBut导出配料")->click();
    EXPECT_TRUE(dialogs.messages.empty());
    // Print jobs go to PDF files under the test's home folder, where their text can be read back.
    auto printers = std::make_shared<report::PdfPrinterSource>(
        home(), QStringList { QStringLiteral("PDF") }, QStringLiteral("PDF"));
    report::setPrinterSource(printers);
    choose(QStringLiteral("机架"));
    pickGoods(QStringLiteral("G1"));
    pickGoods(QStringLiteral("G2"));
    control<QPushButton>(window->bomPage, "XPBut保存配料")->click();
    testsupport::saveScreen(window.get(), QStringLiteral("frmMain_page4"));
    // Stands in for the user while a modal dialog would block the test: the printer dialog gets
    // its OK click, and other dialogs are simply accepted.
    dialogs.modal = [](QDialog& dialog) {
        auto* config = dynamic_cast<report::frm_PrinterConfig*>(&dialog);
        if (config)
            config->Cmd_Ok->click();
        return int(QDialog::Accepted);
    };
    // The printed date may belong to the day before or after midnight if the test runs across it,
    // so either day around the click is accepted.
    const testsupport::DaysAround days
        = testsupport::daysAround([&] { control<QPushButton>(window->bomPage, "XPBut导出配料")->click(); });
    ASSERT_EQ(printers->jobFiles().size(), 1u);
    const QString text = reporttest::plainText(reporttest::pdfText(printers->jobFiles()[0]));
    EXPECT_TRUE(text.contains(QStringLiteral("仓库管理模块机架配料明细表"))) << text.toStdString();
    EXPECT_TRUE(days.either([&](const QDate& day) {
        return text.contains(QStringLiteral("日期:") + day.toString(QStringLiteral("yyyy-MM-dd")));
    })) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("G1")) && text.contains(QStringLiteral("G2")));
    // Checked after printing, so the grid on screen must have its columns centred at that point as
    // well.
    for (int c = 0; c < grid->cols(); ++c)
        EXPECT_EQ(grid->colAlignment(c), report::flexAlignCenterCenter) << c;
}

// 保存配料 and 删除配料 of a line another program has changed, deleted, or changed and changed back
// since the page listed it, and 删除配置产品 of its item: the line stays one line (a deleted one is not stored again),
// the other program's change is kept and the shop is told so; the grid then shows the lines as they are now. "The other
// program" is a second connection on the same file.
enum class OtherBom { Changed, Deleted, ChangedBack };
enum class OursBom { Save, Delete, DeleteItem };

using BomCase = std::tuple<OtherBom, OursBom>;

// Runs one test body for each pairing of the other program's step with the page's own step, on top
// of the page fixture's window and item.
class BomLineChangedByAnotherProgramTest : public BomPageTest, public ::testing::WithParamInterface<BomCase> {
protected:
    // Every stored line as code|所需量|备注.
    QStringList storedBom()
    {
        // Reads the table itself and not the page. The order by code matches the grid's, so one
        // expected list serves for both.
        QStringList lines;
        db::Statement query = db().prepare(QStringLiteral("SELECT 编号, 所需量, 备注 FROM 配料产品 ORDER BY 编号"));
        while (query.step())
            lines << query.columnText(0) + QLatin1Char('|') + query.columnText(1) + QLatin1Char('|')
                    + query.columnText(2);
        return lines;
    }
    static void otherSetsRemark(db::Database& other, const QString& remark)
    {
        // Touches G1 only. G2 stays as the page read it, which shows whether a conflict on one
        // line holds back the whole action.
        db::exec(other, QStringLiteral("UPDATE 配料产品 SET 备注 = ? WHERE 编号 = 'G1'"), { remark });
    }
};

TEST_P(BomLineChangedByAnotherProgramTest, TheLineStaysOneLineAndTheOtherProgramsChangeIsKept)
{
    const auto [other, ours] = GetParam();
    // Saved before the item is chosen, so the page lists these lines in the state the other
    // program then changes.
    saveBom(db(), QStringLiteral("机架"),
        { line(QStringLiteral("G1"), QStringLiteral("1"), QStringLiteral("原")),
            line(QStringLiteral("G2"), QStringLiteral("1")) });
    window->show();
    choose(QStringLiteral("机架"));
    ASSERT_EQ(grid->rows(), 3);
    ASSERT_EQ(grid->textMatrix(1, 0), QStringLiteral("G1"));
    {
        // The second connection lives only in this block and is closed before the page acts, so it
        // cannot hold a lock.
        const std::unique_ptr<db::Database> connection = db::openOtherConnection(db().path());
        switch (other) {
        case OtherBom::Changed:
            otherSetsRemark(*connection, QStringLiteral("他方改的"));
            break;
        case OtherBom::Deleted:
            db::exec(*connection, QStringLiteral("DELETE FROM 配料产品 WHERE 编号 = 'G1'"));
            break;
        // Two updates end with the remark the page has read. The stored values are equal again, so
        // the page's action is expected to go ahead.
        case OtherBom::ChangedBack:
            otherSetsRemark(*connection, QStringLiteral("他方改的"));
            otherSetsRemark(*connection, QStringLiteral("原"));
            break;
        }
    }
    if (ours == OursBom::Save) {
        // Gives the save something of its own: a quantity of 3 in the table would mean that the
        // other program's change was overridden.
        edit(1, 5, QStringLiteral("3"));
        control<QPushButton>(window->bomPage, "XPBut保存配料")->click();
    } else if (ours == OursBom::Delete) {
        clickCell(1, 0);
        control<QPushButton>(window->bomPage, "XPBut删除配料")->click();
    } else {
        control<QPushButton>(window->bomPage, "XPBut删除配置产品")->click();
    }

    if (other == OtherBom::ChangedBack) {
        // The page's action counts in full: saving stores 3 beside the old remark, deleting leaves
        // G2, and deleting the item leaves nothing.
        const QStringList left = ours == OursBom::Save
            ? QStringList { QStringLiteral("G1|3|原"), QStringLiteral("G2|1|") }
            : ours == OursBom::Delete ? QStringList { QStringLiteral("G2|1|") }
                                      : QStringList {};
        EXPECT_EQ(storedBom(), left);
        for (const auto& message : dialogs.messages)
            EXPECT_NE(message.text, QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改"));
        return;
    }
    // The same result is expected for all three actions. Even deleting the item must leave G2, and
    // saving must neither store the 3 nor bring back a deleted G1.
    const QStringList expected = other == OtherBom::Changed
        ? QStringList { QStringLiteral("G1|1|他方改的"), QStringLiteral("G2|1|") }
        : QStringList { QStringLiteral("G2|1|") };
    EXPECT_EQ(storedBom(), expected);
    // A refused action has to end its transaction, or later writes on this connection would join
    // one that nobody finishes.
    EXPECT_FALSE(db().inTransaction());
    // Asserted and not merely expected, because back() on an empty list is undefined.
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改"));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Exclamation);
    for (const auto& message : dialogs.messages)
        EXPECT_NE(message.text, QStringLiteral("机架配料数据保存成功！"));
    // The grid shows the lines as they are now.
    QStringList shown;
    // Starts below the heading. Columns 0, 5 and 7 hold code, quantity and remark, the same three
    // parts storedBom joins.
    for (int row = 1; row < grid->rows(); ++row)
        shown << grid->textMatrix(row, 0) + QLatin1Char('|') + grid->textMatrix(row, 5) + QLatin1Char('|')
                + grid->textMatrix(row, 7);
    EXPECT_EQ(shown, expected);
}

// A line saved from the page is then as the page knows it: saving and deleting it again goes ahead.
TEST_F(BomPageTest, ALineSavedFromThePageTakesItsNextChange)
{
    window->show();
    choose(QStringLiteral("机架"));
    pickGoods(QStringLiteral("G1"));
    edit(1, 5, QStringLiteral("2.5"));
    control<QPushButton>(window->bomPage, "XPBut保存配料")->click();
    // Edited again without choosing the item anew. The first save changed the stored line, and the
    // page must not take its own change for another program's.
    edit(1, 5, QStringLiteral("4"));
    control<QPushButton>(window->bomPage, "XPBut保存配料")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("机架配料数据保存成功！"));
    // The count helper returns the number the query selects, here the stored quantity 4 and not a
    // number of rows.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT 所需量 FROM 配料产品 WHERE 编号 = 'G1'")), 4);
    clickCell(1, 0);
    control<QPushButton>(window->bomPage, "XPBut删除配料")->click();
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 配料产品")), 0);
}

// GoogleTest needs a distinct name for each case, made of letters, digits and underscores.
// ChangedBack with DeleteItem gives ChangedBackDeleteItem.
std::string bomCaseName(const ::testing::TestParamInfo<BomCase>& info)
{
    const auto [other, ours] = info.param;
    return std::string(other == OtherBom::Changed ? "Changed"
                   : other == OtherBom::Deleted   ? "Deleted"
                                                  : "ChangedBack")
        + (ours == OursBom::Save          ? "Save"
                : ours == OursBom::Delete ? "Delete"
                                          : "DeleteItem");
}

// Three steps of the other program times three of the page make nine cases. A new enum value has
// to be added here and in bomCaseName, whose last branches would otherwise name it ChangedBack or
// DeleteItem.
INSTANTIATE_TEST_SUITE_P(Bom, BomLineChangedByAnotherProgramTest,
    ::testing::Combine(::testing::Values(OtherBom::Changed, OtherBom::Deleted, OtherBom::ChangedBack),
        ::testing::Values(OursBom::Save, OursBom::Delete, OursBom::DeleteItem)),
    bomCaseName);

} // namespace
