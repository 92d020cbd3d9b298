// Importing orders from csv, xlsx and xls workbooks into the orders window, all rows or one at a time.
#include "orders/Frm_khgl.h"

#include "orders/OrdersSampleFiles.h"
#include "orders/OrdersTestHelpers.h"

#include "OfficeTestFiles.h"
#include "platform/DateText.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "support/CalculationScript.h"
#include "support/ProgressScript.h"
#include "support/WorkerGate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using orderstest::CsvEncoding;
using orderstest::OrdersWindowFixture;

const QString OpenWarning
    = QStringLiteral("因如程序打开Excel文件后，人工就无法再打开了，只有点击“关闭Excel文件”才能人工打开，"
                     "所以请您先人工打开要读取Excel文件");
const QString Completed = QStringLiteral("读取全部记录，保存完成！");
// A refused row of "all rows" says that the rows before it were not kept either.
const QString NothingStored = QStringLiteral("\n没有保存任何行");

class OrdersImportTest : public OrdersWindowFixture {
protected:
    QString path(const QString& name) const { return home() + QLatin1Char('/') + name; }

    // A CSV is its own one sheet, named after the file: "sheet1.csv" answers the default sheet name.
    QString sampleCsv(int orders, CsvEncoding encoding = CsvEncoding::Utf8)
    {
        const QString file = path("sheet1.csv");
        orderstest::writeCsv(file, orderstest::sampleSheet(orders), encoding);
        return file;
    }

    void openWorkbook(const QString& file)
    {
        dialogs.fileName(file);
        window->XPFrame10->But读取Excel->click();
    }

    void clearMessages() { dialogs.messages.clear(); }

    // Empties every letter box, gives the listed fields their letters, and reads all rows.
    void readAllWithLetters(
        const QString& sheet, const QString& startRow, std::initializer_list<std::pair<int, const char*>> letters)
    {
        for (QLineEdit* letter : window->Text_col)
            letter->clear();
        for (const auto& [field, letter] : letters)
            window->Text_col[field]->setText(QString::fromUtf8(letter));
        window->XPFrame10->Text_sheet->setText(sheet);
        window->XPFrame10->Text_qsdu->setText(startRow);
        clearMessages();
        window->XPFrame10->XPBut读取全部->click();
    }

    void expectOnlyMessage(const QString& text, const QString& title, ui::Icon icon)
    {
        EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(" | ").toStdString();
        expectMessage(0, text, title, icon);
    }
};

TEST_F(OrdersImportTest, OpeningWarnsFirstAndEnablesTheReadButtons)
{
    open();
    const QString file = sampleCsv(3);
    dialogs.answer(ui::Answer::Cancel);
    dialogs.fileName(file);
    window->XPFrame10->But读取Excel->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, OpenWarning, "提示", ui::Icon::Information, ui::Buttons::OkCancel);
    EXPECT_FALSE(window->holdsWorkbook());
    EXPECT_FALSE(window->XPFrame10->XPBut_Next->isEnabled());

    window->XPFrame10->But读取Excel->click();
    EXPECT_TRUE(window->holdsWorkbook());
    EXPECT_EQ(window->excelFileName(), file);
    EXPECT_TRUE(window->XPFrame10->XPBut_Next->isEnabled());
    EXPECT_TRUE(window->But读取下一条->isEnabled());
    EXPECT_TRUE(window->XPFrame10->XPBut读取全部->isEnabled());

    window->XPFrame10->But关闭Excel->click();
    EXPECT_FALSE(window->holdsWorkbook());
    EXPECT_FALSE(window->But读取下一条->isEnabled());
    EXPECT_TRUE(window->XPFrame10->XPBut_Next->isEnabled());
    EXPECT_TRUE(window->XPFrame10->XPBut读取全部->isEnabled());
    EXPECT_EQ(window->excelFileName(), file);
    EXPECT_TRUE(window->XPFrame10->But读取Excel->isEnabled());

    // After closing, a read fails clearly at the first cell.
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut_Next->click();
    expectOnlyMessage("Excel没有打开的Excel文件，请先点击“打开Excel文件”", "提示", ui::Icon::Information);
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "2");
}

