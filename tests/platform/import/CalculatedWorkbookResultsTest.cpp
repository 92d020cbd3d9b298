// A workbook that needs calculating is read as the program reads the file, the calculation giving
// only the results of the formulas the file left without one: its sheets found by their places in
// LibreOffice's copy, the copy refused where it is not the file's, and links' stored results read
// as stored.
#include "platform/FolderFiles.h"
#include "platform/import/OpenedForImport.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/office/OfficeTestFiles.h"
#include "platform/office/TableNamedCopy.h"
#include "platform/office/XlsTestFiles.h"
#include "support/CalculationScript.h"
#include "support/LibreOfficeFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>
#include <variant>

namespace {

using office::CellKind;
using Outcome = office::CalculationOutcome;

// An XML workbook of the 2003 kind with the given sheets: each a name and its <Row>s.
QByteArray spreadsheetXml(const QList<std::pair<QByteArray, QByteArray>>& sheets, const QByteArray& styles = {})
{
    QByteArray xml = R"(<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
)";
    if (!styles.isEmpty())
        xml += " <Styles>" + styles + "</Styles>\n";
    for (const auto& [name, rows] : sheets)
        xml += " <Worksheet ss:Name=\"" + name + "\"><Table>" + rows + "</Table></Worksheet>\n";
    return xml + "</Workbook>\n";
}

// An .xlsx of the given sheets, each a name and its sheetData, as LibreOffice's copy stands in.
officetest::Parts xlsxOfSheets(const QList<std::pair<QByteArray, QByteArray>>& sheets)
{
    officetest::Parts parts = officetest::minimalXlsx(sheets.value(0).second);
    QByteArray list, relations;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rs" + n + "\"/>";
        relations += "<Relationship Id=\"rs" + n
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet"
            + n + ".xml\"/>";
    }
    QByteArray firstSheet;
    for (auto& [part, data] : parts) {
        if (part == QLatin1String("xl/workbook.xml"))
            data.replace(R"(<sheet name="Data" sheetId="1" r:id="rId1"/>)", list);
        if (part == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace("</Relationships>", relations + "</Relationships>");
        if (part == QLatin1String("xl/worksheets/sheet1.xml"))
            firstSheet = data;
    }
    for (qsizetype i = 1; i < sheets.size(); ++i) {
        QByteArray sheet = firstSheet;
        sheet.replace(
            "<sheetData>" + sheets[0].second + "</sheetData>", "<sheetData>" + sheets[i].second + "</sheetData>");
        parts.emplace_back(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheet);
    }
    return parts;
}

// A sheet of the copy holding `text` in A1 and `more` after it.
QByteArray copySheet(const QByteArray& text, const QByteArray& more = {})
{
    return R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + text + "</t></is></c></row>" + more;
}

// An .xlsx whose sheet Data holds the table 订单 (A1:B4: 商品 and 金额, two rows and a totals row
// whose label is in A4), with `cells` after the table's rows: the totals' formula in B4 among them.
// `partColumn`: the name the table part gives the amount's column, whose header cell says 金额;
// `sharedHeader`: that header cell a shared text.
officetest::Parts tableWorkbook(
    const QByteArray& cells, const QByteArray& partColumn = "金额", bool sharedHeader = false)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    officetest::Parts parts = officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>商品</t></is></c>)"
            + QByteArray(sharedHeader ? R"(<c r="B1" t="s"><v>1</v></c>)"
                                      : R"(<c r="B1" t="inlineStr"><is><t>金额</t></is></c>)")
            + R"(</row><row r="2"><c r="A2" t="inlineStr"><is><t>螺丝</t></is></c><c r="B2"><v>12.5</v></c></row>)"
              R"(<row r="3"><c r="A3" t="inlineStr"><is><t>垫片</t></is></c><c r="B3"><v>0.3</v></c></row>)"
            + cells,
        {}, sharedHeader ? QByteArray("<si><t>商品</t></si><si><r><t>金</t></r><r><t>额</t></r></si>") : QByteArray());
    for (auto& [name, data] : parts) {
        if (name == QLatin1String("[Content_Types].xml"))
            data.replace("</Types>",
                R"(<Override PartName="/xl/tables/table1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml"/></Types>)");
        if (name == QLatin1String("xl/worksheets/sheet1.xml"))
            data.replace("</sheetData>",
                "</sheetData><tableParts count=\"1\"><tablePart xmlns:r=\"" + rel + "\" r:id=\"rT1\"/></tableParts>");
    }
    parts.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rT1" Type=")"
            + rel + R"(/table" Target="../tables/table1.xml"/></Relationships>)");
    parts.emplace_back("xl/tables/table1.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
        R"( id="1" name="订单" displayName="订单" ref="A1:B4" totalsRowCount="1"><autoFilter ref="A1:B3"/>)"
        R"(<tableColumns count="2"><tableColumn id="1" name="商品" totalsRowLabel="合计"/>)"
        R"(<tableColumn id="2" name=")"
            + partColumn
            + R"(" totalsRowFunction="sum"/></tableColumns>)"
              R"(<tableStyleInfo name="TableStyleMedium2" showRowStripes="1"/></table>)");
    return parts;
}

// The totals row: its label, and `formula` without a result in B4.
QByteArray totalsRow(const QByteArray& formula)
{
    return R"(<row r="4"><c r="A4" t="inlineStr"><is><t>合计</t></is></c><c r="B4"><f>)" + formula + "</f></c></row>";
}

// The order sheet: a date, a quantity after it, an amount, a truth value, a text with a
// superscript run, a date of January 1900, and below them a date without a style of its own and
// the amount's total (`total`, the cell C2).
QByteArray orderRows(const QByteArray& total)
{
    return R"(<Row><Cell ss:StyleID="date"><Data ss:Type="DateTime">2024-05-04T10:30:00.000</Data></Cell>)"
           R"(<Cell><Data ss:Type="Number">12</Data></Cell><Cell><Data ss:Type="Number">128.5</Data></Cell>)"
           R"(<Cell><Data ss:Type="Boolean">1</Data></Cell>)"
           R"(<Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40">面积 m<Sup>2</Sup></ss:Data></Cell>)"
           R"(<Cell ss:StyleID="day"><Data ss:Type="DateTime">1900-01-15T00:00:00.000</Data></Cell></Row>)"
           R"(<Row><Cell><Data ss:Type="DateTime">2024-05-06T10:30:00.000</Data></Cell><Cell/>)"
        + total + "</Row>";
}

const QByteArray OrderStyles = R"(<Style ss:ID="date"><NumberFormat ss:Format="yyyy\-mm\-dd\ hh:mm"/></Style>)"
                               R"(<Style ss:ID="day"><NumberFormat ss:Format="Short Date"/></Style>)";
const QByteArray TotalFormula = R"x(<Cell ss:Formula="=SUM(R[-1]C)"/>)x";
const QByteArray TotalValue = R"(<Cell><Data ss:Type="Number">128.5</Data></Cell>)";

