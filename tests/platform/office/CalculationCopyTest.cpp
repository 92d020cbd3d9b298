// The workbook LibreOffice calculates is written from the program's own reading of the file, so
// that a formula reads each cell as the shop's spreadsheet shows it: a truth value as a truth value,
// an error value as an error value, a text whose superscript run the reading kept whole, a date of
// January 1900 as the day it is, a 1904 workbook's dates in its own count.
#include "platform/office/CalculationCopy.h"
#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An XML workbook of the 2003 kind: `head` after the root's start (the workbook settings), one
// sheet 订单 of `rows`, dates under a style of their own.
QByteArray spreadsheetXml(const QByteArray& rows, const QByteArray& head = {}, const QByteArray& sheetName = "订单")
{
    return R"(<?xml version="1.0"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
)" + head
        + R"(<Styles><Style ss:ID="day"><NumberFormat ss:Format="Short Date"/></Style></Styles>
<Worksheet ss:Name=")"
        + sheetName + R"("><Table>)" + rows + "</Table></Worksheet></Workbook>\n";
}

// An order as a web back-end writes it: a truth value, a text with a superscript and a bold run, an
// error value, a date of January 1900, and formulas without results reading them.
const QByteArray OrderRows = officetest::spreadsheetMlOrderRows()
    + R"x(<Row ss:Index="5"><Cell ss:Index="4" ss:Formula="=IF(R1C4,&quot;已付&quot;,&quot;未付&quot;)"/></Row>)x"
      R"x(<Row><Cell ss:Index="4" ss:Formula="=AND(R1C,R2C)"/></Row>)x";