// The file dialog starts the calculation's sandbox while the shop chooses: the workbook goes to it
// when its formulas need calculating, and it is ended unused when the dialog is left without a
// file or the workbook holds its results.
TEST_F(OrdersImportTest, TheFileDialogStartsTheCalculationWhileTheShopChooses)
{
    struct Case {
        const char* name;
        QByteArray rows; // of the chosen workbook's sheet Data; none chosen when empty
        bool calculated;
    };
    const Case cases[] = {
        { "dialog left without a file", {}, false },
        { "results stored", R"(<row r="2"><c r="B2"><f>2*3</f><v>6</v></c></row>)", false },
        { "results missing", R"(<row r="2"><c r="B2"><f>2*3</f></c></row>)", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CalculationScript calculation;
        open();
        const QString file = path("orders.xlsx");
        if (!c.rows.isEmpty()) {
            officetest::writeZip(file, officetest::minimalXlsx(c.rows));
            dialogs.fileName(file);
        }
        window->XPFrame10->Text_sheet->setText("Data");

        window->XPFrame10->But读取Excel->click();

        EXPECT_EQ(dialogs.fileDialogs.size(), 1U);
        EXPECT_EQ(calculation.startedAhead, 1);
        EXPECT_EQ(calculation.endedAhead, 1);
        ASSERT_EQ(calculation.requests.size(), c.calculated ? 1U : 0U);
        if (c.calculated) {
            EXPECT_TRUE(calculation.requests.front().startedAhead);
            // A copy of the file as read, under its own name.
            EXPECT_EQ(QFileInfo(calculation.requests.front().workbook).fileName(), QFileInfo(file).fileName());
        }
        dialogs.fileDialogs.clear();
    }
}

TEST_F(OrdersImportTest, ReadAllStoresEveryRowOfACsv)
{
    for (CsvEncoding encoding : { CsvEncoding::Utf8, CsvEncoding::Gbk }) {
        SCOPED_TRACE(encoding == CsvEncoding::Utf8 ? "UTF-8" : "GBK");
        orders::OrderRepository(db()).removeAll();
        open();
        openWorkbook(sampleCsv(9, encoding));
        window->XPFrame10->Text_qsdu->setText("2");
        clearMessages();
        window->XPFrame10->XPBut读取全部->click();
        expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
        EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "11");
        const auto rows = stored();
        ASSERT_EQ(rows.size(), 9u);
        const QStringList& first = rows.front();
        EXPECT_EQ(first.value(1), "收货人1");
        EXPECT_EQ(first.value(2), "010-1000001"); // apostrophe cut
        EXPECT_EQ(first.value(3), "13810000001");
        EXPECT_EQ(first.value(4), "北京市海淀区1号");
        EXPECT_EQ(first.value(5), "买家1");
        EXPECT_EQ(first.value(6), "pay1@example.com");
        EXPECT_EQ(first.value(7), "1.5");
        EXPECT_EQ(first.value(8), "2");
        EXPECT_EQ(first.value(9), "宝贝1");
        EXPECT_EQ(first.value(10), "2026-01-02 10:30:00");
        EXPECT_EQ(first.value(11), "交易成功");
        EXPECT_EQ(first.value(12), ""); // 实付邮费 has no letter by default
        // The list shows what is stored, with the database's keys.
        ASSERT_EQ(list()->rowCount(), 9);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(list()->key(i), rows[static_cast<size_t>(i)].value(0));
        for (QLineEdit* box : window->Text_kh)
            EXPECT_TRUE(box->text().isEmpty());
        window.reset();
    }
}

TEST_F(OrdersImportTest, AMarketplaceExportWithUnpaidOrdersImportsUnderTheDefaultSheetName)
{
    // As the marketplace writes it: GBK, a file name of its own, payment times in the forms people
    // and exports use, and orders not paid yet with no payment time at all.
    auto rows = orderstest::sampleSheet(5);
    rows[1][17] = QString();
    rows[2][17] = QStringLiteral("2026/12/12 9:05");
    rows[3][17] = QStringLiteral("2026年12月12日 10:30:00");
    rows[4][17] = QStringLiteral("2026.12.1");
    rows[5][17] = QString();
    const QString file = path("ExportOrderList202612121030.csv");
    orderstest::writeCsv(file, rows, CsvEncoding::Gbk);
    open();
    openWorkbook(file);
    ASSERT_EQ(window->XPFrame10->Text_sheet->text(), "sheet1");
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    QStringList paid;
    for (const QStringList& row : stored())
        paid << row.value(10);
    EXPECT_EQ(paid, (QStringList { "", "2026-12-12 09:05:00", "2026-12-12 10:30:00", "2026-12-01 00:00:00", "" }));
    EXPECT_EQ(storedNames().value(0), "收货人1");
}

TEST_F(OrdersImportTest, ReadAllStoresEveryRowOfAnXlsxWithDateCells)
{
    open();
    const QString file = path("orders.xlsx");
    orderstest::writeXlsx(file, "Orders", orderstest::sampleSheet(5));
    openWorkbook(file);
    window->XPFrame10->Text_sheet->setText("ORDERS"); // sheet names match without regard to case
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].value(1), "收货人5");
    EXPECT_EQ(rows[4].value(3), "13810000005");
    EXPECT_EQ(rows[4].value(8), "10");
    EXPECT_EQ(rows[4].value(10), "2026-01-06 10:30:00");
}

TEST_F(OrdersImportTest, ALegacyXlsWhoseUsedRangeStartsAtC3IsReadToItsLastRowAndColumn)
{
    open();
    openWorkbook(QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures/orders_fixture.xls"));
    // Sheet "Orders", used range C3:F5: receiver C, mobile D, total E, paid F.
    readAllWithLetters("orders", "4", { { 1, "C" }, { 3, "D" }, { 8, "E" }, { 10, "F" } });
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "6");
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(1), "张三");
    EXPECT_EQ(rows[0].value(3), "13812345678");
    EXPECT_EQ(rows[0].value(8), "12.5");
    EXPECT_EQ(rows[0].value(10), "2026-12-12 10:11:12");
    EXPECT_EQ(rows[1].value(3), "13900001111");
    EXPECT_EQ(rows[1].value(8), "100");
    EXPECT_EQ(rows[1].value(10), "2026-01-05 00:00:00");
}

TEST_F(OrdersImportTest, AGeneratedWorkbookIsReadFromItsNamedSheetWhereverItsUsedRangeStarts)
{
    open();
    // The first sheet holds one cell; the orders stand on the second, from C3 to H5.
    const std::vector<QStringList> orderRows = {
        {},
        {},
        { "", "", "收货人", "电话", "手机", "总金额", "付款时间", "状态" },
        { "", "", "O'Brien 张三", "'010-88886666", "13812345678", "12.5", "2026-12-12 10:11:12", "交易成功" },
        { "", "", "李四", "0755-1234", "13900001111", "100", "2026-01-05 00:00:00", "等待买家付款" },
    };
    const QString file = path("orders.xlsx");
    orderstest::writeXlsx(file, { { "说明", { { "请看订单表" } } }, { "订单", orderRows, 7 } });
    openWorkbook(file);
    readAllWithLetters("订单", "4", { { 1, "C" }, { 2, "D" }, { 3, "E" }, { 8, "F" }, { 10, "G" }, { 11, "H" } });
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "6");
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    const QStringList expected[] = {
        { "O'Brien 张三", "010-88886666", "13812345678", "12.5", "2026-12-12 10:11:12", "交易成功" },
        { "李四", "0755-1234", "13900001111", "100", "2026-01-05 00:00:00", "等待买家付款" },
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        EXPECT_EQ(
            (QStringList { row.value(1), row.value(2), row.value(3), row.value(8), row.value(10), row.value(11) }),
            expected[i])
            << i;
    }
}

