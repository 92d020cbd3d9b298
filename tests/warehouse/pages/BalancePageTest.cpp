// The balance page: counted shortages, wide headings, refusals, the warehouse picked, print and failures.
#include "platform/Geometry.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/select/Pick.h"
#include "platform/ui/Dialogs.h"
#include "report/FlexGrid.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/frm_PrinterConfig.h"
#include "support/AppFixture.h"
#include "support/DialogScript.h"
#include "support/PickScript.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/pages/WarehouseWindowFixture.h"
#include "warehouse/windows/ApprovalPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// 一号库 holds G1 (5 received on 2026-03-02, counted 0 on 2026-05-31) and G2 (nothing, no row).
class BalancePageTest : public warehousetest::WarehouseWindowFixture {
protected:
    // The base SetUp has to run first, as everything after it writes to its database. The sign-in
    // changes the user name and passes the session's present rights back in.
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        testsupport::session().signIn(QStringLiteral("admin"), testsupport::session().userRights());
        warehousetest::addWarehouseRow(db(), 1, QStringLiteral("一号库"));
        for (const char* code : { "G1", "G2" })
            warehousetest::addNamedGoods(db(), QString::fromUtf8(code), QString::fromUtf8(code) + QStringLiteral("名"));
        // Quantities are stored in ten-thousandths: 50000 shows as 5 on the sheet.
        db::exec(db(),
            QStringLiteral(
                "INSERT INTO 入库单 (货物编号, 仓库编号, 入库时间, 入库数量) VALUES ('G1', 1, '2026-03-02', ?)"),
            { qint64(50000) });
        // A count of 0 with a date and a counter is a real count. G2 has no such row, and the
        // sheet shows it as 未实盘.
        warehousetest::addOpeningRow(db(),
            { .goods = QStringLiteral("G1"),
                .warehouse = 1,
                .opening = 0,
                .counted = 0,
                .thisCount = QStringLiteral("2026-05-31"),
                .counter = QStringLiteral("张三") });
    }
    // Types into `box` and takes the typing back: its text stays, and it is now a hand edit.
    static void editByHand(QLineEdit* box)
    {
        // Key events make the line edit report an edit by the user, which setText does not, so the
        // page can tell typing from a text set by code.
        QTest::keyClick(box, Qt::Key_Space);
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    // Opens the window and fills the balance page: warehouse 1, the period from 1 March to 31 May
    // 2026, and goods in three boxes. Tests that need other boxes clear or overwrite them
    // afterwards.
    frmMain& open()
    {
        openWindow(QDate(2026, 12, 1));
        // Stands in for the clock of this page alone. The print test expects 2026-06-30 in its
        // title, not the 1 December handed to the window.
        window->balancePage->BalanceToday = [] { return QDate(2026, 6, 30); };
        // The warehouse and the goods are picked as the user picks them: a click on the warehouse
        // box, a double-click on a goods box.
        const size_t picksBefore = picks.picks.size();
        // The answer is queued before the click, because the click itself opens the pick and uses
        // it up.
        picks.chooseTexts({ QStringLiteral("1"), QStringLiteral("CK1"), QStringLiteral("一号库") });
        QTest::mouseClick(control<QLineEdit>(window->balancePage, "平衡表仓库名称"), Qt::LeftButton);
        control<QDateEdit>(window->balancePage, "DTPicker1")->setDate(QDate(2026, 3, 1));
        control<QDateEdit>(window->balancePage, "DTPicker2")->setDate(QDate(2026, 5, 31));
        // Boxes 1, 4 and 9; box 9 repeats G1.
        const std::pair<int, const char*> picked[] = { { 0, "G1" }, { 3, "G2" }, { 8, "G1" } };
        // Control names count from 0 and the boxes from 1, so Text物料_3 is box 4.
        for (const auto& [box, code] : picked) {
            const QString goods = QString::fromUtf8(code);
            picks.chooseTexts({ goods, goods + QStringLiteral("名"), QString(), QString() });
            QTest::mouseDClick(
                control<QLineEdit>(window->balancePage, QStringLiteral("Text物料_%1").arg(box)), Qt::LeftButton);
        }
        // One pick for the warehouse and three for the goods; a click that opened no pick would
        // show here.
        EXPECT_EQ(picks.picks.size(), picksBefore + 4);
        EXPECT_EQ(window->balancePage->balanceWarehouseKey(), QStringLiteral("1"));
        return *window;
    }
    // Answers the 计算A/计算B prompt with 计算A, or closes it (which means 计算B); hands any other
    // dialog to `other`.
    static std::function<int(QDialog&)> answerPrompt(
        bool countDate, std::function<int(QDialog&)> other = [](QDialog&) { return int(QDialog::Rejected); })
    {
        // Both arguments are captured by value, as the handler is called long after answerPrompt
        // has returned.
        return [countDate, other](QDialog& dialog) {
            auto* prompt = dynamic_cast<Frm_信息提示*>(&dialog);
            if (!prompt)
                return other(dialog);
            // The button's handler runs before the dialog is reported as accepted, so the choice
            // is recorded in the prompt by the time the page reads it.
            if (countDate)
                prompt->XPBut批准_Click();
            return int(countDate ? QDialog::Accepted : QDialog::Rejected);
        };
    }
    // Joins one column from the heading row down, so a whole goods column compares as one string.
    // An empty cell leaves nothing between its bars: a column ending in "未实盘||" has its last two
    // rows blank.
    static QString column(const report::FlexGrid* grid, int col)
    {
        QStringList cells;
        for (int row = 0; row < grid->rows(); ++row)
            cells << grid->textMatrix(row, col);
        return cells.join(QLatin1Char('|'));
    }
};

