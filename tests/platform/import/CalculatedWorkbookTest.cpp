// Workbooks whose formulas have no results in the file: told apart when read, calculated by a
// LibreOffice sealed off for the calculation, refused by name where that cannot be done.
#include "platform/import/CalculatedWorkbook.h"
#include "platform/import/ColumnImport.h"
#include "platform/import/OpenedForImport.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/office/OfficeTestFiles.h"
#include "platform/office/WorkbookFile.h"
#include "platform/ui/Progress.h"
#include "support/CalculationScript.h"
#include "support/LibreOfficeFixture.h"
#include "support/LibreOfficeRun.h"
#include "support/ProgressScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <variant>

namespace {

using office::UncalculatedFormulas;

// The cells of an order sheet: price, quantity and the amount as a formula.
QByteArray orderRow(int row, const QByteArray& amountCell)
{
    const QByteArray r = QByteArray::number(row);
    return "<row r=\"" + r + "\"><c r=\"C" + r + "\"><v>12.5</v></c><c r=\"D" + r + "\"><v>2</v></c>" + amountCell
        + "</row>";
}

class CalculatedWorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// What the reader counts as a formula without a result it can show.
TEST_F(CalculatedWorkbookTest, FormulasWithoutStoredResultsAreCountedAndTheFirstNamed)
{
    const QByteArray CalculateOnLoad = R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)";
    struct Case {
        const char* name;
        QByteArray amountCell; // E2
        QByteArray workbookPr;
        qsizetype count;
    };
    const Case cases[] = {
        { "no value at all", "<c r=\"E2\"><f>C2*D2</f></c>", {}, 1 },
        // As python3-openpyxl writes every formula.
        { "an empty value", "<c r=\"E2\"><f>C2*D2</f><v></v></c>", {}, 1 },
        { "a stored result", "<c r=\"E2\"><f>C2*D2</f><v>25</v></c>", {}, 0 },
        // A formula whose result is the empty text: a result all the same.
        { "an empty text result", "<c r=\"E2\" t=\"str\"><f>\"\"</f><v></v></c>", {}, 0 },
        { "a shared formula's stored result", "<c r=\"E2\"><f t=\"shared\" si=\"0\"/><v>25</v></c>", {}, 0 },
        // As python3-xlsxwriter writes them: a 0 in place of each result, and the request to
        // calculate on opening.
        { "a placeholder 0 in a workbook calculated on opening", "<c r=\"E2\"><f>C2*D2</f><v>0</v></c>",
            CalculateOnLoad, 1 },
        { "no formula in a workbook calculated on opening", "<c r=\"E2\"><v>25</v></c>", CalculateOnLoad, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("one.xlsx"));
        officetest::writeZip(file, officetest::minimalXlsx(orderRow(2, c.amountCell), {}, {}, c.workbookPr));
        const auto workbook = office::Workbook::open(file);
        const UncalculatedFormulas formulas = workbook->uncalculatedFormulas(QStringLiteral("Data"));
        EXPECT_EQ(formulas.count, c.count);
        EXPECT_EQ(formulas.cells, c.count ? QStringList { QStringLiteral("Data!E2") } : QStringList());
    }

    QByteArray rows;
    for (int row = 2; row <= 13; ++row)
        rows += orderRow(row, "<c r=\"E" + QByteArray::number(row) + "\"><f>C1*D1</f></c>");
    officetest::writeZip(path(QStringLiteral("many.xlsx")), officetest::minimalXlsx(rows));
    const UncalculatedFormulas many
        = office::Workbook::open(path(QStringLiteral("many.xlsx")))->uncalculatedFormulas(QStringLiteral("Data"));
    EXPECT_EQ(many.count, 12);
    ASSERT_EQ(many.cells.size(), UncalculatedFormulas::MostNamed);
    EXPECT_EQ(many.cells.front(), QStringLiteral("Data!E2"));
    EXPECT_EQ(many.cells.back(), QStringLiteral("Data!E11"));
}

// A formula's text result is read whole however long, up to what a cell holds; past that the
// file is refused, naming the cell.
TEST_F(CalculatedWorkbookTest, ALongFormulaTextResultIsReadWholeOrRefused)
{
    for (const int length : { 8193, 9000 * 3, 32767 }) {
        const QString text = QString(length, QChar(0x957F));
        const QString file = path(QStringLiteral("long.xlsx"));
        officetest::writeZip(file,
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="str"><f>REPT("长",)" + QByteArray::number(length)
                + ")</f><v>" + text.toUtf8() + "</v></c></row>"));
        const auto workbook = office::Workbook::open(file);
        const office::Sheet& sheet = *workbook->sheet(QStringLiteral("Data"));
        EXPECT_EQ(sheet.cellText(1, 1), text) << length;
        EXPECT_EQ(sheet.cellKind(1, 1), office::CellKind::Text) << length;
        EXPECT_TRUE(workbook->uncalculatedFormulas(QStringLiteral("Data")).isEmpty()) << length;
    }
    const QString file = path(QStringLiteral("longer.xlsx"));
    officetest::writeZip(file,
        officetest::minimalXlsx(
            R"(<row r="1"><c r="A1" t="str"><f>REPT("x",32768)</f><v>)" + QByteArray(32768, 'x') + "</v></c></row>"));
    const QString message = officetest::refusal(file);
    EXPECT_TRUE(message.startsWith(QStringLiteral("文件已损坏，无法读取：") + file)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("工作表“Data”（xl/worksheets/sheet1.xml） 单元格A1")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("文字超过32767个字符"))) << message.toStdString();
}