TEST_F(OrdersImportTest, AnErrorValueInACellFailsTheReadAndNothingIsStored)
{
    open();
    auto rows = orderstest::sampleSheet(3);
    rows[2][6] = "#N/A"; // sheet row 3, column G: 总金额
    orderstest::writeXlsx(path("orders.xlsx"), "sheet1", rows);
    openWorkbook(path("orders.xlsx"));
    window->XPFrame10->Text_qsdu->setText("3");
    for (QPushButton* button : { window->XPFrame10->XPBut_Next, window->But读取下一条 }) {
        window->Text_kh[5]->clear();
        window->Text_kh[1]->setText("before");
        clearMessages();
        button->click();
        expectOnlyMessage("Excel第3行G列的单元格是错误值“#N/A”", "提示", ui::Icon::Information);
        EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "3");
        // Cells are read from column A on: 买家会员名 (B) before the failing cell, 收货人姓名 (M) not.
        EXPECT_EQ(window->Text_kh[5]->text(), "买家2");
        EXPECT_EQ(window->Text_kh[1]->text(), "before");
    }
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage("ExcelXPBut_BaoC_Click：第3行G列的单元格是错误值“#N/A”", "提示", ui::Icon::Exclamation);
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "2");
    EXPECT_TRUE(stored().empty());
}

TEST_F(OrdersImportTest, ReadNextFillsTheBoxesAndSaveStoresThem)
{
    insert("已有");
    open();
    openWorkbook(sampleCsv(4));
    window->XPFrame10->Text_qsdu->setText("3");
    clickRow(0); // 保存 off
    window->Text_kh[12]->setText("7.5");
    clearMessages();
    window->XPFrame10->XPBut_Next->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "4");
    EXPECT_EQ(window->Text_kh[1]->text(), "收货人2");
    EXPECT_EQ(window->Text_kh[3]->text(), "13810000002");
    EXPECT_EQ(window->Text_kh[12]->text(), "7.5"); // not read: keeps its text
    EXPECT_TRUE(window->XPBut_BaoC->isEnabled());
    EXPECT_EQ(stored().size(), 1u); // nothing stored by reading
    window->XPBut_XiuGai->setEnabled(false);
    window->Text_kh[0]->clear();
    window->XPBut_BaoC->click();
    EXPECT_EQ(storedNames(), (QStringList { "已有", "收货人2" }));
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "4");
}

TEST_F(OrdersImportTest, ReadAndSaveWalksDownTheSheet)
{
    open();
    openWorkbook(sampleCsv(5));
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    for (int i = 0; i < 3; ++i)
        window->But读取下一条->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "5");
    EXPECT_EQ(storedNames(), (QStringList { "收货人1", "收货人2", "收货人3" }));
    EXPECT_EQ(list()->rowCount(), 3);
    EXPECT_TRUE(window->Text_kh[1]->text().isEmpty());
    EXPECT_TRUE(window->XPBut_BaoC->isEnabled());
    EXPECT_FALSE(window->XPBut_XiuGai->isEnabled());
    // Reading the same row again stores it again, under a new key.
    window->XPFrame10->Text_qsdu->setText("2");
    window->But读取下一条->click();
    EXPECT_EQ(storedNames().count("收货人1"), 2);
}

TEST_F(OrdersImportTest, EmptySettingsBoxesAreRefusedWithTheirTexts)
{
    open();
    openWorkbook(sampleCsv(2));
    struct Case {
        QPushButton* button;
        const char* start;
        const char* sheet;
        const char* message;
    } cases[] = {
        { window->XPFrame10->XPBut_Next, "", "sheet1", "请您输入想要读取数据的起始行!" },
        { window->But读取下一条, "", "", "请您输入想要读取数据的起始行!" },
        { window->XPFrame10->XPBut读取全部, "", "sheet1", "请您输入想要读取数据的起始行!" },
        { window->XPFrame10->XPBut_Next, "2", "", "请您输入想要读取Excel文件内的工作表名!" },
        { window->But读取下一条, "2", "", "请您输入想要读取Excel文件内的工作表名!" },
        { window->XPFrame10->XPBut读取全部, "2", "", "请您输入想要读取Excel文件内的表名!" },
    };
    for (const Case& c : cases) {
        window->XPFrame10->Text_qsdu->setText(QString::fromUtf8(c.start));
        window->XPFrame10->Text_sheet->setText(QString::fromUtf8(c.sheet));
        clearMessages();
        c.button->click();
        expectOnlyMessage(QString::fromUtf8(c.message), "", ui::Icon::None);
    }
    EXPECT_TRUE(stored().empty());
}

TEST_F(OrdersImportTest, AMissingSheetIsNamedExactly)
{
    open();
    // A workbook with sheets of its own; a CSV file answers to every sheet name.
    const QString file = path("sheet1.xlsx");
    orderstest::writeXlsx(file, QStringLiteral("sheet1"), orderstest::sampleSheet(2));
    openWorkbook(file);
    window->XPFrame10->Text_qsdu->setText("2");
    for (const QString& sheet : { QStringLiteral("Sheet2"), QStringLiteral("' or ''='") }) {
        window->XPFrame10->Text_sheet->setText(sheet);
        for (QPushButton* button : { window->XPFrame10->XPBut_Next, window->But读取下一条 }) {
            clearMessages();
            button->click();
            expectOnlyMessage(QStringLiteral("读取Excel文件内的工作表名是否为：") + sheet
                    + QStringLiteral("，请检查！如不是，请输入正确的工作表名"),
                "提示", ui::Icon::Information);
            EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "2");
        }
        clearMessages();
        window->XPFrame10->XPBut读取全部->click();
        expectOnlyMessage(
            QStringLiteral("ExcelXPBut_BaoC_Click：工作表“%1”不存在").arg(sheet), "提示", ui::Icon::Exclamation);
    }
    EXPECT_TRUE(stored().empty());
}