TEST_F(BalancePageTest, ACountedShortageThenASecondRunShowsNoCount)
{
    testsupport::DialogScript script;
    // The cast is unchecked, so this handler suits only a test in which the prompt is the one
    // modal dialog; answerPrompt tells dialogs apart.
    script.modal = [](QDialog& prompt) {
        static_cast<Frm_信息提示&>(prompt).XPBut批准_Click();
        return int(QDialog::Accepted);
    };
    frmMain& w = open();
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    const report::FlexGrid* grid = control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表");
    // The row headings, G1 and G2. Box 9 names G1 again and adds no column.
    ASSERT_EQ(grid->cols(), 3);
    // Row 12 holds the computed stock of 5, row 13 the count of 0, row 14 the difference 0 - 5 =
    // -5 and row 15 the word for a shortage, in red.
    EXPECT_EQ(column(grid, 1), QStringLiteral("(G1)G1名|0|5|0|0|5|0|0|0|0|0|0|5|0|-5|盘亏"));
    EXPECT_EQ(grid->cellForeColor(15, 1), QColor(192, 0, 0));
    EXPECT_EQ(column(grid, 2), QStringLiteral("(G2)G2名|0|0|0|0|0|0|0|0|0|0|0|0|未实盘||"));
    EXPECT_EQ(grid->cellForeColor(13, 2), QColor(192, 192, 192));
    EXPECT_EQ(warehousetest::count(db(), QStringLiteral("SELECT 期初数量 FROM 期初数 WHERE 货物编号 = 'G1'")), 0);
    EXPECT_TRUE(script.messages.empty());

    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    // The first run with 计算A has used the count up, so the same press now finds none, and the
    // difference and the verdict go blank.
    EXPECT_EQ(column(grid, 1), QStringLiteral("(G1)G1名|0|5|0|0|5|0|0|0|0|0|0|5|未实盘||"));
    // This cell was red after the first run. The grid is filled again in place, so the colour has
    // to be set anew along with the text.
    EXPECT_EQ(grid->cellForeColor(15, 1), QColor(192, 192, 192));
}