// Where LibreOffice cannot calculate, the workbook is refused naming its cells; a workbook whose
// results are all in the file never reaches LibreOffice.
TEST_F(CalculatedWorkbookTest, WhereTheFormulasCannotBeCalculatedTheWorkbookIsRefusedNamingThem)
{
    testsupport::ProgressScript progressScript;
    struct Case {
        const char* name;
        QByteArray rows;
        bool reachesOffice;
        const char* cells; // as the refusal names them; none when the workbook opens
        // What the file holds for them, as the refusal says it; the workbook's <calcPr>.
        const char* held = "文件中没有计算结果";
        QByteArray calculation = {};
    };
    QByteArray many;
    for (int row = 2; row <= 12; ++row)
        many += orderRow(row, "<c r=\"E" + QByteArray::number(row) + "\"><f>C1*D1</f></c>");
    const Case cases[] = {
        { "results stored", orderRow(2, "<c r=\"E2\"><f>C2*D2</f><v>25</v></c>"), false, "" },
        { "one without a result", orderRow(2, "<c r=\"E2\"><f>C2*D2</f><v></v></c>"), true, "Data!E2" },
        { "eleven without", many, true,
            "Data!E2、Data!E3、Data!E4、Data!E5、Data!E6、Data!E7、Data!E8、Data!E9、Data!E10、Data!E11等11个单元格" },
        // Results the file holds but asks to be calculated again on opening are no missing ones.
        { "results the file says are stale", orderRow(2, "<c r=\"E2\"><f>C2*D2</f><v>24</v></c>"), true, "Data!E2",
            "文件中保存的计算结果已过时", R"(<calcPr fullCalcOnLoad="1"/>)" },
        { "one stale, one without", orderRow(2, "<c r=\"E2\"><f>C2*D2</f><v>24</v></c><c r=\"F2\"><f>E2</f></c>"), true,
            "Data!E2、Data!F2", "文件中没有计算结果或保存的计算结果已过时", R"(<calcPr fullCalcOnLoad="1"/>)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CalculationScript calculation;
        const QString file = path(QStringLiteral("orders.xlsx"));
        officetest::writeZip(file, officetest::minimalXlsx(c.rows, {}, {}, c.calculation));
        QString refused;
        try {
            ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
            const auto opened = imports::openCalculatedWorkbook(progress, file, QStringLiteral("Data"));
            ASSERT_TRUE(opened.has_value());
            EXPECT_EQ((*opened)->sheet(QStringLiteral("Data"))->cellText(2, 5), QStringLiteral("25"));
        } catch (const office::WorkbookError& error) {
            refused = error.message();
        }
        ASSERT_EQ(calculation.requests.size(), c.reachesOffice ? 1u : 0u);
        if (!c.reachesOffice) {
            EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
            continue;
        }
        // A copy of the file as read, under its own name.
        EXPECT_EQ(QFileInfo(calculation.requests.front().workbook).fileName(), QFileInfo(file).fileName());
        EXPECT_EQ(refused,
            QStringLiteral("%1：单元格%2是公式，%3，程序没有计算这个文件（scripted failure）")
                .arg(file, QString::fromUtf8(c.cells), QString::fromUtf8(c.held)));
    }
}

// Each refusal says its reason; where the seal refused the file (formulas that reach out, no
// sandbox, past the time or memory), it never sends the shop to calculate the file elsewhere. A
// link refusal names only the cells of the sheet being read whose formulas reach out.
TEST_F(CalculatedWorkbookTest, RefusalsSayTheirReason)
{
    using Outcome = office::CalculationOutcome;
    testsupport::ProgressScript progressScript;
    const QString file = path(QStringLiteral("orders.xlsx"));
    // B2 reaches out, D2 is =1+1; the sandbox names a cell of another sheet too.
    officetest::writeZip(file,
        officetest::minimalXlsx(R"(<row r="2"><c r="B2"><f>INDIRECT("x")</f></c><c r="D2"><f>1+1</f></c></row>)"));
    const QString cells = file + QStringLiteral("：单元格Data!B2、Data!D2是公式，文件中没有计算结果");
    struct Case {
        const char* name;
        Outcome outcome;
        QString refused;
    };
    const Case cases[] = {
        { "links", { Outcome::End::Failed, {}, Outcome::Reason::Links, { { 0, 2, 2 }, { 1, 1, 1 } } },
            file + QStringLiteral("：单元格Data!B2的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件") },
        { "links of another sheet", { Outcome::End::Failed, {}, Outcome::Reason::Links, { { 1, 1, 1 } } },
            file + QStringLiteral("：文件中的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件") },
        { "time", { Outcome::End::Failed, QStringLiteral("计算超过60秒仍未完成，已停止"), Outcome::Reason::TimeLimit },
            cells + QStringLiteral("；文件过大或过于复杂，无法计算（计算超过60秒仍未完成，已停止）") },
        { "memory", { Outcome::End::Failed, QStringLiteral("内存"), Outcome::Reason::Memory },
            cells + QStringLiteral("；文件过大或过于复杂，无法计算（内存）") },
        { "no sandbox", { Outcome::End::Failed, QStringLiteral("请安装软件包 bubblewrap"), Outcome::Reason::NoSandbox },
            cells + QStringLiteral("。请安装软件包 bubblewrap") },
        // Functions that fetch from the network or run programs, counted in full where the sandbox
        // named a few.
        { "reaching functions",
            { Outcome::End::Failed, {}, Outcome::Reason::ReachingFunctions, { { 0, 2, 2 } }, { { 0, 14 } } },
            file
                + QStringLiteral("：单元格Data!B2等14个单元格的公式用到了从网络读取数据或运行其他程序的函数"
                                 "（IMAGE、STOCKHISTORY、RTD、CALL、REGISTER.ID），为安全起见不计算这个文件") },
        // What LibreOffice could not open, a result judged hostile, a lost end: said, never sent
        // to be calculated elsewhere.
        { "cannot open",
            { Outcome::End::Failed, QStringLiteral("LibreOffice 无法打开这个文件"), Outcome::Reason::CannotOpen },
            cells + QStringLiteral("，程序没有计算这个文件（LibreOffice 无法打开这个文件）") },
        { "unsafe result",
            { Outcome::End::Failed, QStringLiteral("LibreOffice 留下的计算结果不是一个普通文件，为安全起见没有读取"),
                Outcome::Reason::UnsafeResult },
            cells
                + QStringLiteral("，程序没有计算这个文件（LibreOffice 留下的计算结果不是一个普通文件，"
                                 "为安全起见没有读取）") },
        { "lost end",
            { Outcome::End::Failed, QStringLiteral("LibreOffice 的计算没有正常结束"), Outcome::Reason::NotCalculated },
            cells + QStringLiteral("，程序没有计算这个文件（LibreOffice 的计算没有正常结束）") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CalculationScript calculation;
        calculation.answer
            = [&c](const testsupport::CalculationScript::Request&, const std::atomic_bool&) { return c.outcome; };
        QString refused;
        try {
            ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
            imports::openCalculatedWorkbook(progress, file, QStringLiteral("Data"));
        } catch (const office::WorkbookError& error) {
            refused = error.message();
        }
        EXPECT_EQ(refused, c.refused);
    }
}

// A copy whose sheets LibreOffice named otherwise ("sheet1 -1" for the file's "sheet1", where its
// own first sheet is "Sheet1") is read by the names the file gave them.
TEST_F(CalculatedWorkbookTest, SheetsLibreOfficeRenamedAreReadByTheFilesNames)
{
    testsupport::ProgressScript progressScript;
    const QString file = path(QStringLiteral("orders.xlsx"));
    officetest::Parts parts = officetest::minimalXlsx(orderRow(2, "<c r=\"E2\"><f>C2*D2</f></c>"));
    for (auto& [part, data] : parts) {
        if (part == QLatin1String("xl/workbook.xml"))
            data.replace("name=\"Data\"", "name=\"sheet1\"");
    }
    officetest::writeZip(file, parts);
    testsupport::CalculationScript calculation;
    calculation.answer = [](const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
        officetest::Parts copy = officetest::minimalXlsx(orderRow(2, "<c r=\"E2\"><f>C2*D2</f><v>25</v></c>"));
        for (auto& [part, data] : copy) {
            if (part == QLatin1String("xl/workbook.xml"))
                data.replace("name=\"Data\"", "name=\"sheet1 -1\"");
        }
        officetest::writeZip(QDir(request.outFolder).filePath(office::CalculatedWorkbookFile), copy);
        return office::CalculationOutcome { office::CalculationOutcome::End::Saved, {} };
    };
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    const auto opened = imports::openCalculatedWorkbook(progress, file, QStringLiteral("sheet1"));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ((*opened)->sheetNames(), QStringList { QStringLiteral("sheet1") });
    ASSERT_NE((*opened)->sheet(QStringLiteral("sheet1")), nullptr);
    EXPECT_EQ((*opened)->sheet(QStringLiteral("sheet1"))->name(), QStringLiteral("sheet1"));
    EXPECT_EQ((*opened)->sheet(QStringLiteral("sheet1"))->cellText(2, 5), QStringLiteral("25"));
}

// LibreOffice is handed the file the reader read, through the one descriptor the import opened:
// another save put at the name meanwhile reaches neither. A sheet name longer than an .xlsx holds
// keeps the program's reading from being written as the copy, so the file itself is handed.
TEST_F(CalculatedWorkbookTest, TheCalculationIsHandedTheFileTheReaderReadNotWhatStandsAtItsNameNow)
{
    testsupport::ProgressScript progressScript;
    const QString sheet = QString(40, u'表');
    const QString file = path(QStringLiteral("orders.xlsx"));
    const auto write = [&](const QString& to, const QByteArray& price) {
        officetest::Parts parts = officetest::minimalXlsx("<row r=\"2\"><c r=\"C2\"><v>" + price
            + "</v></c><c r=\"D2\"><v>2</v></c><c r=\"E2\"><f>C2*D2</f></c></row>");
        for (auto& [part, data] : parts) {
            if (part == QLatin1String("xl/workbook.xml"))
                data.replace("name=\"Data\"", "name=\"" + sheet.toUtf8() + "\"");
        }
        officetest::writeZip(to, parts);
    };
    write(file, "12.5");
    const QByteArray first = officetest::readBytes(file);
    const auto opened = std::make_shared<const office::WorkbookFile>(file);
    write(path(QStringLiteral("second.xlsx")), "99");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("second.xlsx")), file));

    testsupport::CalculationScript calculation;
    QByteArray handed;
    calculation.answer = [&](const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
        handed = officetest::readBytes(request.handedIn);
        officetest::Parts copy = officetest::minimalXlsx("<row r=\"2\"><c r=\"E2\"><f>C2*D2</f><v>25</v></c></row>");
        for (auto& [part, data] : copy) {
            if (part == QLatin1String("xl/workbook.xml"))
                data.replace("name=\"Data\"", "name=\"" + sheet.toUtf8() + "\"");
        }
        officetest::writeZip(QDir(request.outFolder).filePath(office::CalculatedWorkbookFile), copy);
        return office::CalculationOutcome { office::CalculationOutcome::End::Saved, {} };
    };
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    const auto read = imports::openCalculatedWorkbook(progress, opened, sheet, nullptr);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(calculation.requests.size(), 1u);
    EXPECT_NE(calculation.requests.front().workbook, file);
    EXPECT_TRUE(handed == first) << "LibreOffice was handed " << handed.size() << " bytes, not the " << first.size()
                                 << " of the file as read";
    EXPECT_EQ((*read)->sheet(sheet)->cellText(2, 3), QStringLiteral("12.5"));
    EXPECT_EQ((*read)->sheet(sheet)->cellText(2, 5), QStringLiteral("25"));
}