TEST_F(OrdersImportTest, AStartRowThatIsNoRowNumberIsReported)
{
    open();
    openWorkbook(sampleCsv(2));
    for (const char* start : { "abc", "0", "' or ''='" }) {
        window->XPFrame10->Text_qsdu->setText(QString::fromUtf8(start));
        clearMessages();
        window->XPFrame10->XPBut_Next->click();
        expectOnlyMessage(QStringLiteral("Excel起始行“%1”不是大于0的整数").arg(start), "提示", ui::Icon::Information);
        clearMessages();
        window->XPFrame10->XPBut读取全部->click();
        expectOnlyMessage(QStringLiteral("ExcelXPBut_BaoC_Click：起始行“%1”不是大于0的整数").arg(start), "提示",
            ui::Icon::Exclamation);
    }
}

TEST_F(OrdersImportTest, StartRowAtTheEndCompletesAndBeyondItSaysNothing)
{
    open();
    openWorkbook(sampleCsv(9)); // 10 used rows
    window->XPFrame10->Text_qsdu->setText("11");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "11");
    window->XPFrame10->Text_qsdu->setText("13");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "13");
    EXPECT_TRUE(stored().empty());
}

TEST_F(OrdersImportTest, AFailingRowLeavesNothingHalfImported)
{
    insert("已有");
    open();
    auto rows = orderstest::sampleSheet(9);
    rows[6][17] = "下午三点"; // sheet row 7
    orderstest::writeCsv(path("sheet1.csv"), rows);
    openWorkbook(path("sheet1.csv"));
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(
        "第7行：订单付款时间“下午三点”不是有效的日期时间，" + platform::acceptedDateTimeForms() + NothingStored, "提示",
        ui::Icon::Exclamation);
    EXPECT_EQ(storedNames(), QStringList { "已有" });
    EXPECT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "2");
    EXPECT_EQ(window->Text_kh[1]->text(), "收货人6"); // the row that failed
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(OrdersImportTest, ReadAndSaveOfARowThatCannotBeStoredReportsIt)
{
    open();
    auto rows = orderstest::sampleSheet(2);
    rows[1][17] = "下周";
    orderstest::writeCsv(path("sheet1.csv"), rows);
    openWorkbook(path("sheet1.csv"));
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->But读取下一条->click();
    expectOnlyMessage("第2行：订单付款时间“下周”不是有效的日期时间，" + platform::acceptedDateTimeForms(), "提示",
        ui::Icon::Exclamation);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(window->Text_kh[1]->text(), "收货人1");
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "3");
}

// 总金额 is column G of the sample sheet, 应付货款 column D; 实付邮费 is read from column E here.
TEST_F(OrdersImportTest, AnAmountThatIsNoNumberIsRefusedNamingTheRowAndTheField)
{
    struct Case {
        int column;
        const char* cell;
        const char* field;
    };
    const Case cases[] = { { 6, "80,5", "总金额" }, { 3, "T8", "应付货款" }, { 4, "5块", "实付邮费" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        orders::OrderRepository(db()).removeAll();
        open();
        window->Text_col[12]->setText("E");
        auto rows = orderstest::sampleSheet(5);
        for (size_t r = 1; r < rows.size(); ++r)
            rows[r][4] = QStringLiteral("8");
        rows[4][size_t(c.column)] = QString::fromUtf8(c.cell); // sheet row 5
        orderstest::writeCsv(path("sheet1.csv"), rows);
        openWorkbook(path("sheet1.csv"));
        const QString refusal = QStringLiteral("第5行：%1“%2”不是数字，可用的写法：80.5、1280、1,280.00")
                                    .arg(QString::fromUtf8(c.field), QString::fromUtf8(c.cell));

        // All rows: nothing of the run is stored, and the message says so.
        window->XPFrame10->Text_qsdu->setText("2");
        clearMessages();
        window->XPFrame10->XPBut读取全部->click();
        expectOnlyMessage(refusal + NothingStored, "提示", ui::Icon::Exclamation);
        EXPECT_TRUE(stored().empty());

        // Row by row: the rows before it are stored, the refused one is not.
        window->XPFrame10->Text_qsdu->setText("4");
        window->But读取下一条->click();
        clearMessages();
        window->But读取下一条->click();
        expectOnlyMessage(refusal, "提示", ui::Icon::Exclamation);
        EXPECT_EQ(storedNames(), QStringList { "收货人3" });
        window.reset();
    }
}

// A calculated payment time is read as the same value typed into a cell of the same format: a
// General cell shows its number, which is no payment time, whatever format LibreOffice gives the
// result (a date and time for "=C2+1" over one); a date cell shows its day and time.
TEST_F(OrdersImportTest, ACalculatedPaymentTimeReadsAsTheSameValueTyped)
{
    struct Case {
        const char* name;
        const char* paid; // the file's cell B2 after its name
        const char* result; // LibreOffice's copy of it, for a formula
        const char* stored; // the payment time stored, or nothing where the row is refused
    };
    const Case cases[] = {
        { "typed in a General cell", R"(><v>45419.4375</v>)", nullptr, nullptr },
        { "calculated in a General cell", R"(><f>C2+1</f>)", R"( s="1"><f>C2+1</f><v>45419.4375</v>)", nullptr },
        { "typed in a date cell", R"( s="1"><v>45419.4375</v>)", nullptr, "2024-05-07 10:30:00" },
        { "calculated in a date cell", R"( s="1"><f>C2+1</f>)", R"( s="1"><f>C2+1</f><v>45419.4375</v>)",
            "2024-05-07 10:30:00" },
    };
    const QByteArray styles = R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="22"/></cellXfs>)";
    const auto sheet = [](const QByteArray& paid) {
        return R"(<row r="2"><c r="A2" t="inlineStr"><is><t>张三</t></is></c><c r="B2")" + paid
            + R"(</c><c r="C2" s="1"><v>45418.4375</v></c></row>)";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders::OrderRepository(db()).removeAll();
        testsupport::CalculationScript calculation;
        if (c.result) {
            const officetest::Parts copy = officetest::minimalXlsx(sheet(c.result), styles);
            calculation.answer
                = [copy](const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
                      officetest::writeZip(QDir(request.outFolder).filePath(office::CalculatedWorkbookFile), copy);
                      return office::CalculationOutcome { office::CalculationOutcome::End::Saved, {} };
                  };
        }
        open();
        const QString file = path("orders.xlsx");
        officetest::writeZip(file, officetest::minimalXlsx(sheet(c.paid), styles));
        window->XPFrame10->Text_sheet->setText("Data"); // the sheet calculated when the file is opened
        openWorkbook(file);
        readAllWithLetters("Data", "2", { { 1, "A" }, { 10, "B" } });
        EXPECT_EQ(calculation.requests.size(), c.result ? 1U : 0U);
        if (c.stored) {
            expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
            ASSERT_EQ(stored().size(), 1U);
            EXPECT_EQ(stored()[0].value(10), c.stored);
        } else {
            expectOnlyMessage(QStringLiteral("第2行：订单付款时间“45419.4375”不是有效的日期时间，")
                    + platform::acceptedDateTimeForms() + NothingStored,
                "提示", ui::Icon::Exclamation);
            EXPECT_TRUE(stored().empty());
        }
        window.reset();
    }
}

