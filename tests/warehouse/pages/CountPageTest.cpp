// The count page: the editor's stamps and refusals, rights, confirming, export and print titles.
#include "platform/Decimal.h"
#include "platform/accounts/Rights.h"
#include "platform/db/AppDatabase.h"
#include "platform/ui/Dialogs.h"
#include "report/FlexGrid.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "report/frm_PrinterConfig.h"
#include "support/AppFixture.h"
#include "support/DialogScript.h"
#include "support/Today.h"
#include "warehouse/pages/WarehouseWindowFixture.h"
#include "warehouse/stock/GridReport.h"
#include "warehouse/stock/StockTestData.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The stock fixture; A001 has a 期初数 row in 一号库 (opening 3, no count), the others none.
class CountPageTest : public warehousetest::WarehouseWindowFixture {
protected:
    // The base fixture is set up first, and only then is the stock filled in. A001 is the one
    // goods given an opening row, so the tests can tell a goods with a count row from one without.
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        // Only the name is new: the session's rights are handed back as they were. A test that
        // needs lesser rights signs in again before it opens the window.
        testsupport::session().signIn(QStringLiteral("admin"), testsupport::session().userRights());
        stocktest::fillStock(db());
        warehousetest::addOpeningRow(
            db(), { .goods = QStringLiteral("A001"), .warehouse = 1, .opening = stocktest::units("3") });
    }
    // The window opens on 2026-12-01 while the page's own clock is pinned to 2026-06-30, so a
    // stamped date shows which of the two was used.
    frmMain& open()
    {
        openWindow(QDate(2026, 12, 1));
        window->countPage->CountToday = [] { return QDate(2026, 6, 30); };
        return *window;
    }
    // Opens the window and lists one warehouse's sheet through the page's own controls. The name
    // is passed on unchecked, so a test can also ask for a warehouse that does not exist.
    frmMain& queried(const QString& warehouse = QStringLiteral("一号库"))
    {
        frmMain& w = open();
        w.SSTab1->setCurrentIndex(5);
        control<QComboBox>(w.countPage, "DataCombo2")->setCurrentText(warehouse);
        control<QPushButton>(w.countPage, "XPBut盘点查询")->click();
        return w;
    }
    // Sends no mouse event: the cell is made current and Return is pressed on the grid, which
    // opens the editor where the page allows it.
    static void clickCell(frmMain& w, int row, int col)
    {
        control<report::FlexGrid>(w.countPage, "MSFGrid2")->setRow(row);
        control<report::FlexGrid>(w.countPage, "MSFGrid2")->setCol(col);
        QTest::keyClick(control<report::FlexGrid>(w.countPage, "MSFGrid2"), Qt::Key_Return);
    }
    // Replaces the editor's whole text and then presses one key: Return offers the value to the
    // page, Escape abandons it.
    static void type(frmMain& w, const QString& text, Qt::Key key = Qt::Key_Return)
    {
        control<QLineEdit>(w.countPage, "FillInText")->setText(text);
        QTest::keyClick(control<QLineEdit>(w.countPage, "FillInText"), key);
    }
    // Reads the stored row rather than the grid, so a test sees what was really written. The parts
    // are opening, count, date and counter, as in 3/12.5/2026-06-30/张三; a goods without a row
    // gives "none".
    QString rowText(const char* goods, qint64 warehouse)
    {
        db::Statement row = db().prepare(QStringLiteral(
            "SELECT 期初数量, 实盘数量, 现在盘点时间, 盘点人 FROM 期初数 WHERE 货物编号 = ? AND 仓库编号 = ?"));
        row.bind(1, QString::fromUtf8(goods)).bind(2, static_cast<int64_t>(warehouse));
        if (!row.step())
            return QStringLiteral("none");
        // NULL and zero must stay apart: saving leaves an uncounted goods at null/0//, while
        // confirming leaves 0/0//张三. Figures are stored as whole units and turned back into
        // decimals here.
        const auto figure = [&](int column) {
            return row.isNull(column) ? QStringLiteral("null")
                                      : platform::Decimal::fromUnits(row.columnInt64(column)).toString();
        };
        return QStringList { figure(0), figure(1), row.columnText(2), row.columnText(3) }.join(QLatin1Char('/'));
    }
};