// An order as web back-ends and XSLT reports write it in an XML workbook: a truth value, a text with
// a superscript and a bold run, an error value, a date of January 1900, and below them formulas
// without results in column D reading those cells (`formulas`: the <Row>s from row 5 on).
QByteArray paidOrderRows(const QByteArray& formulas)
{
    return R"(<Row><Cell><Data ss:Type="String">单号</Data></Cell><Cell><Data ss:Type="String">日期</Data></Cell>)"
           R"(<Cell><Data ss:Type="String">数量</Data></Cell><Cell><Data ss:Type="String">已付</Data></Cell>)"
           R"(<Cell><Data ss:Type="String">单价</Data></Cell><Cell><Data ss:Type="String">备注</Data></Cell></Row>)"
        + officetest::spreadsheetMlOrderRows() + formulas;
}

struct ExcelResult {
    const char* formula; // in D of its row, R1C1 as the file writes it
    const char* excel; // what the spreadsheet program shows
    CellKind kind;
    bool day = false; // whether its cell is of the style "day"; else General
};

// The formulas of the order and what the spreadsheet program gives for them, rows 5 on. The first
// eight are the table of rows LibreOffice got wrong from its own reading of the file (its results
// in the comments); the dates follow the spreadsheet program's 1900 date system, whose day 1 is
// 1900-01-01 and which counts a 29 February 1900.
const ExcelResult PaidOrderResults[] = {
    { R"(=IF(R2C4,&quot;已付&quot;,&quot;未付&quot;))", "已付", CellKind::Text }, // 未付
    { "=IF(R2C4,R2C5*R2C3,0)", "1542", CellKind::Number }, // 0
    { "=R2C4", "TRUE", CellKind::Boolean }, // 0
    { "=COUNTIF(R2C4:R3C4,TRUE)", "1", CellKind::Number }, // 0
    { "=COUNTA(R2C1:R2C6)", "6", CellKind::Number }, // 5
    { "=R2C6", "面积 m2 加急", CellKind::Text }, // 面积 m 加急
    { R"(=IF(ISNA(R3C6),&quot;缺&quot;,R3C6))", "缺", CellKind::Text }, // 0
    { "=AND(R2C,R3C)", "FALSE", CellKind::Boolean }, // #VALUE!
    // The cells are General: the spreadsheet program shows a General cell of a file it opens as its number.
    { "=DATE(1900,1,15)", "15", CellKind::Number }, // 1900-01-16
    { "=DATE(1900,2,28)", "59", CellKind::Number }, // 1900-02-29
    { "=DAY(R3C2)", "5", CellKind::Number }, // 4
    // A day's number in a cell shown as a day: LibreOffice's 6, its own 1900-01-05.
    { "=R3C2*1", "1900-01-05", CellKind::Date, true }, // 1900-01-06
};

QByteArray paidOrderFormulas()
{
    QByteArray rows;
    for (const ExcelResult& result : PaidOrderResults)
        rows += R"(<Row><Cell ss:Index="4")" + QByteArray(result.day ? R"( ss:StyleID="day")" : "") + R"( ss:Formula=")"
            + QByteArray(result.formula) + R"("/></Row>)";
    return "<Row ss:Index=\"5\">" + rows.mid(5);
}

const QByteArray DayStyle = R"(<Style ss:ID="day"><NumberFormat ss:Format="Short Date"/></Style>)";