// Amounts as shop exports write them, with "¥", "￥" or "元", import as those amounts and are kept
// as their numbers, which the totals add.
TEST_F(OrdersImportTest, AmountsWrittenWithTheirCurrencyImportAsThoseAmounts)
{
    open();
    window->Text_col[12]->setText("E");
    auto sheet = orderstest::sampleSheet(2);
    sheet[1][3] = QStringLiteral("80元");
    sheet[1][4] = QStringLiteral("￥5");
    sheet[1][6] = QStringLiteral("¥80.50");
    sheet[2][3] = QStringLiteral("¥ 1,280.00");
    sheet[2][4] = QStringLiteral("8");
    sheet[2][6] = QStringLiteral("1280元");
    orderstest::writeCsv(path("sheet1.csv"), sheet);
    openWorkbook(path("sheet1.csv"));
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].mid(7, 2), (QStringList { "80", "80.50" }));
    EXPECT_EQ(rows[0].value(12), "5");
    EXPECT_EQ(rows[1].mid(7, 2), (QStringList { "1,280.00", "1280" }));
    EXPECT_EQ(rows[1].value(12), "8");
}

TEST_F(OrdersImportTest, ACorruptFileIsAClearMessageAndNothingIsRead)
{
    open();
    for (const char* name : { "broken.xlsx", "broken.xls", "missing.xlsx" }) {
        const QString file = path(QString::fromUtf8(name));
        if (QString::fromUtf8(name) != "missing.xlsx") {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QString::fromUtf8(name).endsWith("xlsx")
                    ? QByteArray("PK\x03\x04garbage", 11)
                    : QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1junk", 12));
        }
        clearMessages();
        openWorkbook(file);
        ASSERT_EQ(dialogs.messages.size(), 2u) << name;
        EXPECT_EQ(dialogs.messages[1].title, "提示");
        EXPECT_EQ(dialogs.messages[1].icon, ui::Icon::Information);
        EXPECT_TRUE(dialogs.messages[1].text.startsWith("Excel")) << dialogs.messages[1].text.toStdString();
        EXPECT_FALSE(window->holdsWorkbook());
        EXPECT_FALSE(window->XPFrame10->XPBut读取全部->isEnabled());
        EXPECT_FALSE(window->XPFrame10->XPBut_Next->isEnabled());
    }
    EXPECT_TRUE(stored().empty());
}

TEST_F(OrdersImportTest, LetterBoxesUpperCaseOnLeavingAndSharedLettersGoToTheFirstField)
{
    open();
    openWorkbook(sampleCsv(2));
    window->XPFrame10->Text_qsdu->setText("2");
    window->Text_col[12]->setText("t"); // 实付邮费 from column T, typed in lower case
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(window->Text_col[12], &focusOut);
    EXPECT_EQ(window->Text_col[12]->text(), "T");
    window->Text_col[9]->setText("AA"); // two letters read nothing: 宝贝标题 keeps its text
    window->Text_kh[9]->setText("before");
    window->Text_col[11]->setText("M"); // 订单状态 claims M, which 收货人姓名 already holds
    window->Text_kh[11]->setText("prior");
    window->Text_col[4]->setText("' or ''='"); // a quote is no letter: 收货地址 keeps its text
    window->Text_kh[4]->setText("addr");
    window->XPFrame10->XPBut_Next->click();
    EXPECT_EQ(window->Text_kh[4]->text(), "addr");
    EXPECT_EQ(window->Text_kh[1]->text(), "收货人1");
    EXPECT_EQ(window->Text_kh[11]->text(), "prior");
    EXPECT_EQ(window->Text_kh[9]->text(), "before");
    EXPECT_EQ(window->Text_kh[12]->text(), "宝贝1");
}

TEST_F(OrdersImportTest, ClosingTheWindowReleasesTheWorkbook)
{
    open();
    openWorkbook(sampleCsv(2));
    ASSERT_TRUE(window->holdsWorkbook());
    window->Command4->click();
    EXPECT_FALSE(window->holdsWorkbook());
    EXPECT_TRUE(stored().empty());
}