// A workbook of orders in plain values beside a sheet of notes whose formula has no result, as
// python3-openpyxl writes it; `ordersFormula` puts a formula without a result in the orders too.
QString writeOrdersAndNotes(const QString& file, bool ordersFormula)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import sys, openpyxl\n"
                "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '订单'\n"
                "ws.append(['S1', 12.5, 2, 25]); ws.append(['S2', 0.1, 3, '=B2*C2' if sys.argv[2] == '1' else 0.3])\n"
                "wb.create_sheet('notes')['A1'] = '=1+1'\n"
                "wb.save(sys.argv[1])\n"),
            file, ordersFormula ? QStringLiteral("1") : QStringLiteral("0") });
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
    return file;
}

// Only the sheet being read decides whether the workbook goes to LibreOffice, and a refusal names
// only its cells; another sheet named later is refused until the file is opened again for it.
TEST_F(CalculatedWorkbookTest, OnlyTheSheetBeingReadDecides)
{
    testsupport::ProgressScript progressScript;
    const QString plain = writeOrdersAndNotes(path(QStringLiteral("plain.xlsx")), false);
    {
        testsupport::CalculationScript calculation;
        ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
        auto opened = imports::openCalculatedWorkbook(progress, plain, QStringLiteral("订单"));
        ASSERT_TRUE(opened.has_value());
        EXPECT_TRUE(calculation.requests.empty());
        imports::ColumnImport import({ {}, {} });
        import.adopt(plain, std::move(*opened));
        EXPECT_EQ(import.usedRowCount(QStringLiteral("订单")), 2);
        try {
            import.usedRowCount(QStringLiteral("notes"));
            ADD_FAILURE() << "the notes were read without their results";
        } catch (const imports::ImportError& error) {
            EXPECT_EQ(error.description(),
                QStringLiteral("单元格notes!A1是公式，文件中没有计算结果；打开文件时读取的不是工作表“notes”，"
                               "请重新点击“打开Excel文件”"));
        }
    }

    const QString withFormula = writeOrdersAndNotes(path(QStringLiteral("formula.xlsx")), true);
    testsupport::CalculationScript calculation;
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    try {
        imports::openCalculatedWorkbook(progress, withFormula, QStringLiteral("订单"));
        ADD_FAILURE() << "opened without its results";
    } catch (const office::WorkbookError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("%1：单元格订单!D2是公式，文件中没有计算结果，程序没有计算这个文件（scripted failure）")
                .arg(withFormula));
    }
    EXPECT_EQ(calculation.requests.size(), 1u);
}