TEST_F(CountPageTest, TheEditorStampsAValidCountAndRefusesTheRest)
{
    testsupport::DialogScript script;
    frmMain& w = queried();
    // One heading row and four goods.
    ASSERT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->rows(), 5);
    EXPECT_EQ(control<QComboBox>(w.countPage, "DataCombo2")->count(), 3);
    // Row 1 is A001, which has an opening row, and row 2 is A002, which has none; only the first
    // is expected in this colour.
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->cellBackColor(1, 6), QColor(231, 235, 254));
    EXPECT_NE(control<report::FlexGrid>(w.countPage, "MSFGrid2")->cellBackColor(2, 6), QColor(231, 235, 254));

    // Column 3 is not the count column, so the same key press must leave the editor hidden.
    clickCell(w, 1, 3);
    EXPECT_TRUE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
    clickCell(w, 1, 6);
    ASSERT_FALSE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
    // The editor has to lie exactly over the current cell.
    EXPECT_EQ(control<QLineEdit>(w.countPage, "FillInText")->geometry(),
        control<report::FlexGrid>(w.countPage, "MSFGrid2")
            ->visualRect(control<report::FlexGrid>(w.countPage, "MSFGrid2")->currentIndex()));

    // The number is valid but no counter is named yet, so it is refused and the editor stays open.
    type(w, QStringLiteral("12.5"));
    EXPECT_FALSE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
    // With the counter named, the next refusals can only be about the number. Each one keeps the
    // editor open but empties it.
    control<QLineEdit>(w.countPage, "Text盘点人")->setText(QStringLiteral("张三"));
    for (const char* wrong : { "abc", "-3" }) {
        type(w, QString::fromUtf8(wrong));
        EXPECT_FALSE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
        EXPECT_EQ(control<QLineEdit>(w.countPage, "FillInText")->text(), QString());
    }
    // The whole list is compared, so the order counts and no further message may appear: one for
    // the missing counter, then one each for abc and -3.
    EXPECT_EQ(script.texts(),
        (QStringList { QStringLiteral("请您选择盘点人！"), QStringLiteral("请输入有效数字！"),
            QStringLiteral("请输入有效数字！") }));
    EXPECT_EQ(script.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->textMatrix(1, 6), QStringLiteral("0"));

    // The editor is still open after the refusals, so the cell is not clicked again.
    type(w, QStringLiteral("12.5"));
    EXPECT_TRUE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->textMatrix(1, 6), QStringLiteral("12.5"));
    // The date is the one CountToday gives, not the day the window was opened on.
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->textMatrix(1, 10), QStringLiteral("2026-06-30"));
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->textMatrix(1, 11), QStringLiteral("张三"));

    // Esc changes nothing.
    clickCell(w, 2, 6);
    type(w, QStringLiteral("99"), Qt::Key_Escape);
    EXPECT_TRUE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
    // A goods without a count row shows an empty count, not 0, so a stray write of either 99 or 0
    // would be noticed.
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->textMatrix(2, 6), QString());
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->textMatrix(2, 10), QString());

    // Enter on the sheet opens the editor as a click does; leaving it changes nothing either.
    QTest::keyClick(control<report::FlexGrid>(w.countPage, "MSFGrid2"), Qt::Key_Return);
    ASSERT_FALSE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
    control<QLineEdit>(w.countPage, "FillInText")->setText(QStringLiteral("99"));
    // The event is sent by hand, so the test does not depend on the window system really moving
    // the focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(control<QLineEdit>(w.countPage, "FillInText"), &leave);
    EXPECT_TRUE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->textMatrix(2, 6), QString());
}

TEST_F(CountPageTest, OrdinaryUsersGetNoEditor)
{
    // The rights are lowered before queried() opens the window. The cell clicked below is the one
    // that opens the editor for admin in the first test.
    testsupport::session().signIn(testsupport::session().userName(), accounts::OrdinaryRights);
    frmMain& w = queried();
    EXPECT_FALSE(control<QPushButton>(w.countPage, "XPBut暂存数据")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(w.countPage, "XPBut期初数设定")->isEnabled());
    clickCell(w, 1, 6);
    EXPECT_TRUE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
}