TEST_F(OrdersImportTest, LeftWithoutAFileTheReadsStopQuietly)
{
    open();
    window->XPFrame10->Text_qsdu->setText("2");
    window->XPFrame10->But读取Excel->click(); // the file dialog answers nothing
    EXPECT_TRUE(window->excelFileName().isEmpty());
    EXPECT_FALSE(window->holdsWorkbook());
    window->Text_kh[1]->setText("typed");
    window->XPFrame10->XPBut_Next->setEnabled(true);
    window->XPFrame10->XPBut读取全部->setEnabled(true);
    clearMessages();
    window->XPFrame10->XPBut_Next->click();
    EXPECT_EQ(window->Text_kh[1]->text(), "typed");
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_TRUE(window->Text_kh[1]->text().isEmpty()); // 读取全部数据 has emptied the boxes
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "2");
}

// Workbooks made to break or exhaust a reader: each gives one clear message, quickly, and the
// window goes on to read the next file.
TEST_F(OrdersImportTest, HostileWorkbooksAreRefusedWithAMessageAndTheWindowGoesOn)
{
    open();
    const struct {
        const char* file;
        const char* what; // in the message after the file's name; "" for the bare damaged message
    } cases[] = {
        { "freexl-xls-reader-segv-on-open.xls", "" },
        { "freexl-xls-reader-wild-memcpy-read.xls", "" },
        { "freexl-xls-reader-stack-overread-in-iconv.xls", "" },
        { "freexl-xls-reader-leak-4096-bytes-on-open.xls", "" },
        { "xlsx-reader-workbook-dom-bomb-96MB.xlsx", "（xl/workbook.xml：这一部分大于8 MB，不是正常的文件内容）" },
        { "xlsx-reader-nesting-32M-levels.xlsx", "元素嵌套超过256层" },
        { "xlsx-reader-96MB-cell.xlsx", "单元格A1：文字超过32767个字符" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures/hostile/") + QLatin1String(c.file), file));
        clearMessages();
        openWorkbook(file);
        ASSERT_EQ(dialogs.messages.size(), 2u) << dialogs.texts().join(" | ").toStdString();
        const ui::MessageRequest& message = dialogs.messages[1];
        EXPECT_TRUE(message.text.startsWith(QStringLiteral("Excel文件已损坏，无法读取：") + file))
            << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(QString::fromUtf8(c.what))) << message.text.toStdString();
        EXPECT_EQ(message.title, QStringLiteral("提示"));
        EXPECT_EQ(message.icon, ui::Icon::Information);
        EXPECT_EQ(message.format, Qt::PlainText);
        EXPECT_FALSE(window->holdsWorkbook());
    }

    const QString good = sampleCsv(2);
    clearMessages();
    openWorkbook(good);
    EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(window->holdsWorkbook());
}

// The file is read off the window's thread: while the worker is held, the window's timer fires and
// a second click starts nothing; 取消 returns at once, holds nothing, and the window reads on.
TEST_F(OrdersImportTest, ACancelledOpenHoldsNothingAndTheWindowStaysUsable)
{
    open();
    const QString file = sampleCsv(3);
    testsupport::WorkerGate gate;
    progress.atWorkerStart = gate.holder();
    bool eventSeen = false;
    size_t messagesWhileReading = 0;
    progress.whileRunning = [&](ui::Progress& run) {
        EXPECT_TRUE(window->XPFrame10->busy());
        QTimer::singleShot(0, window.get(), [&] {
            eventSeen = true;
            dialogs.fileName(file);
            window->XPFrame10->But读取Excel->click();
            window->XPFrame10->XPBut读取全部->click();
            window->But读取下一条->click();
            messagesWhileReading = dialogs.messages.size();
            run.cancel();
        });
    };
    openWorkbook(file);
    EXPECT_TRUE(eventSeen);
    EXPECT_EQ(messagesWhileReading, 1u); // the warning before the open, nothing more
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].title, "打开Excel文件");
    EXPECT_EQ(progress.runs[0].label, "正在读取Excel文件：" + file);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(window->XPFrame10->busy());
    EXPECT_FALSE(window->holdsWorkbook());
    EXPECT_FALSE(window->XPFrame10->XPBut_Next->isEnabled());
    // The worker's late workbook is dropped.
    gate.open();
    ui::Progress::waitForWorkers();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->holdsWorkbook());
    EXPECT_TRUE(stored().empty());

    progress.atWorkerStart = nullptr;
    progress.whileRunning = nullptr;
    dialogs.fileNames.clear();
    openWorkbook(file);
    EXPECT_TRUE(window->holdsWorkbook());
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(OrdersImportTest, ACancelledOpenKeepsTheWorkbookHeldBefore)
{
    open();
    const QString first = sampleCsv(2);
    openWorkbook(first);
    ASSERT_TRUE(window->holdsWorkbook());
    const QString second = path("other.xlsx");
    orderstest::writeXlsx(second, "other", orderstest::sampleSheet(5));
    progress.whileRunning = [&](ui::Progress& run) {
        if (run.label().endsWith(second))
            run.cancel();
    };
    openWorkbook(second);
    EXPECT_TRUE(window->holdsWorkbook());
    EXPECT_EQ(window->excelFileName(), first);
    EXPECT_TRUE(window->XPFrame10->XPBut读取全部->isEnabled());
    // What is held is the first file's rows.
    progress.whileRunning = nullptr;
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    EXPECT_EQ(stored().size(), 2u);
}

// A second open lets the workbook held go before it reads the new file, so the two are never in
// memory together. Where the operator cancels the new read, the first is read again from its
// file, as it was opened; where that cannot be done, nothing is held and the operator is told. A
// damaged second file leaves none held, as a failed open always has.
enum class FirstFile { Unchanged, Removed, Rewritten };