// Order sheets as other programs write them, read as LibreOffice shows them: the oracle is
// LibreOffice's own csv export of the same file, with recalculation on load, in a profile of the
// test's own (LibreOffice calculates .xls and XML workbooks on loading them, as the spreadsheet
// program does). python3-openpyxl stores no results; python3-xlsxwriter stores 0 and asks to be
// calculated on opening; Spreadsheet::WriteExcel stores 0 and asks the same of each formula;
// python3-xlwt stores an empty result; XML workbooks that scripts write leave <Data> out or put a
// 0 in it; LibreOffice stores its results.
enum class Writer { Python, Perl, AsText, LibreOffice };

struct FormulaWriter {
    const char* name;
    Writer writer;
    // The script that writes sys.argv[1] or $ARGV[0]; the file's text; for LibreOffice, the
    // Python script whose workbook LibreOffice saves again.
    const char* source;
    const char* fileName;
    qsizetype uncalculated; // formula cells of 订单 read as having no result
};

void PrintTo(const FormulaWriter& writer, std::ostream* out) { *out << writer.name; }

// An order sheet: amounts as products, a text put together, a sum, a text result of 27 KB and an
// empty text result.
const char* const OpenpyxlScript = R"py(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "订单"
ws.append(["订单号", "名称", "单价", "数量", "金额", "说明"])
ws.append(["S1", "螺丝", 12.5, 2, "=C2*D2", "=A2&\"-\"&B2"])
ws.append(["S2", "垫片", 0.1, 3, "=C3*D3", "=REPT(\"长\",9000)"])
ws.append(["合计", None, None, "=SUM(D2:D3)", "=SUM(E2:E3)", "=IF(D3>5,\"多\",\"\")"])
wb.save(sys.argv[1])
)py";