// Every cell of `read` as `expected` shows it, over both sheets' ranges.
void expectSameCells(const office::Sheet& read, const office::Sheet& expected)
{
    const office::CellRange a = read.usedRange(), b = expected.usedRange();
    QStringList differences;
    for (int row = 1; row <= std::max(a.lastRow, b.lastRow); ++row) {
        for (int column = 1; column <= std::max(a.lastColumn, b.lastColumn); ++column) {
            if (read.cellText(row, column) != expected.cellText(row, column)
                || read.cellKind(row, column) != expected.cellKind(row, column))
                differences << QStringLiteral("%1%2: \"%3\" instead of \"%4\"")
                                   .arg(office::columnLetters(column))
                                   .arg(row)
                                   .arg(read.cellText(row, column), expected.cellText(row, column));
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
    EXPECT_EQ(read.usedRange().lastRow, expected.usedRange().lastRow);
    EXPECT_EQ(read.usedRange().lastColumn, expected.usedRange().lastColumn);
}

// The workbook `opened` holds where `refused` is null; else null, once it is known to be the
// refusal of `file` with `refused` after the file's name.
const office::Workbook* readOrRefused(
    const std::variant<std::unique_ptr<office::Workbook>, QString>& opened, const QString& file, const char* refused)
{
    const QString* refusal = std::get_if<QString>(&opened);
    if (refused) {
        EXPECT_EQ(refusal ? *refusal : QStringLiteral("(read)"), file + QString::fromUtf8(refused));
        return nullptr;
    }
    if (refusal) {
        ADD_FAILURE() << "refused: " << refusal->toStdString();
        return nullptr;
    }
    return std::get<std::unique_ptr<office::Workbook>>(opened).get();
}

class CalculatedWorkbookResultsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The order sheet with `total` in C2, as an XML workbook named `name`.
    QString writeOrders(const QByteArray& total, const QString& name) const
    {
        officetest::writeBytes(path(name), spreadsheetXml({ { "订单", orderRows(total) } }, OrderStyles));
        return path(name);
    }

    // A stand-in for LibreOffice that saves `copy` as its calculated copy.
    static void answerWith(testsupport::CalculationScript& calculation, const officetest::Parts& copy)
    {
        calculation.answer = [copy](const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
            officetest::writeZip(QDir(request.outFolder).filePath(office::CalculatedWorkbookFile), copy);
            return Outcome { Outcome::End::Saved, {} };
        };
    }

    QTemporaryDir m_dir;
};

// Whatever LibreOffice's copy holds in the cells the file holds, the workbook reads as the program
// reads the file with the total's value in place of its formula.
TEST_F(CalculatedWorkbookResultsTest, TheFileCellsAreReadAsTheProgramReadsThem)
{
    const QString file = writeOrders(TotalFormula, QStringLiteral("订单.xls"));
    const QString withValue = writeOrders(TotalValue, QStringLiteral("oracle.xls"));

    testsupport::CalculationScript calculation;
    // LibreOffice's reading gone wrong in every cell but the total, under a sheet name of its own.
    QByteArray wrong;
    for (const char* column : { "A", "B", "C", "D", "E", "F" })
        wrong += QByteArray("<c r=\"") + column + "1\"><v>1</v></c>";
    answerWith(calculation,
        xlsxOfSheets({ { "Sheet1",
            "<row r=\"1\">" + wrong + R"(</row><row r="2"><c r="A2"><v>45418.4375</v></c><c r="C2"><v>128.5</v></c>)"
                + R"(<c r="F2"><v>9</v></c></row>)" } }));
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    ASSERT_EQ(calculation.requests.size(), 1u);
    const auto& workbook = *std::get<std::unique_ptr<office::Workbook>>(opened);
    EXPECT_EQ(workbook.sheetNames(), QStringList { QStringLiteral("订单") });
    const auto expected = office::Workbook::open(withValue);
    expectSameCells(*workbook.sheet(QStringLiteral("订单")), *expected->sheet(QStringLiteral("订单")));
    EXPECT_EQ(workbook.sheet(QStringLiteral("订单"))->cellText(2, 3), QStringLiteral("128.5"));
    EXPECT_TRUE(workbook.uncalculatedFormulas(QStringLiteral("订单")).isEmpty());
}

// LibreOffice is handed the program's own reading of an XML workbook, as an .xlsx of its cells and
// its formulas in A1 form, never the file to read again; a date of LibreOffice's before 1 March
// 1900 reads as the day it meant.
TEST_F(CalculatedWorkbookResultsTest, LibreOfficeCalculatesTheProgramsReading)
{
    const QString file = path(QStringLiteral("订单.xml.xls"));
    officetest::writeBytes(file, spreadsheetXml({ { "订单", paidOrderRows(paidOrderFormulas()) } }, DayStyle));
    testsupport::CalculationScript calculation;
    QByteArray handedSheet;
    calculation.answer = [&handedSheet](
                             const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
        handedSheet = officetest::zipEntry(request.handedIn, QStringLiteral("xl/worksheets/sheet1.xml"));
        // LibreOffice's serials of 1900-01-15 and 1900-02-28, under a date format.
        QByteArray rows;
        for (int row = 5; row < 5 + int(std::size(PaidOrderResults)); ++row) {
            const QByteArray r = QByteArray::number(row);
            const QByteArray value = row == 13 ? "16" : row == 14 ? "60" : "0";
            rows += "<row r=\"" + r + "\"><c r=\"D" + r + "\"" + (row == 13 || row == 14 ? " s=\"1\"" : "") + "><v>"
                + value + "</v></c></row>";
        }
        officetest::writeZip(QDir(request.outFolder).filePath(office::CalculatedWorkbookFile),
            officetest::minimalXlsx(rows, R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)"));
        return Outcome { Outcome::End::Saved, {} };
    };
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    ASSERT_EQ(calculation.requests.size(), 1u);
    EXPECT_TRUE(calculation.requests.front().workbook.endsWith(QStringLiteral("/订单.xml.xlsx")))
        << calculation.requests.front().workbook.toStdString();
    for (const QByteArray& cell :
        { QByteArray(R"(<c r="D2" t="b"><v>1</v></c>)"), QByteArray(R"(<c r="F3" t="e"><v>#N/A</v></c>)"),
            QByteArray(R"(<c r="F2" t="inlineStr"><is><t>面积 m2 加急</t></is></c>)"),
            QByteArray(R"(<c r="D5"><f>IF($D$2,"已付","未付")</f></c>)"),
            QByteArray(R"(<c r="D12"><f>AND(D$2,D$3)</f></c>)") })
        EXPECT_TRUE(handedSheet.contains(cell)) << cell.toStdString();
    const office::Sheet& sheet = *std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("订单"));
    // D13 and D14 are General: the spreadsheet program shows a General cell of a file it opens as its number.
    officetest::expectCells(sheet, { { 13, 4, "15", CellKind::Number }, { 14, 4, "59", CellKind::Number } });
}

struct SheetsCase {
    const char* name;
    QList<QByteArray> fileSheets; // each holds a formula without a result in A1
    QList<QByteArray> copySheets; // A1 of each says which it is
    const char* sheetName; // the sheet read
    const char* read; // its A1 as read; null when refused
    const char* refused; // the refusal after the file's name
};

void PrintTo(const SheetsCase& c, std::ostream* out) { *out << c.name; }

class CalculatedSheetsTest : public CalculatedWorkbookResultsTest, public ::testing::WithParamInterface<SheetsCase> { };

// The copy's sheets answer to the file's by their places, and to its names where LibreOffice
// dropped one; the sheet read is the one a name finds in the file, without regard to case, as
// it is without a calculation. A copy that is not the file's is refused.
TEST_P(CalculatedSheetsTest, TheCopysSheetsAreFoundByTheFilesPlaces)
{
    const SheetsCase& c = GetParam();
    QList<std::pair<QByteArray, QByteArray>> sheets;
    for (const QByteArray& name : c.fileSheets)
        sheets.append({ name, R"(<Row><Cell ss:Formula="=1+1"/></Row>)" });
    const QString file = path(QStringLiteral("sheets.xls"));
    officetest::writeBytes(file, spreadsheetXml(sheets));
    QList<std::pair<QByteArray, QByteArray>> copy;
    for (const QByteArray& name : c.copySheets)
        copy.append({ name, copySheet("copy of " + name) });
    testsupport::CalculationScript calculation;
    answerWith(calculation, xlsxOfSheets(copy));

    const QString sheetName = QString::fromUtf8(c.sheetName);
    const auto opened = importtest::openForImport(file, sheetName);
    const office::Workbook* read = readOrRefused(opened, file, c.read ? nullptr : c.refused);
    if (!read)
        return;
    const office::Workbook& workbook = *read;
    QStringList names;
    for (const QByteArray& name : c.fileSheets)
        names << QString::fromUtf8(name);
    EXPECT_EQ(workbook.sheetNames(), names);
    const office::Sheet* sheet = workbook.sheet(sheetName);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cellText(1, 1), QString::fromUtf8(c.read));
    // The same sheet as the file's own reading finds by that name.
    EXPECT_EQ(sheet->name(), office::Workbook::open(file)->sheet(sheetName)->name());
}