// While the sheet is on screen its connection keeps a page cache that holds the whole file, so a
// second press reads no page again; once the page is left or the window closes, the connection's
// own size is back as it was set. The sheet's figures are those of every other test here.
TEST_F(BalancePageTest, ThePageCacheHoldsTheFileOnlyWhileTheSheetIsOnScreen)
{
    const auto cacheSize = [this] { return db::scalar(db(), QStringLiteral("PRAGMA cache_size"))->toLongLong(); };
    // Kept so that the guard below can put it back on every way out, including a failed ASSERT,
    // which returns from the test at once.
    const qint64 own = cacheSize();
    const auto putBack = qScopeGuard([&] { db().execute(QStringLiteral("PRAGMA cache_size=%1").arg(own)); });
    // An own size in pages, smaller than the file, so that the raise shows and its undoing is exact.
    db().execute(QStringLiteral("PRAGMA cache_size=5"));
    // SQLite reads a positive cache_size as pages and a negative one as KiB, hence the minus sign
    // in the checks below. With 4096-byte pages, a file of 100 pages gives 400 KiB, so -400.
    const qint64 fileKiB = db::scalar(db(), QStringLiteral("PRAGMA page_count"))->toLongLong() * db().pageSize() / 1024;
    ASSERT_GT(fileKiB, 5 * db().pageSize() / 1024);

    frmMain& w = open();
    w.show();
    EXPECT_EQ(cacheSize(), 5) << "the window opens on its first page";
    w.SSTab1->setCurrentWidget(w.balancePage);
    EXPECT_EQ(cacheSize(), -fileKiB);
    w.SSTab1->setCurrentIndex(0);
    EXPECT_EQ(cacheSize(), 5);
    w.SSTab1->setCurrentWidget(w.balancePage);
    EXPECT_EQ(cacheSize(), -fileKiB);
    // The window is destroyed while the balance page is still the current one, so here the size
    // must come back without a change of page. From this line on w refers to a window that is
    // gone.
    window.reset();
    EXPECT_EQ(cacheSize(), 5);
}

// A heading of code and name longer than the chosen column width shows whole on screen, while
// the width the paper takes stays the chosen one; a heading that fits keeps that width on screen too.
TEST_F(BalancePageTest, AGoodsHeadingWiderThanItsColumnShowsWholeOnScreen)
{
    const QString name = QStringLiteral("羊毛呢大衣双排扣");
    db::exec(db(), QStringLiteral("UPDATE 货物信息 SET 货物名称 = ? WHERE 编号 = 'G1'"), { name });
    testsupport::DialogScript script;
    script.modal = answerPrompt(true);
    frmMain& w = open();
    // open() filled boxes 1 and 9 with the old name of G1. They get the new one, as a name that
    // belongs to no goods is refused.
    for (int box : { 0, 8 })
        control<QLineEdit>(w.balancePage, QStringLiteral("Text物料_%1").arg(box))->setText(name);
    w.show();
    w.SSTab1->setCurrentIndex(6);
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    // Lets pending layout and resize events run, so that the widths read below are the final ones.
    QApplication::processEvents();
    const report::FlexGrid* grid = control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表");
    ASSERT_EQ(grid->cols(), 3);
    ASSERT_EQ(grid->textMatrix(0, 1), QStringLiteral("(G1)") + name);
    const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
    const int chosen = platform::twipsToPx(1300);
    // Text width depends on the machine's font. Without this check a narrow font would let the
    // test pass without a heading that overflows.
    ASSERT_GT(metrics.horizontalAdvance(grid->textMatrix(0, 1)), chosen)
        << "the case needs a heading wider than 1300 twips";
    EXPECT_GE(grid->columnWidth(1), metrics.horizontalAdvance(grid->textMatrix(0, 1)));
    // colWidth is the width in twips used for the paper, columnWidth the one in pixels on screen;
    // only the second may grow with the heading.
    EXPECT_EQ(grid->colWidth(1), 1300);
    EXPECT_EQ(grid->columnWidth(2), chosen);
}