struct SecondOpenCase {
    const char* name;
    bool secondReadable; // false: a damaged file
    bool cancelSecond;
    FirstFile first;
    bool cancelReadAgain;
    bool firstHeldAfter;
};

void PrintTo(const SecondOpenCase& c, std::ostream* out) { *out << c.name; }

class OrdersSecondOpenTest : public OrdersImportTest, public ::testing::WithParamInterface<SecondOpenCase> { };

const QString NotReadAgain = QStringLiteral("原来打开的Excel文件已关闭，无法重新读取，请重新打开：");

TEST_P(OrdersSecondOpenTest, TheFirstWorkbookGoesBeforeTheSecondIsRead)
{
    const SecondOpenCase& c = GetParam();
    open();
    const QString first = sampleCsv(2);
    openWorkbook(first);
    ASSERT_TRUE(window->holdsWorkbook());
    const QString second = path("other.xlsx");
    if (c.secondReadable) {
        orderstest::writeXlsx(second, "sheet1", orderstest::sampleSheet(5));
    } else {
        QFile out(second);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("PK\x03\x04garbage", 11));
    }
    if (c.first == FirstFile::Removed) {
        ASSERT_TRUE(QFile::remove(first));
    }
    if (c.first == FirstFile::Rewritten)
        sampleCsv(3);

    std::vector<bool> heldWhileReading;
    progress.whileRunning = [&](ui::Progress& run) {
        heldWhileReading.push_back(window->holdsWorkbook());
        const bool readingSecond = run.label().endsWith(second);
        if (readingSecond ? c.cancelSecond : c.cancelReadAgain)
            run.cancel();
    };
    progress.runs.clear();
    clearMessages();
    openWorkbook(second);

    // Nothing was held while either file was read.
    EXPECT_EQ(heldWhileReading, std::vector<bool>(progress.runs.size(), false));
    EXPECT_EQ(progress.runs.front().label, "正在读取Excel文件：" + second);
    const bool secondOpened = c.secondReadable && !c.cancelSecond;
    const bool readAgain = c.secondReadable && c.cancelSecond && c.first == FirstFile::Unchanged;
    ASSERT_EQ(progress.runs.size(), readAgain ? 2u : 1u);
    if (readAgain) {
        EXPECT_EQ(progress.runs.back().label, "正在读取Excel文件：" + first);
    }
    EXPECT_TRUE(window->holdsWorkbook() == (secondOpened || c.firstHeldAfter));
    EXPECT_EQ(window->excelFileName(), c.cancelSecond ? first : second);
    EXPECT_EQ(window->XPFrame10->XPBut读取全部->isEnabled(), window->holdsWorkbook());
    // The warning, the damaged file's message, the word that the first could not be read again.
    const bool toldNotReadAgain = c.cancelSecond && !c.firstHeldAfter;
    ASSERT_EQ(dialogs.messages.size(), (c.secondReadable ? 1u : 2u) + (toldNotReadAgain ? 1u : 0u))
        << dialogs.texts().join(" | ").toStdString();
    if (toldNotReadAgain)
        expectMessage(dialogs.messages.size() - 1, NotReadAgain + first, "提示", ui::Icon::Information);
    if (!window->holdsWorkbook())
        return;
    // What is held is the file named: its rows are stored.
    progress.whileRunning = nullptr;
    window->XPFrame10->Text_qsdu->setText("2");
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    EXPECT_EQ(stored().size(), secondOpened ? 5u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Ways, OrdersSecondOpenTest,
    ::testing::Values(SecondOpenCase { "SecondOpened", true, false, FirstFile::Unchanged, false, false },
        SecondOpenCase { "SecondCancelled", true, true, FirstFile::Unchanged, false, true },
        SecondOpenCase { "SecondDamaged", false, false, FirstFile::Unchanged, false, false },
        SecondOpenCase { "SecondCancelledFirstRemoved", true, true, FirstFile::Removed, false, false },
        SecondOpenCase { "SecondCancelledFirstRewritten", true, true, FirstFile::Rewritten, false, false },
        SecondOpenCase { "SecondCancelledAndReadingAgainCancelled", true, true, FirstFile::Unchanged, true, false }),
    [](const ::testing::TestParamInfo<SecondOpenCase>& param) { return std::string(param.param.name); });

// "All rows" lets the workbook go once its rows are read, while the file stays open to the shop:
// the next read reads the file again, as it was opened, and opening the same file again reads it
// with nothing held. A file changed since is not read again.
TEST_F(OrdersImportTest, TheWorkbookGoesOnceItsRowsAreReadAndTheNextReadReadsTheFileAgain)
{
    open();
    const QString file = sampleCsv(3); // 4 used rows
    openWorkbook(file);
    ASSERT_TRUE(window->XPFrame10->holdsCells());
    const auto readAllFrom = [this](const char* row) {
        window->XPFrame10->Text_qsdu->setText(row);
        clearMessages();
        window->XPFrame10->XPBut读取全部->click();
        expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
        EXPECT_FALSE(window->XPFrame10->holdsCells());
        EXPECT_TRUE(window->holdsWorkbook());
        EXPECT_TRUE(window->XPFrame10->XPBut读取全部->isEnabled());
        EXPECT_TRUE(window->XPFrame10->XPBut_Next->isEnabled());
    };
    readAllFrom("2");
    EXPECT_EQ(stored().size(), 3u);

    progress.runs.clear();
    window->XPFrame10->Text_qsdu->setText("3");
    clearMessages();
    window->XPFrame10->XPBut_Next->click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(window->Text_kh[1]->text(), "收货人2");
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "4");
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs.front().label, "正在读取Excel文件：" + file);
    EXPECT_TRUE(window->XPFrame10->holdsCells());
    readAllFrom("5");

    std::vector<bool> heldWhileReading;
    progress.whileRunning = [&](ui::Progress&) { heldWhileReading.push_back(window->XPFrame10->holdsCells()); };
    progress.runs.clear();
    openWorkbook(file);
    EXPECT_EQ(heldWhileReading, std::vector<bool> { false });
    EXPECT_TRUE(window->XPFrame10->holdsCells());
    progress.whileRunning = nullptr;
    readAllFrom("5");

    sampleCsv(4);
    progress.runs.clear();
    window->XPFrame10->Text_qsdu->setText("3");
    clearMessages();
    window->XPFrame10->XPBut_Next->click();
    expectOnlyMessage(
        "Excel原来打开的Excel文件已改动或删除，无法重新读取，请重新打开：" + file, "提示", ui::Icon::Information);
    EXPECT_TRUE(progress.runs.empty());
    EXPECT_FALSE(window->XPFrame10->holdsCells());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "3");
    EXPECT_EQ(stored().size(), 3u);
}