const char* const XlsxwriterScript = R"py(
import sys, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1]); ws = wb.add_worksheet("订单")
ws.write_row(0, 0, ["订单号", "名称", "单价", "数量", "金额", "说明"])
ws.write_row(1, 0, ["S1", "螺丝", 12.5, 2]); ws.write_formula(1, 4, "=C2*D2"); ws.write_formula(1, 5, "=A2&\"-\"&B2")
ws.write_row(2, 0, ["S2", "垫片", 0.1, 3]); ws.write_formula(2, 4, "=C3*D3"); ws.write_formula(2, 5, "=REPT(\"长\",9000)")
ws.write(3, 0, "合计"); ws.write_formula(3, 3, "=SUM(D2:D3)"); ws.write_formula(3, 4, "=SUM(E2:E3)")
ws.write_formula(3, 5, "=IF(D3>5,\"多\",\"\")")
wb.close()
)py";

// A second sheet of notes with a formula of its own: the order sheet alone is counted.
const char* const XlwtScript = R"py(
import sys, xlwt
wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("订单")
for c, h in enumerate(["订单号", "名称", "单价", "数量", "金额", "说明"]): ws.write(0, c, h)
for c, v in enumerate(["S1", "螺丝", 12.5, 2, xlwt.Formula("C2*D2"), xlwt.Formula('A2&"-"&B2')]): ws.write(1, c, v)
for c, v in enumerate(["S2", "垫片", 0.1, 3, xlwt.Formula("C3*D3"), xlwt.Formula('REPT("长",9000)')]): ws.write(2, c, v)
ws.write(3, 0, "合计"); ws.write(3, 3, xlwt.Formula("SUM(D2:D3)")); ws.write(3, 4, xlwt.Formula("SUM(E2:E3)"))
ws.write(3, 5, xlwt.Formula('IF(D3>5,"多","")'))
wb.add_sheet("notes").write(0, 0, xlwt.Formula("1+1"))
wb.save(sys.argv[1])
)py";

const char* const WriteExcelScript = R"pl(
use strict; use warnings; use utf8; use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]); my $ws = $wb->add_worksheet("订单");
$ws->write_row(0, 0, ["订单号", "名称", "单价", "数量", "金额", "说明"]);
$ws->write_row(1, 0, ["S1", "螺丝", 12.5, 2]); $ws->write_formula(1, 4, "=C2*D2"); $ws->write_formula(1, 5, '=A2&"-"&B2');
$ws->write_row(2, 0, ["S2", "垫片", 0.1, 3]); $ws->write_formula(2, 4, "=C3*D3"); $ws->write_formula(2, 5, '=REPT("长",9000)');
$ws->write(3, 0, "合计"); $ws->write_formula(3, 3, "=SUM(D2:D3)"); $ws->write_formula(3, 4, "=SUM(E2:E3)");
$ws->write_formula(3, 5, '=IF(D3>5,"多","")');
$wb->add_worksheet("notes")->write_formula(0, 0, "=1+1");
$wb->close() or die;
)pl";