TEST_F(BalancePageTest, TypedNamesAreRefusedBeforeAnythingRuns)
{
    testsupport::DialogScript script;
    frmMain& w = open();
    // Set without a pick, and no goods has this name. The message counts boxes from 1, so control
    // 4 is reported as 物料5.
    control<QLineEdit>(w.balancePage, "Text物料_4")->setText(QStringLiteral("手打的"));
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    // With the box empty the goods no longer stop the run, and the second press gets as far as the
    // warehouse check.
    control<QLineEdit>(w.balancePage, "Text物料_4")->clear();
    // The box still reads 一号库, but an edit by hand drops the picked warehouse, so the page asks
    // for it again.
    editByHand(control<QLineEdit>(w.balancePage, "平衡表仓库名称"));
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    EXPECT_EQ(
        script.texts(), (QStringList { QStringLiteral("物料5：请双击选择物料！"), QStringLiteral("请填写仓库名称") }));
    // Only the column of row headings is there: neither refused press built a sheet.
    EXPECT_EQ(control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表")->cols(), 1);
    EXPECT_EQ(warehousetest::count(db(), QStringLiteral("SELECT COUNT(*) FROM 期初数 WHERE 上次盘点时间 <> ''")), 0);
}

TEST_F(BalancePageTest, ResetClearsTheChosenWarehouseOnly)
{
    // One row shares the warehouse with G1 and the other shares the goods, so a reset that reaches
    // too far in either direction shows.
    db::exec(db(),
        QStringLiteral("INSERT INTO 期初数 (货物编号, 仓库编号, 期初数量, 上次盘点时间) VALUES"
                       " ('G2', 1, 70000, '2026-05-31'), ('G1', 2, 80000, '2026-05-31')"));
    db::exec(db(),
        QStringLiteral("UPDATE 期初数 SET 期初数量 = 90000, 上次盘点时间 = '2026-05-31'"
                       " WHERE 货物编号 = 'G1' AND 仓库编号 = 1"));
    // The brackets make the two blank dates visible: [ ] is a single space, [] an empty text.
    const auto rows = [this] {
        QStringList out;
        db::Statement query = db().prepare(QStringLiteral(
            "SELECT 货物编号, 仓库编号, 期初数量, 上次盘点时间 FROM 期初数 ORDER BY 仓库编号, 货物编号"));
        while (query.step())
            out << QStringLiteral("%1/%2/%3/[%4]")
                       .arg(query.columnText(0), query.columnText(1), query.columnText(2), query.columnText(3));
        return out.join(QLatin1Char(' '));
    };
    testsupport::DialogScript script;
    frmMain& w = open();
    // With box 4 emptied, boxes 1 and 9 both name G1: only its row is reset, with a blank date.
    control<QLineEdit>(w.balancePage, "Text物料_3")->clear();
    control<QPushButton>(w.balancePage, "XPBut清除")->click();
    // G1 goes from 90000 to 0 and its date becomes one space. G2 in the same warehouse keeps its
    // figures, as no box names it now.
    EXPECT_EQ(rows(), QStringLiteral("G1/1/0/[ ] G2/1/70000/[2026-05-31] G1/2/80000/[2026-05-31]"));
    control<QCheckBox>(w.balancePage, "XPCheckAll")->setChecked(true);
    control<QPushButton>(w.balancePage, "XPBut清除")->click();
    // A reset of all goods takes in G2 and leaves an empty date, so G1's space is overwritten too.
    // Warehouse 2 keeps its row in both runs.
    EXPECT_EQ(rows(), QStringLiteral("G1/1/0/[] G2/1/0/[] G1/2/80000/[2026-05-31]"));
    editByHand(control<QLineEdit>(w.balancePage, "平衡表仓库名称"));
    control<QPushButton>(w.balancePage, "XPBut清除")->click();
    EXPECT_EQ(script.texts(),
        (QStringList { QStringLiteral("清除 已选择的部分物料上次平衡数据成功！"),
            QStringLiteral("清除 已选仓库下所有物料上次平衡数据成功！"), QStringLiteral("请填写仓库名称") }));
}

TEST_F(BalancePageTest, TheWarehouseIsPickedWithOneClickAndStaysThePages)
{
    warehousetest::addWarehouseRow(db(), 2, QStringLiteral("二号库"));
    testsupport::DialogScript scriptedDialogs;
    frmMain& w = open();
    w.show();
    // From here this script answers the picks and counts from zero; the four made in open() are
    // not among its picks.
    testsupport::PickScript scriptedPicks;
    scriptedPicks.chooseTexts({ QStringLiteral("2"), QStringLiteral("CK2"), QStringLiteral("二号库") });
    QTest::mouseClick(control<QLineEdit>(w.balancePage, "平衡表仓库名称"), Qt::LeftButton);
    ASSERT_EQ(scriptedPicks.picks.size(), 1u);
    EXPECT_EQ(scriptedPicks.picks[0].request.title, QStringLiteral("请选择盘点仓库"));
    EXPECT_EQ(scriptedPicks.picks[0].request.sql, QStringLiteral("select 编号,仓库编号,仓库名称 from 仓库"));
    EXPECT_EQ(scriptedPicks.picks[0].request.form, selection::PickForm::Short);
    EXPECT_EQ(control<QLineEdit>(w.balancePage, "平衡表仓库名称")->text(), QStringLiteral("二号库"));
    EXPECT_EQ(w.balancePage->balanceWarehouseKey(), QStringLiteral("2"));
    // The pick also sets the selection the window's pages share, besides the page's own key.
    EXPECT_EQ(w.warehouseSelection().id(), QStringLiteral("2"));

    // Cancelled, or a row without a name: the box keeps what it showed.
    scriptedPicks.cancel();
    QTest::mouseClick(control<QLineEdit>(w.balancePage, "平衡表仓库名称"), Qt::LeftButton);
    scriptedPicks.chooseTexts({ QStringLiteral("1"), QStringLiteral("CK1"), QString() });
    QTest::mouseClick(control<QLineEdit>(w.balancePage, "平衡表仓库名称"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(w.balancePage, "平衡表仓库名称")->text(), QStringLiteral("二号库"));
    // The key comes from the first value of the picked row even when its name is empty, so it is
    // now 1 while the box still shows 二号库.
    EXPECT_EQ(w.balancePage->balanceWarehouseKey(), QStringLiteral("1"));

    // Another page's choice leaves this page's warehouse alone.
    scriptedPicks.chooseTexts({ QStringLiteral("2"), QStringLiteral("CK2"), QStringLiteral("二号库") });
    QTest::mouseClick(control<QLineEdit>(w.balancePage, "平衡表仓库名称"), Qt::LeftButton);
    control<QComboBox>(w.stockPage, "DataCombo1")->setCurrentText(QStringLiteral("一号库"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    // The shared selection has moved to warehouse 1 through the stock page's query, while the
    // balance page must go on using 2.
    ASSERT_EQ(w.warehouseSelection().id(), QStringLiteral("1"));
    scriptedDialogs.modal = answerPrompt(true);
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    // Row 2 holds the receipts. Had the page followed the shared selection, it would show the 5
    // received in warehouse 1.
    EXPECT_EQ(control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表")->textMatrix(2, 1), QStringLiteral("0"))
        << "G1's receipt lies in 一号库";

    // The counter of the stock-taking page is picked with one click as well.
    QTest::mouseClick(control<QLineEdit>(w.countPage, "Text盘点人"), Qt::LeftButton);
    // Four clicks on the warehouse box, counting the cancelled one, and this one on the counter.
    ASSERT_EQ(scriptedPicks.picks.size(), 5u);
    EXPECT_EQ(scriptedPicks.picks.back().request.title, QStringLiteral("请选择经办人"));
}

TEST_F(BalancePageTest, AllGoodsAreListedByCodeAndThePrintCarriesTheTitles)
{
    auto printers = std::make_shared<report::PdfPrinterSource>(home(), QStringList { QStringLiteral("PDF") });
    // The printer source is global, so it is put back to null at the end of the test. The local
    // pointer stays to read the finished jobs.
    report::setPrinterSource(printers);
    testsupport::DialogScript scriptedDialogs;
    int printDialogs = 0;
    QString title1;
    QString title2;
    // The prompt is closed, which means 计算B. The print dialog's titles are copied before its OK
    // button is pressed, as the dialog may not outlive the call.
    scriptedDialogs.modal = answerPrompt(false, [&](QDialog& dialog) {
        auto* print = dynamic_cast<report::frm_PrinterConfig*>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        ++printDialogs;
        title1 = print->settings().Title1Text;
        title2 = print->settings().Title2Text;
        print->Cmd_Ok->click();
        return int(QDialog::Accepted);
    });
    frmMain& w = open();
    control<QPushButton>(w.balancePage, "XPBut实盘运算")->click();
    EXPECT_EQ(printDialogs, 0) << "a sheet of its heading row only is not printed";

    // Added after G1 and G2 but lower by code, so its place in the first goods column shows the
    // order is by code.
    warehousetest::addNamedGoods(db(), QStringLiteral("A0"), QStringLiteral("A0名"));
    // With every goods box empty, the goods on the sheet can only come from the check box for all
    // of them.
    for (QLineEdit* box : w.balancePage->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^Text物料_"))))
        box->clear();
    control<QCheckBox>(w.balancePage, "XPCheckAll")->setChecked(true);
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    const report::FlexGrid* grid = control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表");
    // The row headings and the three goods A0, G1 and G2.
    ASSERT_EQ(grid->cols(), 4);
    EXPECT_EQ(grid->textMatrix(0, 1), QStringLiteral("(A0)A0名"));
    // 计算B ends on the chosen day: G1 shows no count and its stored count stays as it is.
    EXPECT_EQ(column(grid, 2), QStringLiteral("(G1)G1名|0|5|0|0|5|0|0|0|0|0|0|5|未实盘||"));
    EXPECT_EQ(grid->colWidth(3), 1300);
    // The count of 0 entered by 张三 is still stored: unlike 计算A, this run does not use it up.
    EXPECT_EQ(warehousetest::count(
                  db(), QStringLiteral("SELECT COUNT(*) FROM 期初数 WHERE 实盘数量 = 0 AND 盘点人 = '张三'")),
        1);

    control<QPushButton>(w.balancePage, "XPBut实盘运算")->click();
    ASSERT_EQ(printDialogs, 1);
    EXPECT_EQ(title1, w.windowTitle() + QStringLiteral("一号库货物平衡表"));
    // The date is the one BalanceToday returns, not the end of the chosen period.
    EXPECT_EQ(title2, QStringLiteral("日期:2026-06-30\r\n"));
    for (int col = 0; col < grid->cols(); ++col)
        EXPECT_EQ(grid->colAlignment(col), report::flexAlignCenterCenter);
    // The earlier press on the empty sheet left no job, so the one file is the full sheet's.
    ASSERT_EQ(printers->jobFiles().size(), 1);
    const QString text = reporttest::plainText(reporttest::pdfText(printers->jobFiles().front()));
    EXPECT_TRUE(text.contains(w.windowTitle() + QStringLiteral("一号库货物平衡表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("日期:2026-06-30"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("系统计算现库存量"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("未实盘"))) << text.toStdString();
    report::setPrinterSource(nullptr);
}

TEST_F(BalancePageTest, AFailingWriteLeavesTheStoreTheSheetAndThePointerAsTheyWere)
{
    testsupport::DialogScript scriptedDialogs;
    scriptedDialogs.modal = answerPrompt(true);
    frmMain& w = open();
    // Only box 1 is left, so the sheet has the headings and G1: two columns.
    control<QLineEdit>(w.balancePage, "Text物料_3")->clear();
    control<QLineEdit>(w.balancePage, "Text物料_8")->clear();
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    ASSERT_EQ(control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表")->cols(), 2);
    const QString before = column(control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表"), 1);
    // The first run used the old count up; this new one, 30000 for 3, gives the next run something
    // to write. It has to come before the trigger, which would reject this update as well.
    db::exec(db(), QStringLiteral("UPDATE 期初数 SET 实盘数量 = 30000, 现在盘点时间 = '2026-06-10', 盘点人 = '李四'"));
    // Aborts every update of the count table from now on, so the next run fails at its write and
    // its error carries the trigger's text.
    db::exec(
        db(), QStringLiteral("CREATE TRIGGER 拒绝 BEFORE UPDATE ON 期初数 BEGIN SELECT RAISE(ABORT, '拒绝写入'); END"));
    // A second goods would make three columns, so the two found below show that the old sheet
    // stayed and no part of the new one was put up.
    control<QLineEdit>(w.balancePage, "Text物料_3")->setText(QStringLiteral("G2名"));
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    ASSERT_EQ(scriptedDialogs.messages.size(), 1u);
    EXPECT_EQ(scriptedDialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(scriptedDialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(scriptedDialogs.messages[0].text.contains(QStringLiteral("Com平衡表_Click：拒绝写入")))
        << scriptedDialogs.messages[0].text.toStdString();
    EXPECT_EQ(control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表")->cols(), 2);
    EXPECT_EQ(column(control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表"), 1), before);
    // Qt returns null when no override cursor is set, so a wait cursor left behind by the failed
    // run would show here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The new count is still there in full, ready for another run.
    EXPECT_EQ(warehousetest::count(
                  db(), QStringLiteral("SELECT COUNT(*) FROM 期初数 WHERE 盘点人 = '李四' AND 实盘数量 = 30000")),
        1);
}

TEST_F(BalancePageTest, PictureOfTheCountAndBalancePages)
{
    // The count page below names 张三 as its counter, so he is entered as a handler first.
    warehousetest::addHandler(db(), 1, QStringLiteral("张三"));
    testsupport::DialogScript scriptedDialogs;
    scriptedDialogs.modal = answerPrompt(true);
    frmMain& w = open();
    // A fixed size keeps the layout of the saved pictures the same from run to run.
    w.resize(1100, 720);
    w.show();
    w.SSTab1->setCurrentIndex(5);
    control<QComboBox>(w.countPage, "DataCombo2")->setCurrentText(QStringLiteral("一号库"));
    control<QLineEdit>(w.countPage, "Text盘点人")->setText(QStringLiteral("张三"));
    control<QPushButton>(w.countPage, "XPBut盘点查询")->click();
    // Pending layout and paint events run first, so the picture shows the filled page.
    QApplication::processEvents();
    testsupport::saveScreen(&w, QStringLiteral("frmMain_page5_count"));
    w.SSTab1->setCurrentIndex(6);
    control<QPushButton>(w.balancePage, "Com平衡表")->click();
    QApplication::processEvents();
    testsupport::saveScreen(&w, QStringLiteral("frmMain_page6_balance"));
    // The pictures are saved, not compared. This check only makes sure that the sheet was filled
    // with G1 and G2 when the second one was taken.
    EXPECT_EQ(control<report::FlexGrid>(w.balancePage, "MSFGrid1平衡表")->cols(), 3);
}

} // namespace