TEST_F(CountPageTest, TheCountGoesToTheSheetsWarehouseAsTyped)
{
    testsupport::DialogScript script;
    frmMain& w = queried();
    control<QLineEdit>(w.countPage, "Text盘点人")->setText(QStringLiteral("张三"));
    clickCell(w, 1, 6);
    type(w, QStringLiteral("12.5"));
    // Another page chooses another warehouse meanwhile.
    control<QComboBox>(w.stockPage, "DataCombo1")->setCurrentText(QStringLiteral("二号库"));
    control<QPushButton>(w.stockPage, "执行查询")->click();
    // Makes sure the shared selection really moved to warehouse 2; otherwise the checks below
    // could not tell it from the sheet's own warehouse.
    ASSERT_EQ(w.warehouseSelection().id(), QStringLiteral("2"));
    control<QPushButton>(w.countPage, "XPBut暂存数据")->click();
    EXPECT_EQ(rowText("A001", 1), QStringLiteral("3/12.5/2026-06-30/张三"));
    // Saving writes a row for a goods nobody counted as well: opening NULL, count 0, no date and
    // no counter.
    EXPECT_EQ(rowText("A002", 1), QStringLiteral("null/0//"));
    EXPECT_EQ(rowText("A001", 2), QStringLiteral("none"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("暂存实盘数据成功！"));

    // The box now names another warehouse: the confirmation still closes the sheet's, and says so.
    control<QComboBox>(w.countPage, "DataCombo2")
        ->setCurrentText(control<QComboBox>(w.countPage, "DataCombo2")->itemText(1));
    // Guards the step above: entry 1 must be another warehouse, or the confirmation would prove
    // nothing.
    ASSERT_NE(control<QComboBox>(w.countPage, "DataCombo2")->currentText(), QStringLiteral("一号库"));
    control<QPushButton>(w.countPage, "XPBut期初数设定")->click();
    EXPECT_EQ(rowText("A001", 1), QStringLiteral("3/12.5/2026-06-30/张三"));
    EXPECT_EQ(rowText("A001", 2), QStringLiteral("none"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("您所选的 一号库 仓库，本期已实盘完成！"));
}

// Two warehouses may show the same words; the entry chosen gives its own count sheet.
TEST_F(CountPageTest, EachOfTwoSameNamedWarehousesGivesItsOwnSheet)
{
    const QString name = QStringLiteral("CK01 总仓");
    stocktest::addWarehouse(db(), 4, name);
    stocktest::addWarehouse(db(), 5, name);
    warehousetest::addOpeningRow(
        db(), { .goods = QStringLiteral("B001"), .warehouse = 5, .opening = stocktest::units("15") });
    // Both warehouses are stored before the window opens, and the box then holds the fixture's
    // three and these two.
    frmMain& w = open();
    w.SSTab1->setCurrentIndex(5);
    auto* box = control<QComboBox>(w.countPage, "DataCombo2");
    ASSERT_EQ(box->count(), 5);
    const struct {
        int entry;
        const char* id;
        const char* opening; // B001's 期初数量 on the sheet
    } rows[] = { { 3, "4", "" }, { 4, "5", "15" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        // Chosen by index, because setting the text would find the first entry of that name both
        // times.
        box->setCurrentIndex(row.entry);
        ASSERT_EQ(box->currentText(), name);
        control<QPushButton>(w.countPage, "XPBut盘点查询")->click();
        const auto* grid = control<report::FlexGrid>(w.countPage, "MSFGrid2");
        // The goods run A001, A002, B001, B002 below the heading, so row 3 is B001. Only warehouse
        // 5 has an opening for it.
        ASSERT_EQ(grid->textMatrix(3, 0), QStringLiteral("B001"));
        EXPECT_EQ(grid->textMatrix(3, 5), QString::fromUtf8(row.opening));
        EXPECT_EQ(w.warehouseSelection().id(), QString::fromUtf8(row.id));
    }
}

TEST_F(CountPageTest, ConfirmingAsksFirstAndCancelWritesNothing)
{
    testsupport::DialogScript script;
    frmMain& w = queried();
    control<QLineEdit>(w.countPage, "Text盘点人")->setText(QStringLiteral("张三"));
    control<QRadioButton>(w.countPage, "XPRadio提醒_2")->setChecked(true);
    // This answer serves the first question only; the second click below goes through.
    script.answer(ui::Answer::Cancel);
    control<QPushButton>(w.countPage, "XPBut期初数设定")->click();
    EXPECT_EQ(rowText("A002", 1), QStringLiteral("none"));
    // Exactly one message: the question itself, with nothing reported after Cancel.
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].buttons, ui::Buttons::OkCancel);

    control<QPushButton>(w.countPage, "XPBut期初数设定")->click();
    // Confirming turns the missing opening into 0, where saving leaves it NULL, and names the
    // counter. The date stays empty because no count was typed.
    EXPECT_EQ(rowText("A002", 1), QStringLiteral("0/0//张三"));
    // The reminder radio checked above is stored with the warehouse by the same confirmation.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 提醒日期 FROM 仓库 WHERE 编号 = 1"))->toString(),
        QStringLiteral("按半年"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("您所选的 一号库 仓库，本期已实盘完成！"));
}

TEST_F(CountPageTest, AnUnknownWarehouseIsRefusedAndTheTotalsAreReadOnly)
{
    testsupport::DialogScript script;
    frmMain& w = queried(QStringLiteral("无此库"));
    EXPECT_EQ(script.texts(), QStringList { QStringLiteral("现数据库中还未有仓库信息,请您新增仓库!") });
    // After the refusal only the heading row is left.
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->rows(), 1);

    // No warehouse is chosen anew, yet the totals list all four goods.
    control<QRadioButton>(w.countPage, "XPRadioButton3")->setChecked(true);
    control<QPushButton>(w.countPage, "XPBut盘点查询")->click();
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->cols(), 9);
    EXPECT_EQ(control<report::FlexGrid>(w.countPage, "MSFGrid2")->rows(), 5);
    EXPECT_FALSE(control<QPushButton>(w.countPage, "XPBut暂存数据")->isEnabled());
    // Column 6 exists among the nine and admin may edit, so it is the totals view that keeps the
    // editor shut.
    clickCell(w, 1, 6);
    EXPECT_TRUE(control<QLineEdit>(w.countPage, "FillInText")->isHidden());
}