// As the spreadsheet program writes the form (R1C1 formulas, every namespace declared), but with
// results as scripts leave them: none, a 0, and one stored sum (D4) that counts as a result.
const char* const SpreadsheetXml = R"xml(<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <Worksheet ss:Name="订单">
  <Table ss:ExpandedColumnCount="6" ss:ExpandedRowCount="4" x:FullColumns="1" x:FullRows="1">
   <Row>
    <Cell><Data ss:Type="String">订单号</Data></Cell><Cell><Data ss:Type="String">名称</Data></Cell>
    <Cell><Data ss:Type="String">单价</Data></Cell><Cell><Data ss:Type="String">数量</Data></Cell>
    <Cell><Data ss:Type="String">金额</Data></Cell><Cell><Data ss:Type="String">说明</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">S1</Data></Cell><Cell><Data ss:Type="String">螺丝</Data></Cell>
    <Cell><Data ss:Type="Number">12.5</Data></Cell><Cell><Data ss:Type="Number">2</Data></Cell>
    <Cell ss:Formula="=RC[-2]*RC[-1]"/><Cell ss:Formula="=RC[-5]&amp;&quot;-&quot;&amp;RC[-4]"/>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">S2</Data></Cell><Cell><Data ss:Type="String">垫片</Data></Cell>
    <Cell><Data ss:Type="Number">0.1</Data></Cell><Cell><Data ss:Type="Number">3</Data></Cell>
    <Cell ss:Formula="=RC[-2]*RC[-1]"><Data ss:Type="Number">0</Data></Cell>
    <Cell ss:Formula="=REPT(&quot;长&quot;,9000)"><Data ss:Type="String"></Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">合计</Data></Cell>
    <Cell ss:Index="4" ss:Formula="=SUM(R[-2]C:R[-1]C)"><Data ss:Type="Number">5</Data></Cell>
    <Cell ss:Formula="=SUM(R[-2]C:R[-1]C)"/><Cell ss:Formula="=IF(R[-1]C[-2]&gt;5,&quot;多&quot;,&quot;&quot;)"/>
   </Row>
  </Table>
 </Worksheet>
 <Worksheet ss:Name="notes">
  <Table><Row><Cell ss:Formula="=1+1"/></Row></Table>
 </Worksheet>
</Workbook>
)xml";

// A workbook that LibreOffice really calculates, in a profile of the test's own.
class LibreOfficeCalculationTest : public testsupport::WithLibreOffice<CalculatedWorkbookTest> {
protected:
    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    static bool runPython(const QString& script, const QStringList& arguments)
    {
        return run(QStringLiteral("/usr/bin/python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    }

    // Runs soffice on `input` in `profile` (a warm copy when it holds none yet) with the given
    // arguments.
    static bool soffice(const QString& profile, const QStringList& arguments)
    {
        const testsupport::OfficeRun run = testsupport::runLibreOffice(profile, arguments, 240000);
        if (!run.finished || run.exitCode != 0) {
            ADD_FAILURE() << "soffice failed: " << run.output.toStdString();
            return false;
        }
        return true;
    }

    // LibreOffice's reading of `file`: a profile that recalculates every workbook it loads, and its
    // csv export, read by Python's csv module.
    QList<QStringList> oracleRows(const QString& file)
    {
        // The suite's warm profile, with the recalculation added to its settings.
        const QString profile = path(QStringLiteral("oracle-profile"));
        const QString settings = profile + QStringLiteral("/user/registrymodifications.xcu");
        testsupport::copyWarmOfficeProfile(profile);
        QByteArray xcu = officetest::readBytes(settings);
        if (!xcu.contains("</oor:items>"))
            xcu = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                  R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" )"
                  R"(xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
                  R"(</oor:items>)";
        xcu.replace("</oor:items>",
            R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load">)"
            R"(<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item></oor:items>)");
        QDir().mkpath(profile + QStringLiteral("/user"));
        officetest::writeBytes(settings, xcu);
        const QString out = path(QStringLiteral("oracle"));
        if (!soffice(profile,
                { QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                    QStringLiteral("--outdir"), out, file }))
            return {};
        return officetest::csvRowsByPython(QDir(out).entryInfoList(QDir::Files).value(0).filePath());
    }
};

class FormulasCalculatedByLibreOfficeTest : public LibreOfficeCalculationTest,
                                            public ::testing::WithParamInterface<FormulaWriter> { };

TEST_P(FormulasCalculatedByLibreOfficeTest, ReadsTheValuesLibreOfficeShows)
{
    const FormulaWriter& writer = GetParam();
    const QString file = path(QString::fromUtf8(writer.fileName));
    const QString source = QString::fromUtf8(writer.source);
    switch (writer.writer) {
    case Writer::Python:
        ASSERT_TRUE(runPython(source, { file }));
        break;
    case Writer::Perl:
        ASSERT_TRUE(run(QStringLiteral("/usr/bin/perl"), { QStringLiteral("-e"), source, file }));
        break;
    case Writer::AsText:
        officetest::writeBytes(file, source.toUtf8());
        break;
    case Writer::LibreOffice: {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("written")));
        const QString written = path(QStringLiteral("written/") + QString::fromUtf8(writer.fileName));
        ASSERT_TRUE(runPython(source, { written }));
        ASSERT_TRUE(soffice(path(QStringLiteral("writer-profile")),
            { QStringLiteral("--convert-to"), QFileInfo(file).suffix(), QStringLiteral("--outdir"), m_dir.path(),
                written }));
        break;
    }
    }
    const UncalculatedFormulas asWritten = office::Workbook::open(file)->uncalculatedFormulas(QStringLiteral("订单"));
    EXPECT_EQ(asWritten.count, writer.uncalculated);

    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const office::Sheet& sheet = *std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("订单"));