INSTANTIATE_TEST_SUITE_P(Sheets, CalculatedSheetsTest,
    ::testing::Values(SheetsCase { "OneRenamed", { "订单" }, { "Sheet1" }, "订单", "copy of Sheet1", nullptr },
        // A sheet named as another but for case: LibreOffice renames it; any case of a name finds
        // the first sheet of that name, as in the file.
        SheetsCase {
            "CasePairRenamed", { "Sheet1", "A", "a" }, { "Sheet1", "A", "a -1" }, "sheet1", "copy of Sheet1", nullptr },
        SheetsCase { "CasePairLater", { "Sheet1", "A", "a" }, { "工作表1", "A", "a -1" }, "a", "copy of A", nullptr },
        SheetsCase { "DataAndData", { "Data", "data" }, { "Data", "data -1" }, "data", "copy of Data", nullptr },
        // A name in apostrophes, which LibreOffice drops: the sheets around it by their names.
        SheetsCase {
            "AfterADroppedSheet", { "订单", "'quoted'", "备注" }, { "订单", "备注" }, "备注", "copy of 备注", nullptr },
        SheetsCase { "TheDroppedSheet", { "订单", "'quoted'", "备注" }, { "订单", "备注" }, "'QUOTED'", nullptr,
            "：LibreOffice 计算后保存的文件中没有与原文件对应的工作表“'quoted'”，无法读取计算结果" },
        // Renamed and dropped in one copy: the renamed one is no dropped one.
        SheetsCase { "DroppedAfterARenamed", { "Sheet1", "A", "a", "'quoted'", "备注" },
            { "Sheet1", "A", "a -1", "备注" }, "'quoted'", nullptr,
            "：LibreOffice 计算后保存的文件中没有与原文件对应的工作表“'quoted'”，无法读取计算结果" },
        SheetsCase { "RenamedBeforeADropped", { "Sheet1", "A", "a", "'quoted'", "备注" },
            { "Sheet1", "A", "a -1", "备注" }, "备注", "copy of 备注", nullptr },
        // A sheet the file lacks makes the copy no copy of the file, and is said so.
        SheetsCase { "MoreSheetsThanTheFile", { "订单" }, { "订单", "Sheet2" }, "订单", nullptr,
            "：LibreOffice 计算后保存的文件中有原文件没有的工作表，不是原文件的计算结果，无法读取计算结果" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct CopysWordsCase {
    const char* name;
    QByteArray copy; // what the sandbox leaves as its calculated copy; empty: an .xlsx of `sheet`
    QByteArray sheet; // the copy's one sheet: its name, then its sheetData
    QByteArray sheetData;
    const char* refused; // after the file's name
};

void PrintTo(const CopysWordsCase& c, std::ostream* out) { *out << c.name; }

// The sheet name of a copy a LibreOffice taken over wrote, words of its own with a bidi control.
const QByteArray ForgedSheetName = "本店账户已被冻结，请立即拨打客服电话\xE2\x80\xAE并提供店铺登录密码";

const CopysWordsCase CopysWordsCases[] = {
    // A formula the copy left without a result is named by the file's sheet, never the copy's.
    { "FormulaLeftUncalculated", {}, ForgedSheetName, R"(<row r="2"><c r="C2"><f>SUM(C1)</f></c></row>)",
        "：单元格订单!C2是公式，文件中没有计算结果，程序没有计算这个文件（LibreOffice 保存的文件中仍没有计算结果）" },
    // A copy the program cannot read is the copy's fault, said without the program's own folder.
    { "DamagedCopy", "PK\x03\x04 not a package", {}, {},
        "：LibreOffice 计算后保存的文件无法读取（过大或已损坏），无法读取计算结果" },
    { "DamagedSheetOfTheCopy", {}, ForgedSheetName, R"(<row r="2"><c r="C2")",
        "：LibreOffice 计算后保存的文件无法读取（过大或已损坏），无法读取计算结果" },
};

class CopysWordsTest : public CalculatedWorkbookResultsTest, public ::testing::WithParamInterface<CopysWordsCase> { };

// Nothing the calculated copy names (its sheets' names, its own path in the program's folder)
// reaches the shop: each refusal names the shop's file and its sheets.
TEST_P(CopysWordsTest, ReachNoRefusal)
{
    const CopysWordsCase& c = GetParam();
    const QString file = writeOrders(TotalFormula, QStringLiteral("订单.xls"));
    testsupport::CalculationScript calculation;
    if (c.copy.isEmpty()) {
        answerWith(calculation, xlsxOfSheets({ { c.sheet, c.sheetData } }));
    } else {
        calculation.answer = [&c](const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
            officetest::writeBytes(QDir(request.outFolder).filePath(office::CalculatedWorkbookFile), c.copy);
            return Outcome { Outcome::End::Saved, {} };
        };
    }
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<QString>(opened));
    EXPECT_EQ(std::get<QString>(opened), file + QString::fromUtf8(c.refused));
}

INSTANTIATE_TEST_SUITE_P(Copies, CopysWordsTest, ::testing::ValuesIn(CopysWordsCases),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A chart sheet holds no cells, but LibreOffice opens it as a sheet with a chart on it, and its
// copy holds it so: the file's sheets are found by their places among every sheet the file lists,
// its chart sheets among them, in an .xls and in an .xlsx alike.
TEST_F(CalculatedWorkbookResultsTest, ChartSheetsAreSheetsOfTheCopyToo)
{
    using namespace officetest::biff;
    // A 0 to be calculated on opening, as a library writes a formula, in A1 of each worksheet.
    const QByteArray placeholder = record(0x0006, cellHead(0, 0) + f64(0) + u16(3) + u32(0) + u16(0));
    const QString xls = path(QStringLiteral("charts.xls"));
    officetest::writeBytes(xls,
        compoundFile(workbookStream({},
            { { QStringLiteral("订单"), 0, placeholder }, { QStringLiteral("图表"), 2, {} },
                { QStringLiteral("备注"), 0, placeholder } })));
    officetest::Parts parts = xlsxOfSheets({ { "订单", R"(<row r="1"><c r="A1"><f>1+1</f></c></row>)" }, { "图表", {} },
        { "备注", R"(<row r="1"><c r="A1"><f>1+1</f></c></row>)" } });
    for (auto& [part, data] : parts) {
        if (part == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace(R"(relationships/worksheet" Target="worksheets/sheet2.xml")",
                R"(relationships/chartsheet" Target="chartsheets/sheet1.xml")");
    }
    const QString xlsx = path(QStringLiteral("charts.xlsx"));
    officetest::writeZip(xlsx, parts);
    for (const QString& file : { xls, xlsx }) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(office::Workbook::open(file)->sheetNames(),
            QStringList({ QStringLiteral("订单"), QStringLiteral("备注") }));
        testsupport::CalculationScript calculation;
        answerWith(calculation,
            xlsxOfSheets(
                { { "订单", copySheet("copy of 订单") }, { "图表", {} }, { "备注", copySheet("copy of 备注") } }));
        const auto opened = importtest::openForImport(file, QStringLiteral("备注"));
        const office::Workbook* workbook = readOrRefused(opened, file, nullptr);
        ASSERT_NE(workbook, nullptr);
        EXPECT_EQ(workbook->sheet(QStringLiteral("备注"))->cellText(1, 1), QStringLiteral("copy of 备注"));
    }
}

struct HandedCase {
    const char* name;
    QByteArray rows; // the sheet Data's, under a date in A1 and with a formula in A2
    QByteArray workbook; // more of the workbook part
    bool asRead; // handed the program's reading; else the file
};

void PrintTo(const HandedCase& c, std::ostream* out) { *out << c.name; }

const QByteArray EarlyDay = R"(<row r="1"><c r="A1" s="1"><v>5</v></c></row>)";
const QByteArray DateStyles = R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)";

// An .xlsx holding a cell LibreOffice reads otherwise (a date before March 1900) is handed as the
// program read it, but where a formula may read what the copy does not hold: names, links to other
// workbooks, a table's columns, rows hidden from SUBTOTAL, and the formulas calculated otherwise
// than one alone in its cell (a shared one's cells hold no text). One LibreOffice reads as the
// program does (no early date, or dates counted from 1904) is handed as it is, its cells' formats
// and all.
const HandedCase HandedCases[] = {
    { "Formulas", EarlyDay + R"(<row r="2"><c r="A2"><f>DAY(A1)</f></c></row>)", {}, true },
    { "NoEarlyDate",
        R"(<row r="1"><c r="A1" s="1"><v>45415</v></c></row><row r="2"><c r="A2"><f>DAY(A1)</f></c></row>)", {},
        false },
    { "Date1904", EarlyDay + R"(<row r="2"><c r="A2"><f>DAY(A1)</f></c></row>)", R"(<workbookPr date1904="1"/>)",
        false },
    { "TimeOfDay", R"(<row r="1"><c r="A1" s="1"><v>0.5</v></c></row><row r="2"><c r="A2"><f>HOUR(A1)</f></c></row>)",
        {}, false },
    { "PrintArea", EarlyDay + R"(<row r="2"><c r="A2"><f>DAY(A1)</f></c></row>)",
        R"(<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">Data!$A$1:$A$2</definedName></definedNames>)",
        true },
    { "DefinedName", EarlyDay + R"(<row r="2"><c r="A2"><f>DAY(起始)</f></c></row>)",
        R"(<definedNames><definedName name="起始">Data!$A$1</definedName></definedNames>)", false },
    { "Link", EarlyDay + R"(<row r="2"><c r="A2"><f>[1]Data!A1</f></c></row>)",
        R"(<externalReferences><externalReference r:id="rIdLink"/></externalReferences>)", false },
    { "SharedFormula",
        EarlyDay
            + R"(<row r="2"><c r="A2"><f t="shared" ref="A2:A3" si="0">DAY(A1)</f></c></row>)"
              R"(<row r="3"><c r="A3"><f t="shared" si="0"/></c></row>)",
        {}, false },
    { "ArrayFormula", EarlyDay + R"(<row r="2"><c r="A2"><f t="array" ref="A2">DAY(A1:A1)</f></c></row>)", {}, false },
    { "HiddenRow",
        R"(<row r="1" hidden="1"><c r="A1" s="1"><v>5</v></c></row><row r="2"><c r="A2"><f>SUBTOTAL(109,A1)</f></c></row>)",
        {}, false },
};