// The cell `reference` of a sheet's XML as written, its format left out (its number depends on the
// order formats were added in).
QString cellXml(const QByteArray& sheetXml, const QString& reference)
{
    const QRegularExpression cell(QStringLiteral("<c r=\"%1\"[^>]*?(?:/>|>.*?</c>)").arg(reference),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression Format(QStringLiteral(" s=\"\\d+\""));
    return cell.match(QString::fromUtf8(sheetXml)).captured(0).remove(Format);
}

struct CopiedCell {
    const char* name;
    const char* reference;
    const char* xml; // as the copy holds it
};

void PrintTo(const CopiedCell& c, std::ostream* out) { *out << c.name; }

class CalculationCopyTest : public ::testing::TestWithParam<CopiedCell> {
protected:
    QTemporaryDir m_dir;
};

TEST_P(CalculationCopyTest, HoldsTheCellAsTheProgramReadIt)
{
    const CopiedCell& c = GetParam();
    const QString file = m_dir.filePath(QStringLiteral("订单.xls"));
    officetest::writeBytes(file, spreadsheetXml(OrderRows));
    const QString copy = m_dir.filePath(QStringLiteral("订单.xlsx"));
    ASSERT_TRUE(office::writeCalculationCopy(*office::Workbook::open(file), copy));
    const QByteArray sheet = officetest::zipEntry(copy, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(cellXml(sheet, QString::fromUtf8(c.reference)), QString::fromUtf8(c.xml));
    EXPECT_TRUE(officetest::zipEntry(copy, QStringLiteral("xl/workbook.xml")).contains(R"(<sheet name="订单")"));
}

INSTANTIATE_TEST_SUITE_P(Cells, CalculationCopyTest,
    ::testing::Values(CopiedCell { "Text", "A1", R"(<c r="A1" t="inlineStr"><is><t>T001</t></is></c>)" },
        CopiedCell { "Number", "C1", R"(<c r="C1"><v>12</v></c>)" },
        // LibreOffice's own reading of the file drops these two.
        CopiedCell { "TruthValue", "D1", R"(<c r="D1" t="b"><v>1</v></c>)" },
        CopiedCell { "ErrorValue", "F2", R"(<c r="F2" t="e"><v>#N/A</v></c>)" },
        // ... and cuts the text at its superscript run.
        CopiedCell { "RichTextWhole", "F1", R"(<c r="F1" t="inlineStr"><is><t>面积 m2 加急</t></is></c>)" },
        // 2024-05-03 is day 45415 in both counts; 1900-01-05 is LibreOffice's day 6 (the
        // spreadsheet program's 5, which LibreOffice reads as 1900-01-04).
        CopiedCell { "Date", "B1", R"(<c r="B1"><v>45415</v></c>)" },
        CopiedCell { "DateOfJanuary1900", "B2", R"(<c r="B2"><v>6</v></c>)" },
        // Formulas without results, in A1 form.
        CopiedCell { "Formula", "D5", R"(<c r="D5"><f>IF($D$1,"已付","未付")</f></c>)" },
        CopiedCell { "FormulaOfTheSameColumn", "D6", R"(<c r="D6"><f>AND(D$1,D$2)</f></c>)" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A workbook counting its dates from 1904 is written in that count, and says so: a formula
// subtracting dates or taking a date's number gets what the shop's spreadsheet gets. A number
// under a date format shows that count's day.
TEST_F(CalculationCopyTest, A1904WorkbookKeepsItsCount)
{
    const QString file = m_dir.filePath(QStringLiteral("mac.xls"));
    officetest::writeBytes(file,
        spreadsheetXml(R"(<Row><Cell ss:StyleID="day"><Data ss:Type="DateTime">1904-01-02T00:00:00.000</Data></Cell>)"
                       R"(<Cell ss:StyleID="day"><Data ss:Type="Number">2</Data></Cell>)"
                       R"(<Cell ss:Formula="=RC[-2]*1"/></Row>)",
            R"(<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel"><Date1904/></ExcelWorkbook>)"));
    const auto reading = office::Workbook::open(file);
    officetest::expectCells(*reading->sheet(QStringLiteral("订单")),
        { { 1, 1, "1904-01-02", office::CellKind::Date }, { 1, 2, "1904-01-03", office::CellKind::Date } });
    const QString copy = m_dir.filePath(QStringLiteral("mac.xlsx"));
    ASSERT_TRUE(office::writeCalculationCopy(*reading, copy));
    const QByteArray sheet = officetest::zipEntry(copy, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(cellXml(sheet, QStringLiteral("A1")), QStringLiteral(R"(<c r="A1"><v>1</v></c>)"));
    EXPECT_EQ(cellXml(sheet, QStringLiteral("B1")), QStringLiteral(R"(<c r="B1"><v>2</v></c>)"));
    EXPECT_EQ(cellXml(sheet, QStringLiteral("C1")), QStringLiteral(R"(<c r="C1"><f>A1*1</f></c>)"));
    EXPECT_TRUE(
        officetest::zipEntry(copy, QStringLiteral("xl/workbook.xml")).contains(R"(<workbookPr date1904="1"/>)"));
}

// Where the copy cannot hold the reading's sheets under their names (two alike but for case, a
// character no sheet name has), or its names or array formulas, none is written and LibreOffice reads the file itself;
// so does a reading whose reader keeps no formulas (.xlsx, whose cells LibreOffice reads as the program does).
TEST_F(CalculationCopyTest, IsNotWrittenWhereItCannotHoldTheReading)
{
    const QString copy = m_dir.filePath(QStringLiteral("copy.xlsx"));
    const QString twoAlike = m_dir.filePath(QStringLiteral("two.xls"));
    QByteArray xml = spreadsheetXml(OrderRows);
    xml.replace("</Workbook>", R"(<Worksheet ss:Name="订单"><Table/></Worksheet></Workbook>)");
    officetest::writeBytes(twoAlike, xml);
    EXPECT_FALSE(office::writeCalculationCopy(*office::Workbook::open(twoAlike), copy));
    const QString bracket = m_dir.filePath(QStringLiteral("bracket.xls"));
    officetest::writeBytes(bracket, spreadsheetXml(OrderRows, {}, "订单[1]"));
    EXPECT_FALSE(office::writeCalculationCopy(*office::Workbook::open(bracket), copy));
    // A name a formula may use, or an array formula: the copy holds neither.
    const QString named = m_dir.filePath(QStringLiteral("named.xls"));
    officetest::writeBytes(
        named, spreadsheetXml(OrderRows, R"(<Names><NamedRange ss:Name="单价" ss:RefersTo="=订单!R1C5"/></Names>)"));
    EXPECT_FALSE(office::writeCalculationCopy(*office::Workbook::open(named), copy));
    const QString array = m_dir.filePath(QStringLiteral("array.xls"));
    officetest::writeBytes(
        array, spreadsheetXml(R"x(<Row><Cell ss:ArrayRange="RC" ss:Formula="=SUM(R1C3:R2C3*R1C5:R2C5)"/></Row>)x"));
    EXPECT_FALSE(office::writeCalculationCopy(*office::Workbook::open(array), copy));
    EXPECT_FALSE(QFile::exists(copy));
    // A sheet's print titles are no name a formula uses.
    const QString titled = m_dir.filePath(QStringLiteral("titled.xls"));
    QByteArray titledXml = spreadsheetXml(OrderRows);
    titledXml.replace(
        "<Table>", R"(<Names><NamedRange ss:Name="Print_Titles" ss:RefersTo="=订单!R1"/></Names><Table>)");
    officetest::writeBytes(titled, titledXml);
    EXPECT_TRUE(office::writeCalculationCopy(*office::Workbook::open(titled), copy));
    QFile::remove(copy);
    const QString xlsx = m_dir.filePath(QStringLiteral("orders.xlsx"));
    officetest::writeZip(xlsx, officetest::minimalXlsx(R"(<row r="1"><c r="A1"><f>1+1</f></c></row>)"));
    EXPECT_FALSE(office::writeCalculationCopy(*office::Workbook::open(xlsx), copy));
    EXPECT_FALSE(QFile::exists(copy));
}

} // namespace