    const QList<QStringList> expected = oracleRows(file);
    ASSERT_EQ(expected.size(), 4);
    // The amounts, as a check on the oracle itself.
    EXPECT_EQ(expected[1].value(4), QStringLiteral("25"));
    EXPECT_EQ(expected[3].value(4), QStringLiteral("25.3"));
    EXPECT_EQ(expected[2].value(5), QString(9000, QChar(0x957F)));
    QStringList differences;
    for (int row = 1; row <= int(expected.size()); ++row) {
        for (int column = 1; column <= int(expected[row - 1].size()); ++column) {
            const QString want = expected[row - 1].value(column - 1);
            const QString got = sheet.cellText(row, column);
            if (got != want)
                differences << QStringLiteral("%1%2: \"%3\" instead of \"%4\"")
                                   .arg(office::columnLetters(column))
                                   .arg(row)
                                   .arg(got.left(40), want.left(40));
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Writers, FormulasCalculatedByLibreOfficeTest,
    ::testing::Values(FormulaWriter { "Openpyxl", Writer::Python, OpenpyxlScript, "订单.xlsx", 7 },
        FormulaWriter { "Xlsxwriter", Writer::Python, XlsxwriterScript, "订单.xlsx", 7 },
        FormulaWriter { "LibreOffice", Writer::LibreOffice, OpenpyxlScript, "订单.xlsx", 0 },
        FormulaWriter { "Xlwt", Writer::Python, XlwtScript, "订单.xls", 7 },
        FormulaWriter { "WriteExcel", Writer::Perl, WriteExcelScript, "订单.xls", 7 },
        FormulaWriter { "SpreadsheetXml", Writer::AsText, SpreadsheetXml, "订单.xls", 6 }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// An order sheet that looks its prices up with XLOOKUP, which this LibreOffice lacks ("#NAME?"),
// as python3-xlsxwriter writes it: with the results the script gave, or with its placeholder 0.
const char* const XlookupScript = R"py(
import sys, xlsxwriter
results = sys.argv[2] == "results"
wb = xlsxwriter.Workbook(sys.argv[1]); ws = wb.add_worksheet("订单")
ws.write_row(0, 0, ["订单号", "名称", "数量", "单价", "金额"])
prices = {"螺丝": 12, "垫片": 8, "螺母": 7}
for row, (name, quantity) in enumerate([("螺丝", 2), ("垫片", 1), ("螺母", 3)], start=1):
    ws.write_row(row, 0, ["S%d" % row, name, quantity])
    ws.write_formula(row, 3, "=_xlfn.XLOOKUP(B%d,价目!A:A,价目!B:B)" % (row + 1), None,
                     *([prices[name]] if results else []))
    ws.write_formula(row, 4, "=C%d*D%d" % (row + 1, row + 1), None, *([prices[name] * quantity] if results else []))
ws.write(4, 0, "合计"); ws.write_formula(4, 2, "=SUM(C2:C4)")
prices_sheet = wb.add_worksheet("价目")
for row, (name, price) in enumerate(prices.items()):
    prices_sheet.write_row(row, 0, [name, price])
wb.close()
)py";

// The file's own results stand where LibreOffice cannot compute a function; where the file holds
// only placeholders there, the workbook is refused naming those cells, and nothing else.
TEST_F(LibreOfficeCalculationTest, StoredResultsStandWhereLibreOfficeLacksTheFunction)
{
    const QString file = path(QStringLiteral("价格.xlsx"));
    ASSERT_TRUE(runPython(QString::fromUtf8(XlookupScript), { file, QStringLiteral("results") }));
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const office::Sheet& sheet = *std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("订单"));
    officetest::expectCells(sheet,
        {
            { 2, 4, "12", office::CellKind::Number },
            { 3, 4, "8", office::CellKind::Number },
            { 4, 4, "7", office::CellKind::Number },
            // A product of the looked-up price is "#NAME?" too in LibreOffice.
            { 2, 5, "24", office::CellKind::Number },
            { 3, 5, "8", office::CellKind::Number },
            { 4, 5, "21", office::CellKind::Number },
            // Calculated by LibreOffice.
            { 5, 3, "6", office::CellKind::Number },
        });

    const QString placeholders = path(QStringLiteral("占位.xlsx"));
    ASSERT_TRUE(runPython(QString::fromUtf8(XlookupScript), { placeholders, QStringLiteral("placeholders") }));
    const auto refused = importtest::openForImport(placeholders, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<QString>(refused));
    EXPECT_EQ(std::get<QString>(refused),
        QStringLiteral("%1：单元格订单!D2、订单!E2、订单!D3、订单!E3、订单!D4、订单!E4是公式，文件中没有计算结果，"
                       "无法用 LibreOffice 计算（LibreOffice 没有其中用到的函数，算出的是“#NAME?”）。"
                       "请在电子表格程序中打开并保存这个文件后再读取")
            .arg(placeholders));
}

// A workbook whose one sheet, named `sheetName`, holds `formulas` without results in A1, A2, …
void writeFormulas(const QString& file, const QString& sheetName, const QList<QByteArray>& formulas)
{
    QByteArray rows;
    for (int row = 1; row <= int(formulas.size()); ++row) {
        QByteArray formula = formulas[row - 1];
        formula.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;");
        rows += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) + "\"><f>" + formula
            + "</f></c></row>";
    }
    QByteArray name = sheetName.toUtf8();
    name.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;");
    officetest::Parts parts = officetest::minimalXlsx(rows);
    for (auto& [part, data] : parts) {
        if (part == QLatin1String("xl/workbook.xml"))
            data.replace("name=\"Data\"", "name=\"" + name + "\"");
    }
    officetest::writeZip(file, parts);
}

// Text, date and currency functions give what the shop's Chinese spreadsheet gives, whatever the
// language of the machine the program runs on.
TEST_F(LibreOfficeCalculationTest, CalculatesAsAChineseSpreadsheetDoes)
{
    struct Row {
        const char* formula;
        const char* shown;
        office::CellKind kind;
    };
    const Row rows[] = {
        { R"(DATEVALUE("2024/1/2"))", "45293", office::CellKind::Number },
        { R"(VALUE("2024年1月2日"))", "45293", office::CellKind::Number },
        { R"(TEXT(DATE(2024,1,2),"mmmm"))", "一月", office::CellKind::Text },
        { R"(TEXT(DATE(2024,1,2),"aaaa"))", "星期二", office::CellKind::Text },
        { R"(DOLLAR(12.5))", "￥12.50", office::CellKind::Text },
        { R"(TEXT(0.5,"hh:mm AM/PM"))", "12:00 下午", office::CellKind::Text },
    };
    QList<QByteArray> formulas;
    for (const Row& row : rows)
        formulas << row.formula;
    const QString file = path(QStringLiteral("日期.xlsx"));
    writeFormulas(file, QStringLiteral("Data"), formulas);

    const QByteArray lang = qgetenv("LANG");
    const QByteArray all = qgetenv("LC_ALL");
    qputenv("LANG", "en_US.UTF-8");
    qunsetenv("LC_ALL");
    const auto opened = importtest::openForImport(file, QStringLiteral("Data"));
    qputenv("LANG", lang);
    if (!all.isEmpty())
        qputenv("LC_ALL", all);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const office::Sheet& sheet = *std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("Data"));
    for (int row = 1; row <= int(std::size(rows)); ++row) {
        SCOPED_TRACE(rows[row - 1].formula);
        EXPECT_EQ(sheet.cellText(row, 1), QString::fromUtf8(rows[row - 1].shown));
        EXPECT_EQ(sheet.cellKind(row, 1), rows[row - 1].kind);
    }
}