TEST_F(CountPageTest, TheSheetExportsUnderItsOwnTitle)
{
    testsupport::DialogScript script;
    frmMain& w = queried();
    control<QRadioButton>(w.countPage, "XPRadioButton3")->setChecked(true);
    control<QPushButton>(w.countPage, "XPBut盘点查询")->click();
    // The false asks for the totals' titles, and the date passed in ends the file name as
    // 20260630.
    const QString path = warehouse::ExportGridCsv(control<report::FlexGrid>(w.countPage, "MSFGrid2"),
        warehouse::countSheetTitles(
            w.windowTitle(), control<QComboBox>(w.countPage, "DataCombo2")->currentText(), false),
        &w, QDate(2026, 6, 30));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/总的库存盘点报表20260630.csv"))) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(warehouse::countSheetTitles(QStringLiteral("仓库"), QStringLiteral("一号库"), true).printTitle,
        QStringLiteral("仓库一号库库存盘点表"));
}

TEST_F(CountPageTest, ThePrintedSheetIsTitledByWarehouseOrAsTheTotals)
{
    // The test keeps its own share of the printer source to read the finished job files
    // afterwards.
    auto printers = std::make_shared<report::PdfPrinterSource>(home(), QStringList { QStringLiteral("PDF") });
    report::setPrinterSource(printers);
    testsupport::DialogScript script;
    // Stands in for the user: OK is clicked in the printer dialog, and every modal dialog returns
    // as accepted.
    script.modal = [](QDialog& dialog) {
        if (auto* print = dynamic_cast<report::frm_PrinterConfig*>(&dialog))
            print->Cmd_Ok->click();
        return int(QDialog::Accepted);
    };
    frmMain& w = queried();
    // The printed date is the real day, not the pinned one. The days around the printing are noted
    // so that a run across midnight still passes.
    const testsupport::DaysAround days = testsupport::daysAround([&] {
        control<QPushButton>(w.countPage, "XPButton3")->click();
        control<QRadioButton>(w.countPage, "XPRadioButton3")->setChecked(true);
        control<QPushButton>(w.countPage, "XPBut盘点查询")->click();
        control<QPushButton>(w.countPage, "XPButton3")->click();
    });
    ASSERT_EQ(printers->jobFiles().size(), 2);
    // In the order printed: the warehouse's sheet first, then the totals.
    const QString titles[]
        = { w.windowTitle() + QStringLiteral("一号库库存盘点表"), w.windowTitle() + QStringLiteral("总的库存盘点表") };
    for (int job = 0; job < 2; ++job) {
        const QString text = reporttest::plainText(reporttest::pdfText(printers->jobFiles()[job]));
        EXPECT_TRUE(text.contains(titles[job])) << text.toStdString();
        EXPECT_TRUE(days.either([&](const QDate& day) {
            return text.contains(QStringLiteral("日期:") + day.toString(QStringLiteral("yyyy-MM-dd")));
        })) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("货物编号"))) << text.toStdString();
    }
    report::setPrinterSource(nullptr);
}

} // namespace