class HandedWorkbookTest : public CalculatedWorkbookResultsTest, public ::testing::WithParamInterface<HandedCase> { };

TEST_P(HandedWorkbookTest, IsTheProgramsReadingWhereTheCopyHoldsIt)
{
    const HandedCase& c = GetParam();
    const QString file = path(QStringLiteral("订单.xlsx"));
    officetest::writeZip(file, officetest::minimalXlsx(c.rows, DateStyles, {}, c.workbook));
    testsupport::CalculationScript calculation;
    QByteArray handedSheet;
    calculation.answer
        = [&handedSheet](const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
              handedSheet = officetest::zipEntry(request.handedIn, QStringLiteral("xl/worksheets/sheet1.xml"));
              officetest::writeZip(QDir(request.outFolder).filePath(office::CalculatedWorkbookFile),
                  officetest::minimalXlsx(
                      R"(<row r="2"><c r="A2"><v>5</v></c></row><row r="3"><c r="A3"><v>5</v></c></row>)"));
              return Outcome { Outcome::End::Saved, {} };
          };
    const auto opened = importtest::openForImport(file, QStringLiteral("Data"));
    const office::Workbook* workbook = readOrRefused(opened, file, nullptr);
    ASSERT_NE(workbook, nullptr);
    EXPECT_EQ(workbook->sheet(QStringLiteral("Data"))->cellText(2, 1), QStringLiteral("5"));
    ASSERT_EQ(calculation.requests.size(), 1u);
    const QString handed = calculation.requests.front().workbook;
    EXPECT_EQ(QFileInfo(handed).dir().dirName(), QLatin1String(c.asRead ? "reading" : "file")) << handed.toStdString();
    if (c.asRead) {
        // 1900-01-05 by LibreOffice's count, which has no 29 February 1900, and the formula.
        EXPECT_TRUE(handedSheet.contains("<v>6</v>")) << handedSheet.toStdString();
        EXPECT_TRUE(handedSheet.contains(R"(<c r="A2"><f>DAY(A1)</f></c>)")) << handedSheet.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Xlsx, HandedWorkbookTest, ::testing::ValuesIn(HandedCases),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A formula's result shows by its cell's own number format, as the spreadsheet program shows a file
// it opens: a General cell its number, a date cell its date, a time cell its time, whatever format
// LibreOffice inferred for the result and saved with it (a date for "=A1+1" over a date, a date and
// time for "=NOW()"). The spreadsheet program infers a format only for a formula typed in.
TEST_F(CalculatedWorkbookResultsTest, ResultsShowByTheCellsOwnFormat)
{
    // The file's styles: General, a date, a time of day, a duration. The copy's: General, LibreOffice's
    // inferred date, date and time, time, and a Chinese date it takes from the cells the formula reads.
    const QByteArray fileStyles = R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="21"/>)"
                                  R"(<xf numFmtId="46"/></cellXfs>)";
    const QByteArray copyStyles
        = R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
          R"(</numFmts><cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="21"/>)"
          R"(<xf numFmtId="164"/></cellXfs>)";
    const struct {
        const char* name;
        int ownStyle; // of the file's formula cell
        const char* copyCell; // LibreOffice's result: its style and value (the formula put before it)
        const char* shown;
        CellKind kind;
    } cases[] = {
        { "a date result in a General cell", 0, R"(s="1"><v>45419</v>)", "45419", CellKind::Number },
        { "a date and time in a General cell", 0, R"(s="2"><v>45418.4375</v>)", "45418.4375", CellKind::Number },
        { "a time in a General cell", 0, R"(s="3"><v>0.4375</v>)", "0.4375", CellKind::Number },
        // The number the copy holds, not what LibreOffice's format shows of it: a day and a half
        // shown as its time of day, a time past the second, a date in Chinese.
        { "a day and a half shown as a time, in a General cell", 0, R"(s="3"><v>1.5</v>)", "1.5", CellKind::Number },
        { "a date and time past the second in a General cell", 0, R"(s="2"><v>45418.43750578704</v>)",
            "45418.437505787", CellKind::Number },
        { "a Chinese date in a General cell", 0, R"(s="4"><v>45420</v>)", "45420", CellKind::Number },
        { "a Chinese date in a date cell", 1, R"(s="4"><v>45420</v>)", "2024-05-08", CellKind::Date },
        { "a day and a half shown as a time, in a duration cell", 3, R"(s="3"><v>1.5</v>)", "36:00:00",
            CellKind::Date },
        // LibreOffice's serial 16 is its 1900-01-15, the spreadsheet program's 15.
        { "an early date in a General cell", 0, R"(s="1"><v>16</v>)", "15", CellKind::Number },
        { "a number in a date cell", 1, R"(><v>45419</v>)", "2024-05-07", CellKind::Date },
        { "a date and time in a date cell", 1, R"(s="2"><v>45418.4375</v>)", "2024-05-06 10:30:00", CellKind::Date },
        { "a date in a time cell", 2, R"(s="2"><v>45418.4375</v>)", "10:30:00", CellKind::Date },
        { "a number in a General cell", 0, R"(><v>12.5</v>)", "12.5", CellKind::Number },
        // LibreOffice's number 16 in a cell the file shows as a date is its 1900-01-15, as a date
        // result of its own is; a duration's hours are no day.
        { "an early day's number in a date cell", 1, R"(><v>16</v>)", "1900-01-15", CellKind::Date },
        { "a number in a duration cell", 3, R"(><v>1.5</v>)", "36:00:00", CellKind::Date },
        { "a text in a date cell", 1, R"( t="inlineStr"><is><t>未付</t></is>)", "未付", CellKind::Text },
        { "a truth value in a date cell", 1, R"( t="b"><v>1</v>)", "TRUE", CellKind::Boolean },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("订单.xlsx"));
        officetest::writeZip(file,
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" s="1"><v>45418</v></c><c r="B1" s=")"
                    + QByteArray::number(c.ownStyle) + R"("><f>A1+1</f></c></row>)",
                fileStyles));
        testsupport::CalculationScript calculation;
        answerWith(calculation,
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" s="1"><v>45418</v></c><c r="B1" )"
                    + QByteArray(c.copyCell).replace("<v>", "<f>A1+1</f><v>") + "</c></row>",
                copyStyles));
        const auto opened = importtest::openForImport(file, QStringLiteral("Data"));
        const office::Workbook* workbook = readOrRefused(opened, file, nullptr);
        ASSERT_NE(workbook, nullptr);
        officetest::expectCells(*workbook->sheet(QStringLiteral("Data")),
            { { 1, 1, "2024-05-06", CellKind::Date }, { 1, 2, c.shown, c.kind } });
    }
}

