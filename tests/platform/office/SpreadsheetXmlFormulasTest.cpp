// Formulas of XML workbooks of the 2003 kind: the spreadsheet program calculates every one when it
// opens the file, and back-ends that write the form without calculating leave <Data> out or put a
// 0 in it. Those cells count as uncalculated, so the import has the workbook calculated first.
// The spreadsheet program, which gives its version among the document properties, writes every
// result it calculated, an empty text and a 0 among them.

#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct FormulaCell {
    const char* name;
    QByteArray cell; // B1 of 订单
    bool counted;
    const char* text; // as read, before any calculation
    bool savedBySpreadsheet = false;
};

// The head the spreadsheet program writes ahead of the styles and sheets.
const QByteArray SpreadsheetHead = R"(<DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">
<Author>店长</Author><LastAuthor>店长</LastAuthor><Created>2026-11-30T08:00:00Z</Created><Version>16.00</Version>
</DocumentProperties>
<OfficeDocumentSettings xmlns="urn:schemas-microsoft-com:office:office"><AllowPNG/></OfficeDocumentSettings>
<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel"><WindowHeight>12000</WindowHeight>
<WindowWidth>20000</WindowWidth><ProtectStructure>False</ProtectStructure><ProtectWindows>False</ProtectWindows>
</ExcelWorkbook>
)";

// What a script copies of it: the properties and the workbook settings, without the program's
// version.
const QByteArray ScriptHead = R"(<DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">
<Author>backend</Author><Created>2026-11-30T08:00:00Z</Created></DocumentProperties>
<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel"><ProtectStructure>False</ProtectStructure>
</ExcelWorkbook>
)";

// A date and a time style, as a library writes them for a column of dates or times.
const QByteArray Styles = R"(<Styles><Style ss:ID="d"><NumberFormat ss:Format="yyyy\-mm\-dd"/></Style>
<Style ss:ID="t"><NumberFormat ss:Format="hh:mm:ss"/></Style></Styles>
)";

void PrintTo(const FormulaCell& c, std::ostream* out) { *out << c.name; }

class SpreadsheetXmlFormulasTest : public ::testing::TestWithParam<FormulaCell> { };

TEST_P(SpreadsheetXmlFormulasTest, FormulasWithoutAResultAreCountedInTheirOwnSheet)
{
    const FormulaCell& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.xls"));
    officetest::writeBytes(file,
        R"(<?xml version="1.0" encoding="UTF-8"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
)" + (c.savedBySpreadsheet ? SpreadsheetHead : ScriptHead)
            + Styles + R"(<Worksheet ss:Name="订单"><Table><Row><Cell><Data ss:Type="Number">12.5</Data></Cell>)"
            + c.cell + R"(</Row></Table></Worksheet>
<Worksheet ss:Name="notes"><Table><Row><Cell ss:Formula="=1+1"/></Row></Table></Worksheet>
</Workbook>
)");
    const auto workbook = office::Workbook::open(file);
    EXPECT_EQ(workbook->sheet(QStringLiteral("订单"))->cellText(1, 2), QString::fromUtf8(c.text));
    const office::UncalculatedFormulas& formulas = workbook->uncalculatedFormulas(QStringLiteral("订单"));
    EXPECT_EQ(formulas.cells, c.counted ? QStringList { QStringLiteral("订单!B1") } : QStringList());
    EXPECT_EQ(formulas.isPlaceholder(1, 2), c.counted);
    EXPECT_EQ(
        workbook->uncalculatedFormulas(QStringLiteral("notes")).cells, QStringList { QStringLiteral("notes!A1") });
}

INSTANTIATE_TEST_SUITE_P(Cells, SpreadsheetXmlFormulasTest,
    ::testing::Values(FormulaCell { "NoData", R"(<Cell ss:Formula="=RC[-1]*2"/>)", true, "" },
        FormulaCell { "EmptyData", R"(<Cell ss:Formula="=RC[-1]*2"><Data ss:Type="String"></Data></Cell>)", true, "" },
        FormulaCell {
            "PlaceholderZero", R"(<Cell ss:Formula="=RC[-1]*2"><Data ss:Type="Number">0</Data></Cell>)", true, "0" },
        // The 0 stands for "not calculated" whatever the cell's style shows it as.
        FormulaCell { "PlaceholderZeroUnderADate",
            R"(<Cell ss:StyleID="d" ss:Formula="=RC[-1]*2"><Data ss:Type="Number">0</Data></Cell>)", true,
            "1900-01-00" },
        FormulaCell { "PlaceholderZeroUnderATime",
            R"(<Cell ss:StyleID="t" ss:Formula="=RC[-1]*2"><Data ss:Type="Number">0</Data></Cell>)", true, "00:00:00" },
        // As the spreadsheet program writes it: the result it calculated.
        FormulaCell {
            "StoredResult", R"(<Cell ss:Formula="=RC[-1]*2"><Data ss:Type="Number">25</Data></Cell>)", false, "25" },
        FormulaCell { "StoredText",
            R"(<Cell ss:Formula="=&quot;S&quot;&amp;RC[-1]"><Data ss:Type="String">S12.5</Data></Cell>)", false,
            "S12.5" },
        // A 0 typed in, no formula.
        FormulaCell { "PlainZero", R"(<Cell><Data ss:Type="Number">0</Data></Cell>)", false, "0" },
        // The spreadsheet program's results: an empty text, a 0. A formula it left without any
        // <Data> holds none.
        FormulaCell { "ProgramsEmptyText",
            R"x(<Cell ss:Formula="=Comment(RC[-1])"><Data ss:Type="String"></Data></Cell>)x", false, "", true },
        FormulaCell { "ProgramsZero", R"(<Cell ss:Formula="=RC[-1]*0"><Data ss:Type="Number">0</Data></Cell>)", false,
            "0", true },
        FormulaCell { "ProgramsZeroUnderADate",
            R"(<Cell ss:StyleID="d" ss:Formula="=RC[-1]*0"><Data ss:Type="Number">0</Data></Cell>)", false,
            "1900-01-00", true },
        FormulaCell { "ProgramsNoData", R"(<Cell ss:Formula="=RC[-1]*2"/>)", true, "", true }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