struct SheetName {
    const char* test;
    const char* sheet;
    const char* fileName = "orders.xlsx";
};

void PrintTo(const SheetName& name, std::ostream* out) { *out << name.test; }

class SheetNamesLibreOfficeTest : public LibreOfficeCalculationTest,
                                  public ::testing::WithParamInterface<SheetName> { };

// Whatever LibreOffice names a new workbook's first sheet, each sheet comes back by the name the
// file gave it, and the file's own name plays no part.
TEST_P(SheetNamesLibreOfficeTest, ComeBackAsTheFileNamedThem)
{
    const QString sheetName = QString::fromUtf8(GetParam().sheet);
    const QString file = path(QString::fromUtf8(GetParam().fileName));
    writeFormulas(file, sheetName, { "2*3" });
    const auto opened = importtest::openForImport(file, sheetName);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const office::Workbook& workbook = *std::get<std::unique_ptr<office::Workbook>>(opened);
    EXPECT_EQ(workbook.sheetNames(), QStringList { sheetName });
    ASSERT_NE(workbook.sheet(sheetName), nullptr);
    EXPECT_EQ(workbook.sheet(sheetName)->name(), sheetName);
    EXPECT_EQ(workbook.sheet(sheetName)->cellText(1, 1), QStringLiteral("6"));
}

INSTANTIATE_TEST_SUITE_P(Names, SheetNamesLibreOfficeTest,
    ::testing::Values(SheetName { "LowerCase", "sheet1" }, SheetName { "UpperCase", "SHEET1" },
        SheetName { "English", "Sheet1" }, SheetName { "Chinese", "工作表1" }, SheetName { "Second", "Sheet2" },
        SheetName { "SpaceAndQuote", "Jan's orders" }, SheetName { "Orders", "订单" },
        SheetName { "FileNamedOnlyXlsx", "sheet1", ".xlsx" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.test); });

} // namespace