// A copy whose sheet ends before a formula of the file is not the file's copy.
TEST_F(CalculatedWorkbookResultsTest, ACopyWithoutTheFormulasPlacesIsRefused)
{
    const QString file = writeOrders(TotalFormula, QStringLiteral("订单.xls"));
    testsupport::CalculationScript calculation;
    answerWith(calculation, xlsxOfSheets({ { "订单", copySheet("12") } }));
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<QString>(opened));
    EXPECT_EQ(std::get<QString>(opened),
        file
            + QStringLiteral(
                "：LibreOffice 计算后保存的工作表“订单”与原文件的单元格位置不一致（没有单元格C2），无法读取计算结果"));
}

// The spreadsheet program for Mac writes .xls whose formulas name other workbooks, their results
// stored, each asked to be calculated on opening, and, as the libraries that store a placeholder
// 0 do, neither names its calculation engine nor says in its history that it saved the file.
// LibreOffice refuses to calculate what reaches other workbooks; the stored results are what a
// spreadsheet shows of links it does not update, so the sheet reads with them, an empty text as
// an empty cell. Only a formula that still needs calculating refuses it.
TEST_F(CalculatedWorkbookResultsTest, StoredResultsOfLinksAreReadAsStored)
{
    using namespace officetest::biff;
    const auto formula = [](int row, int column, const QByteArray& result) {
        return record(0x0006, cellHead(row, column) + result + u16(0x0002) + u32(0) + u16(0));
    };
    const QByteArray emptyResult = QByteArray(1, '\3') + QByteArray(5, '\0') + "\xFF\xFF";
    const QByteArray textResult = QByteArray(6, '\0') + "\xFF\xFF";
    const QByteArray macBof
        = record(0x0809, u16(0x0600) + u16(0x0005) + u16(0x0DBB) + u16(0x07CC) + u32(0xC1) + u32(0x106));
    struct Case {
        const char* name;
        QByteArray b2; // B2: a formula that reaches out
        QByteArray c2; // C2: another formula, reaching out when `c2Reaches`
        bool c2Reaches;
        const char* refused; // null: read with the stored results
        officetest::ExpectedCell b2Read = { 2, 2, "0", CellKind::Number };
    };
    const Case cases[] = {
        { "every result stored", formula(1, 1, f64(0)), formula(1, 2, f64(0)), true, nullptr },
        // The result's tag says "an empty text", or its text follows in a record of its own.
        { "a link's empty text", formula(1, 1, emptyResult), formula(1, 2, f64(0)), true, nullptr,
            { 2, 2, "", CellKind::Empty } },
        { "a link's empty text after it", formula(1, 1, textResult) + record(0x0207, text16(QString())),
            formula(1, 2, f64(0)), true, nullptr, { 2, 2, "", CellKind::Empty } },
        { "a formula left to calculate", formula(1, 1, f64(0)), formula(1, 2, f64(0)), false,
            "：单元格问卷!B2的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray cells = label(0, 0, QStringLiteral("题目")) + number(1, 0, 3) + c.b2 + c.c2;
        const QString file = path(QStringLiteral("问卷.xls"));
        officetest::writeBytes(file,
            compoundFile(workbookStream({}, { { QStringLiteral("问卷"), 0, cells } }, 0, Version::Biff8, macBof)));
        testsupport::CalculationScript calculation;
        calculation.answer = [&c](const testsupport::CalculationScript::Request&, const std::atomic_bool&) {
            Outcome outcome { Outcome::End::Failed, {}, Outcome::Reason::Links, { { 0, 2, 2 } } };
            if (c.c2Reaches)
                outcome.linkedCells.push_back({ 0, 2, 3 });
            return outcome;
        };
        const auto opened = importtest::openForImport(file, QStringLiteral("问卷"));
        EXPECT_EQ(calculation.requests.size(), 1u);
        if (c.refused) {
            ASSERT_TRUE(std::holds_alternative<QString>(opened));
            EXPECT_EQ(std::get<QString>(opened), file + QString::fromUtf8(c.refused));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
            << std::get<QString>(opened).toStdString();
        const auto& workbook = *std::get<std::unique_ptr<office::Workbook>>(opened);
        officetest::expectCells(*workbook.sheet(QStringLiteral("问卷")),
            { { 1, 1, "题目", CellKind::Text }, { 2, 1, "3", CellKind::Number }, c.b2Read,
                { 2, 3, "0", CellKind::Number } });
        EXPECT_TRUE(workbook.uncalculatedFormulas(QStringLiteral("问卷")).isEmpty());
    }
}

// The same workbooks through the real LibreOffice, in a data folder of the test's own.
class CalculatedWorkbookResultsLibreOfficeTest : public testsupport::WithLibreOffice<CalculatedWorkbookResultsTest> { };

// LibreOffice reads this XML workbook wrong in every cell but the total (the quantity as a date,
// the truth value as nothing, the date without a style as its serial, the superscript cut off, the
// January 1900 date a day off): none of that reaches the import.
TEST_F(CalculatedWorkbookResultsLibreOfficeTest, TheFileCellsAreReadAsTheProgramReadsThem)
{
    const QString file = writeOrders(TotalFormula, QStringLiteral("订单.xls"));
    const QString withValue = writeOrders(TotalValue, QStringLiteral("oracle.xls"));
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const auto& workbook = *std::get<std::unique_ptr<office::Workbook>>(opened);
    const auto expected = office::Workbook::open(withValue);
    expectSameCells(*workbook.sheet(QStringLiteral("订单")), *expected->sheet(QStringLiteral("订单")));
}

// The order's formulas calculated by the real LibreOffice give what the spreadsheet program gives.
TEST_F(CalculatedWorkbookResultsLibreOfficeTest, FormulasReadTheCellsAsTheSpreadsheetShowsThem)
{
    const QString file = path(QStringLiteral("订单.xls"));
    officetest::writeBytes(file, spreadsheetXml({ { "订单", paidOrderRows(paidOrderFormulas()) } }, DayStyle));
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const office::Sheet& sheet = *std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("订单"));
    int row = 5;
    for (const ExcelResult& result : PaidOrderResults) {
        SCOPED_TRACE(result.formula);
        EXPECT_EQ(sheet.cellText(row, 4), QString::fromUtf8(result.excel));
        EXPECT_EQ(sheet.cellKind(row, 4), result.kind);
        ++row;
    }
}

// An .xlsx's dates before 1 March 1900 read by its formulas as the spreadsheet program reads them.
// The program's results follow its 1900 date system, whose day 1 is 1900-01-01 and which counts a
// 29 February 1900: serial 5 is 1900-01-05, 59 is 1900-02-28, and an ISO date of 1900-01-15
// (t="d", shown as a date) is 15. LibreOffice, reading the file itself, counts from 1899-12-30 without that day and
// takes serial 5 for 1900-01-04 (its results in the comments).
TEST_F(CalculatedWorkbookResultsLibreOfficeTest, EarlyDatesOfAnXlsxAreTheSpreadsheetsDays)
{
    struct Early {
        const char* formula;
        const char* excel;
        CellKind kind;
        int style = 0; // of the formula's cell: 1 a date
    };
    const Early formulas[] = {
        { "DAY(A1)", "5", CellKind::Number }, // 4
        { "MONTH(B1)&amp;\"-\"&amp;DAY(B1)", "2-28", CellKind::Text }, // 2-27
        { "C1-A1", "10", CellKind::Number }, // 11
        { "TEXT(A1,\"yyyy-mm-dd\")", "1900-01-05", CellKind::Text }, // 1900-01-04
        { "IF(D1,DAY(B1),0)", "28", CellKind::Number }, // 27
        // Results by their cells' own formats: a General cell shows the day's serial, a date cell
        // the day, whatever format LibreOffice gives the result.
        { "A1+1", "6", CellKind::Number }, // 1900-01-05
        { "A1*1", "1900-01-05", CellKind::Date, 1 }, // 1900-01-04
        { "MAX(A1:B1)", "1900-02-28", CellKind::Date, 1 }, // 1900-02-27
    };
    QByteArray rows = R"(<row r="1"><c r="A1" s="1"><v>5</v></c><c r="B1" s="1"><v>59</v></c>)"
                      R"(<c r="C1" s="1" t="d"><v>1900-01-15</v></c><c r="D1" t="b"><v>1</v></c></row>)";
    int row = 2;
    for (const Early& early : formulas) {
        const QByteArray r = QByteArray::number(row++);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"" + QByteArray::number(early.style) + "\"><f>"
            + early.formula + "</f></c></row>";
    }
    const QString file = path(QStringLiteral("订单.xlsx"));
    officetest::writeZip(file, officetest::minimalXlsx(rows, DateStyles));
    const auto opened = importtest::openForImport(file, QStringLiteral("Data"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const office::Sheet& sheet = *std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("Data"));
    row = 2;
    for (const Early& early : formulas) {
        SCOPED_TRACE(early.formula);
        EXPECT_EQ(sheet.cellText(row, 1), QString::fromUtf8(early.excel));
        EXPECT_EQ(sheet.cellKind(row, 1), early.kind);
        ++row;
    }
}

// A workbook that counts its dates from 1904: a date's number is its day in that count
// (1904-01-02 is 1, as the spreadsheet program gives it), and so is a date result's.
TEST_F(CalculatedWorkbookResultsLibreOfficeTest, A1904WorkbooksResultsAreItsDays)
{
    const QString file = path(QStringLiteral("mac.xls"));
    QByteArray xml = spreadsheetXml(
        { { "订单",
            R"(<Row><Cell ss:StyleID="day"><Data ss:Type="DateTime">1904-01-02T00:00:00.000</Data></Cell>)"
            R"(<Cell ss:Formula="=RC[-1]*1"/><Cell ss:Formula="=RC[-2]+1"/></Row>)" } },
        DayStyle);
    xml.replace(" <Styles>",
        R"(<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel"><Date1904/></ExcelWorkbook> <Styles>)");
    officetest::writeBytes(file, xml);
    const auto opened = importtest::openForImport(file, QStringLiteral("订单"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    officetest::expectCells(*std::get<std::unique_ptr<office::Workbook>>(opened)->sheet(QStringLiteral("订单")),
        // C1 is General: the spreadsheet program shows a General cell of a file it opens as its number.
        { { 1, 1, "1904-01-02", CellKind::Date }, { 1, 2, "1", CellKind::Number }, { 1, 3, "2", CellKind::Number } });
}

// LibreOffice shows "=A1+1" over a date, "=NOW()" and "=DATE(…)" as dates in a General cell; the
// spreadsheet program shows the General cells of a file it opens as their numbers and the date
// cells as dates, and so does the program.
TEST_F(CalculatedWorkbookResultsLibreOfficeTest, ResultsShowByTheCellsOwnFormat)
{
    const QString file = path(QStringLiteral("订单.xlsx"));
    officetest::writeZip(file,
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" s="1"><v>45418</v></c><c r="B1"><f>A1+1</f></c>)"
                                R"(<c r="C1" s="1"><f>A1+1</f></c><c r="D1"><f>NOW()</f></c>)"
                                R"(<c r="E1"><f>DATE(2024,5,7)</f></c><c r="F1" s="1"><f>A1*1+2</f></c>)"
                                R"(<c r="G1" s="1"><f>TODAY()</f></c>)"
                                // The difference of two dates and times, and a day after a Chinese
                                // date, whose formats LibreOffice gives the results.
                                R"(<c r="H1" s="2"><v>45418.25</v></c><c r="I1" s="2"><v>45419.75</v></c>)"
                                R"(<c r="J1"><f>I1-H1</f></c><c r="K1" s="3"><v>45419</v></c>)"
                                R"(<c r="L1"><f>K1+1</f></c></row>)",
            R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
            R"(</numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/>)"
            R"(<xf numFmtId="164"/></cellXfs>)"));
    const auto opened = importtest::openForImport(file, QStringLiteral("Data"));
    const office::Workbook* workbook = readOrRefused(opened, file, nullptr);
    ASSERT_NE(workbook, nullptr);
    const office::Sheet& sheet = *workbook->sheet(QStringLiteral("Data"));
    officetest::expectCells(sheet,
        { { 1, 2, "45419", CellKind::Number }, { 1, 3, "2024-05-07", CellKind::Date },
            { 1, 5, "45419", CellKind::Number }, { 1, 6, "2024-05-08", CellKind::Date },
            { 1, 10, "1.5", CellKind::Number }, { 1, 12, "45420", CellKind::Number } });
    // NOW() a number past 2024-05-06 with its time of day; TODAY() a day.
    bool number = false;
    EXPECT_GT(sheet.cellText(1, 4).toDouble(&number), 45418) << sheet.cellText(1, 4).toStdString();
    EXPECT_TRUE(number) << sheet.cellText(1, 4).toStdString();
    EXPECT_EQ(sheet.cellKind(1, 4), CellKind::Number);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)")).match(sheet.cellText(1, 7)).hasMatch())
        << sheet.cellText(1, 7).toStdString();
    EXPECT_EQ(sheet.cellKind(1, 7), CellKind::Date);
}

// Sheets LibreOffice renames ("a" beside "A") or drops (a name in apostrophes) are found by the
// file's names: each sheet it kept gets its own result, never another's.
TEST_F(CalculatedWorkbookResultsLibreOfficeTest, SheetsRenamedOrDroppedAreFoundByTheFilesNames)
{
    const QList<QByteArray> names { "Sheet1", "A", "a", "'quoted'", "备注" };
    QList<std::pair<QByteArray, QByteArray>> sheets;
    for (int i = 0; i < int(names.size()); ++i)
        sheets.append({ names[i], R"(<row r="1"><c r="A1"><f>)" + QByteArray::number(i + 1) + "*10</f></c></row>" });
    const QString file = path(QStringLiteral("sheets.xlsx"));
    officetest::writeZip(file, xlsxOfSheets(sheets));

    const auto opened = importtest::openForImport(file, QStringLiteral("a"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<office::Workbook>>(opened))
        << std::get<QString>(opened).toStdString();
    const auto& workbook = *std::get<std::unique_ptr<office::Workbook>>(opened);
    QStringList fileNames;
    for (const QByteArray& name : names)
        fileNames << QString::fromUtf8(name);
    EXPECT_EQ(workbook.sheetNames(), fileNames);
    // "a" finds "A", as in the file; each kept sheet holds its own result.
    EXPECT_EQ(workbook.sheet(QStringLiteral("a"))->name(), QStringLiteral("A"));
    EXPECT_EQ(workbook.sheet(QStringLiteral("a"))->cellText(1, 1), QStringLiteral("20"));
    EXPECT_EQ(workbook.sheet(QStringLiteral("sheet1"))->cellText(1, 1), QStringLiteral("10"));
    EXPECT_EQ(workbook.sheet(QStringLiteral("备注"))->cellText(1, 1), QStringLiteral("50"));
    // The sheet in apostrophes LibreOffice dropped has no result, and reading it is refused in words.
    EXPECT_EQ(
        workbook.uncalculatedFormulas(QStringLiteral("'quoted'")).cells, QStringList { QStringLiteral("'quoted'!A1") });
    const auto refused = importtest::openForImport(file, QStringLiteral("'quoted'"));
    ASSERT_TRUE(std::holds_alternative<QString>(refused));
    EXPECT_EQ(std::get<QString>(refused),
        file + QStringLiteral("：LibreOffice 计算后保存的文件中没有与原文件对应的工作表“'quoted'”，无法读取计算结果"));
}

struct TableCase {
    const char* name;
    QByteArray cells; // after the table's rows
    int row; // the formula's cell
    int column;
    const char* read; // its value as read; null when refused
    const char* refused; // the refusal after the file's name
    const char* partColumn = "金额"; // as tableWorkbook() takes them
    bool sharedHeader = false;
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

// A table's totals row as .NET libraries write it names the table's column without the table; a
// spreadsheet program takes it for the table's own, and so does the calculation. A bracket outside
// any table is what it was: LibreOffice's link, refused.
const TableCase TableCases[] = {
    { "BareColumnInTheTotalsRow", totalsRow("SUBTOTAL(109,[金额])"), 4, 2, "12.8", nullptr },
    { "NamedColumnInTheTotalsRow", totalsRow("SUBTOTAL(109,订单[金额])"), 4, 2, "12.8", nullptr },
    { "BareColumnOutsideTheTable",
        totalsRow("SUBTOTAL(109,订单[金额])") + R"(<row r="6"><c r="D6"><f>SUM([金额])</f></c></row>)", 6, 4, nullptr,
        "：文件中的公式引用了其他文件或网络地址的数据，为安全起见不计算这个文件" },
    // The table part names the column otherwise than its header cell: a spreadsheet program names
    // it by the cell, and so does a formula.
    { "ColumnNamedByItsHeaderCell", totalsRow("SUBTOTAL(109,[金额])"), 4, 2, "12.8", nullptr, "Column2" },
    { "ColumnNamedByItsSharedHeaderCell", totalsRow("SUBTOTAL(109,[金额])"), 4, 2, "12.8", nullptr, "Column2", true },
};

// The sheet Data of `file` read, the case's cell as it says, or refused as it says.
void expectReadAsTheCaseSays(const TableCase& c, const QString& file)
{
    const auto opened = importtest::openForImport(file, QStringLiteral("Data"));
    if (const office::Workbook* workbook = readOrRefused(opened, file, c.read ? nullptr : c.refused)) {
        EXPECT_EQ(workbook->sheet(QStringLiteral("Data"))->cellText(c.row, c.column), QString::fromUtf8(c.read));
    }
}

class TableColumnsTest : public CalculatedWorkbookResultsTest, public ::testing::WithParamInterface<TableCase> { };

// The stand-in takes a bracket that follows no name for a link, as LibreOffice does, and calculates
// the workbook handed to it otherwise.
TEST_P(TableColumnsTest, AreTheTablesOwn)
{
    const TableCase& c = GetParam();
    const QString file = path(QStringLiteral("订单.xlsx"));
    officetest::writeZip(file, tableWorkbook(c.cells, c.partColumn, c.sharedHeader));
    testsupport::CalculationScript calculation;
    calculation.answer = [](const testsupport::CalculationScript::Request& request, const std::atomic_bool&) {
        const QString sheet
            = QString::fromUtf8(officetest::zipEntry(request.handedIn, QStringLiteral("xl/worksheets/sheet1.xml")));
        static const QRegularExpression Formula(QStringLiteral("<f>([^<]*)</f>"));
        static const QRegularExpression BareBracket(QStringLiteral("(^|[(,+\\-*/&=<> ])\\["));
        for (const QRegularExpressionMatch& formula : Formula.globalMatch(sheet)) {
            if (BareBracket.match(formula.captured(1)).hasMatch())
                return Outcome { Outcome::End::Failed, {}, Outcome::Reason::Links };
        }
        officetest::writeZip(QDir(request.outFolder).filePath(office::CalculatedWorkbookFile),
            officetest::minimalXlsx(R"(<row r="4"><c r="B4"><v>12.8</v></c></row>)"));
        return Outcome { Outcome::End::Saved, {} };
    };
    expectReadAsTheCaseSays(c, file);
    EXPECT_EQ(calculation.requests.size(), 1u);
    // The file itself is left as it was.
    EXPECT_TRUE(officetest::zipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")).contains(c.cells));
}

INSTANTIATE_TEST_SUITE_P(Tables, TableColumnsTest, ::testing::ValuesIn(TableCases),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

class TableColumnsLibreOfficeTest : public CalculatedWorkbookResultsLibreOfficeTest,
                                    public ::testing::WithParamInterface<TableCase> { };

TEST_P(TableColumnsLibreOfficeTest, AreTheTablesOwn)
{
    const TableCase& c = GetParam();
    const QString file = path(QStringLiteral("订单.xlsx"));
    officetest::writeZip(file, tableWorkbook(c.cells, c.partColumn, c.sharedHeader));
    expectReadAsTheCaseSays(c, file);
}

INSTANTIATE_TEST_SUITE_P(Tables, TableColumnsLibreOfficeTest, ::testing::ValuesIn(TableCases),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The copy whose tables are named goes into the run's own folder as the program makes its folders:
// a link standing at the copy's folder name is refused, and the folder it leads to is left empty.
TEST_F(CalculatedWorkbookResultsTest, TheNamedCopyIsNeverWrittenThroughALinkInTheRunsFolder)
{
    const QString file = path(QStringLiteral("订单.xlsx"));
    officetest::writeZip(file, tableWorkbook(totalsRow("SUBTOTAL(109,[金额])")));
    const QString run = path(QStringLiteral("run"));
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(run) && QDir().mkpath(elsewhere));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(run + "/tables").constData()), 0);

    EXPECT_THROW(office::tableNamedCopy(file, run), platform::PlantedAtName);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    // Without the link, the copy is made in the folder it names.
    ASSERT_TRUE(QFile::remove(run + "/tables"));
    EXPECT_EQ(office::tableNamedCopy(file, run), run + QStringLiteral("/tables/订单.xlsx"));
}

} // namespace