// "All rows" writes its rows with a small page cache, its pages being read no more, and gives the
// connection its own cache back after, whether the run stored, was cancelled or refused a row.
TEST_F(OrdersImportTest, AllRowsStoresWithASmallPageCacheAndGivesItBack)
{
    const auto cacheSize = [&] { return db::scalar(db(), QStringLiteral("PRAGMA cache_size"))->toLongLong(); };
    const qint64 before = cacheSize();
    ASSERT_EQ(before, -db::CacheSizeKiB);
    open();
    openWorkbook(sampleCsv(3));
    window->XPFrame10->Text_qsdu->setText("2");
    for (const bool cancel : { false, true }) {
        SCOPED_TRACE(cancel);
        std::vector<qint64> during;
        progress.whileRunning = [&](ui::Progress& run) {
            during.push_back(cacheSize());
            if (cancel)
                run.cancel();
        };
        window->XPFrame10->XPBut读取全部->click();
        ASSERT_FALSE(during.empty());
        EXPECT_EQ(during.front(), -imports::AllRowsPageCacheKiB);
        EXPECT_EQ(cacheSize(), before);
    }
    progress.whileRunning = nullptr;
    EXPECT_EQ(stored().size(), 3u);
}

// "All rows" stores on the window's thread in its one transaction, letting the window's events
// through between rows: a cancel half-way keeps none of the rows stored so far.
TEST_F(OrdersImportTest, ACancelledReadAllStoresNothingAndCanRunAgain)
{
    insert("已有");
    open();
    openWorkbook(sampleCsv(9));
    window->XPFrame10->Text_qsdu->setText("2");
    bool eventSeen = false;
    progress.whileRunning = [&](ui::Progress& run) {
        if (progress.runs.back().lastDone != 5)
            return;
        EXPECT_TRUE(db().inTransaction());
        QTimer::singleShot(0, window.get(), [&] {
            eventSeen = true;
            window->XPFrame10->XPBut读取全部->click(); // a second click starts no second run
            window->XPFrame10->But关闭Excel->click();
            run.cancel();
        });
    };
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_TRUE(eventSeen);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(" | ").toStdString();
    ASSERT_EQ(progress.runs.size(), 2u); // the open, then this one run
    EXPECT_EQ(progress.runs[1].title, "读取全部数据");
    EXPECT_EQ(progress.runs[1].lastTotal, 9);
    EXPECT_EQ(storedNames(), QStringList { "已有" });
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "2");
    EXPECT_TRUE(window->holdsWorkbook()); // the close clicked meanwhile did nothing
    EXPECT_FALSE(window->XPFrame10->busy());

    progress.whileRunning = nullptr;
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    EXPECT_EQ(stored().size(), 10u);
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "11");
}

// The save that ends "all rows" holds the window's thread and hears no click: a 取消 given after
// the last row was read, as the save begins, is heard before it and stores nothing; without one,
// the dialog says that the save can no longer be cancelled before it begins.
TEST_F(OrdersImportTest, ACancelAfterTheLastRowIsHeardBeforeTheSave)
{
    insert("已有");
    open();
    openWorkbook(sampleCsv(9));
    window->XPFrame10->Text_qsdu->setText("2");
    bool cancelSeen = false;
    progress.whileRunning = [&](ui::Progress& run) {
        const testsupport::RecordedProgress& recorded = progress.runs.back();
        if (recorded.lastDone < recorded.lastTotal)
            return;
        EXPECT_TRUE(db().inTransaction()) << "committed before the last word";
        // As a click that arrives while the last row is stored.
        QTimer::singleShot(0, window.get(), [&] {
            cancelSeen = true;
            run.cancel();
        });
    };
    clearMessages();
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_TRUE(cancelSeen);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(" | ").toStdString();
    ASSERT_EQ(progress.runs.size(), 2u);
    EXPECT_EQ(progress.runs[1].lastDone, 9);
    EXPECT_FALSE(progress.runs[1].saveUncancellable);
    EXPECT_EQ(storedNames(), QStringList { "已有" });
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "2");

    progress.whileRunning = nullptr;
    window->XPFrame10->XPBut读取全部->click();
    expectOnlyMessage(Completed, "系统提示", ui::Icon::Information);
    EXPECT_TRUE(progress.runs.back().saveUncancellable);
    EXPECT_EQ(stored().size(), 10u);
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "11");
}

// Closing the window while a read runs cancels the read; the window stays until it has ended.
TEST_F(OrdersImportTest, ClosingTheWindowDuringAReadCancelsIt)
{
    insert("已有");
    open();
    openWorkbook(sampleCsv(4));
    window->XPFrame10->Text_qsdu->setText("2");
    bool closed = true;
    progress.whileRunning = [&](ui::Progress&) {
        if (progress.runs.back().lastDone == 2)
            closed = window->close();
    };
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(storedNames(), QStringList { "已有" });
    progress.whileRunning = nullptr;
    EXPECT_TRUE(window->close());
}

} // namespace
