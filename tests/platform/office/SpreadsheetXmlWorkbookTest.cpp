// XML workbooks of the 2003 kind as PHP back-ends and marketplaces write them: read whatever their
// nesting, their sheet count or the blanks before their declaration, and a text longer than a cell
// holds refused where it passes the limit, before the rest of the file is read.

#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"
#include "support/LibreOfficeRun.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iterator>

using office::Workbook;

namespace {

const QString Damaged = QStringLiteral("文件已损坏，无法读取：");

QByteArray workbookXml(const QByteArray& worksheets)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)"
        + worksheets + "</Workbook>\n";
}

QByteArray oneCell(const QByteArray& data)
{
    return R"(<Worksheet ss:Name="订单"><Table><Row><Cell>)" + data + "</Cell></Row></Table></Worksheet>";
}

class SpreadsheetXmlWorkbookTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString file = m_dir.filePath(QStringLiteral("export.xls"));
        officetest::writeBytes(file, bytes);
        return file;
    }

    QTemporaryDir m_dir;
};

// Rich text nested as deep as a real file nests it reads to its text, on a thread with a small
// stack, as the import's worker is; nesting deeper than the .xlsx reader takes is refused where it
// passes the limit, before the XML reader has taken in a million levels (seconds and a hundred
// megabytes of its own).
TEST_F(SpreadsheetXmlWorkbookTest, RichTextNestedReadsItsTextUpToTheDepthLimit)
{
    const struct {
        int levels;
        const char* text;
        QString error;
    } cases[] = {
        // The workbook, sheet, table, row, cell and data elements take six levels.
        { 250, "张三", {} },
        { 1000000, "", QStringLiteral("（工作表“订单” 第2行：元素嵌套超过256层）") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        const QString file = write(workbookXml(oneCell(R"(<Data ss:Type="String">张)"
            + QByteArray("<B>").repeated(c.levels) + "三" + QByteArray("</B>").repeated(c.levels) + "</Data>")));
        QString text, error;
        QThread* worker = QThread::create([&] {
            try {
                text = Workbook::open(file)->sheet(QStringLiteral("订单"))->cellText(1, 1);
            } catch (const office::WorkbookError& e) {
                error = e.message();
            }
        });
        worker->setStackSize(256 * 1024);
        worker->start();
        worker->wait();
        delete worker;
        EXPECT_EQ(error, c.error.isEmpty() ? QString() : Damaged + file + c.error);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

// A workbook of more sheets than any shop sends is refused at the first one past the limit.
TEST_F(SpreadsheetXmlWorkbookTest, MoreSheetsThanTheLimitAreRefused)
{
    const QString file = write(workbookXml(QByteArray("<Worksheet/>").repeated(200000)));
    EXPECT_EQ(officetest::refusal(file), Damaged + file + QStringLiteral("（第2行：工作表超过65536个）"));
}

// Dates, times and clocks as their cells' styles show them. The spreadsheet program writes a time
// of day alone as a time of day 0, 1899-12-31 (its 0th of January 1900), and counts from 1899-12-30
// only from 1 March 1900, past the 29 February 1900 it counts.
struct StyledCase {
    const char* name;
    const char* style; // the number format, ss:Format
    const char* data; // <Data ss:Type="...">...</Data>
    const char* text;
    // Whether LibreOffice shows the same text; where it does not, the row says why.
    bool asLibreOffice;
};

const StyledCase StyledCases[] = {
    { "TimeOfDayZero", "hh:mm:ss", R"(<Data ss:Type="DateTime">1899-12-31T01:00:00.000</Data>)", "01:00:00", true },
    { "MidnightOfDayZero", "hh:mm:ss", R"(<Data ss:Type="DateTime">1899-12-31T00:00:00.000</Data>)", "00:00:00", true },
    // The named times as the shop's Chinese locale shows them; LibreOffice ends "Short Time" with a
    // blank ("13:05 ").
    { "ShortTime", "Short Time", R"(<Data ss:Type="DateTime">1899-12-31T13:05:00.000</Data>)", "13:05", false },
    { "MediumTime", "Medium Time", R"(<Data ss:Type="DateTime">1899-12-31T13:05:07.000</Data>)", "1:05 下午", true },
    { "LongTime", "Long Time", R"(<Data ss:Type="DateTime">1899-12-31T09:05:07.000</Data>)", "09:05:07 上午", true },
    // "General Date" shows a date to the minute, in the program's one form; LibreOffice shows
    // 2026-12-1 9:15.
    { "GeneralDate", "General Date", R"(<Data ss:Type="Number">46357.385416666667</Data>)", "2026-12-01 09:15", false },
    { "FirstDay", "yyyy\\-mm\\-dd", R"(<Data ss:Type="DateTime">1900-01-01T00:00:00.000</Data>)", "1900-01-01", true },
    { "PastTheLeapDay", "yyyy\\-mm\\-dd", R"(<Data ss:Type="DateTime">1900-03-01T00:00:00.000</Data>)", "1900-03-01",
        true },
    { "ShortDate", "Short Date", R"(<Data ss:Type="DateTime">2026-12-01T00:00:00.000</Data>)", "2026-12-01", false },
    // LibreOffice's reader of these files drops the brackets of a clock that counts on and shows
    // 05:00; its .xlsx reader keeps them and shows what the spreadsheet program shows.
    { "ElapsedMinutes", "[mm]:ss", R"(<Data ss:Type="Number">0.0451388888888889</Data>)", "65:00", false },
    { "MinutesSecondsAndTenths", "mm:ss.0", R"(<Data ss:Type="Number">0.00359375</Data>)", "05:10.5", true },
    { "Fixed", "Fixed", R"(<Data ss:Type="Number">0.5</Data>)", "0.5", false },
};

QByteArray styledWorkbook()
{
    QByteArray styles = "<Styles>";
    QByteArray rows;
    int id = 0;
    for (const StyledCase& c : StyledCases) {
        const QByteArray name = "s" + QByteArray::number(++id);
        styles += R"(<Style ss:ID=")" + name + R"("><NumberFormat ss:Format=")" + c.style + R"("/></Style>)";
        rows += R"(<Row><Cell ss:StyleID=")" + name + R"(">)" + c.data + "</Cell></Row>";
    }
    return workbookXml(styles + R"(</Styles><Worksheet ss:Name="订单"><Table>)" + rows + "</Table></Worksheet>");
}

// A style without an ss:ID (the spreadsheet program for the Mac writes such) is no cell's style: the
// cells without a style of their own keep showing their numbers.
TEST_F(SpreadsheetXmlWorkbookTest, AStyleWithoutAnIdGivesNoCellItsFormat)
{
    const QString file = write(workbookXml(R"(<Styles><Style><NumberFormat ss:Format="yyyy\-mm\-dd"/></Style>
<Style ss:ID="s1"><NumberFormat ss:Format="yyyy\-mm\-dd"/></Style>
<Style ss:ID=""><NumberFormat ss:Format="hh:mm:ss"/></Style></Styles>
<Worksheet ss:Name="订单"><Table>
<Row><Cell><Data ss:Type="Number">13</Data></Cell></Row>
<Row><Cell ss:StyleID=""><Data ss:Type="Number">128.5</Data></Cell></Row>
<Row><Cell ss:StyleID="s1"><Data ss:Type="Number">13</Data></Cell></Row>
<Row><Cell><Data ss:Type="DateTime">2026-12-01T00:00:00.000</Data></Cell></Row>
</Table></Worksheet>)"));
    const auto workbook = Workbook::open(file);
    officetest::expectCells(*workbook->sheet(QStringLiteral("订单")),
        {
            { 1, 1, "13", office::CellKind::Number },
            { 2, 1, "128.5", office::CellKind::Number },
            // The style that has an ID still gives its cells their format.
            { 3, 1, "1900-01-13", office::CellKind::Date },
            { 4, 1, "2026-12-01", office::CellKind::Date },
        });
}

TEST_F(SpreadsheetXmlWorkbookTest, DatesTimesAndClocksShowAsTheirStylesSay)
{
    const auto workbook = Workbook::open(write(styledWorkbook()));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("订单"));
    ASSERT_NE(sheet, nullptr);
    int row = 0;
    for (const StyledCase& c : StyledCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheet->cellText(++row, 1), QString::fromUtf8(c.text));
    }
}

// The table's texts checked against LibreOffice's csv export where it shows what the spreadsheet
// program shows.
TEST_F(SpreadsheetXmlWorkbookTest, DatesTimesAndClocksShowAsLibreOfficeShowsThem)
{
    const QString file = write(styledWorkbook());
    const QString out = m_dir.filePath(QStringLiteral("csv"));
    const testsupport::OfficeRun run = testsupport::runLibreOffice(m_dir.filePath(QStringLiteral("profile")),
        { QStringLiteral("--infilter=MS Excel 2003 XML"), QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), out, file },
        240000, testsupport::ShopLocale);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const QList<QStringList> shown = officetest::csvRowsByPython(out + QStringLiteral("/export.csv"));
    ASSERT_EQ(shown.size(), qsizetype(std::size(StyledCases)));
    const auto workbook = Workbook::open(file);
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("订单"));
    for (int row = 1; row <= int(std::size(StyledCases)); ++row) {
        SCOPED_TRACE(StyledCases[row - 1].name);
        if (StyledCases[row - 1].asLibreOffice) {
            EXPECT_EQ(sheet->cellText(row, 1), shown[row - 1].value(0));
        }
    }
}

// The spreadsheet program writes a control character of a cell's text (CHAR(7), a character pasted
// from elsewhere) as a character reference, which XML does not allow; LibreOffice reads the file
// and keeps the character, and so does this program. A character the reader stands in for them,
// where the file holds it itself, stays what it is.
struct ControlCase {
    const char* name;
    const char* data; // the text of <Data ss:Type="String">
    const char* text;
    const char* formula = ""; // ss:Formula, none when empty
};

const ControlCase ControlCases[] = {
    { "Bell", "&#7;", "\a", "=CHAR(7)" },
    { "BellWithin", "a&#7;b", "a\ab" },
    { "Hexadecimal", "x&#x1F;y&#x1f;z", "x\x1Fy\x1Fz" },
    { "Padded", "&#0000001;&#x0008;", "\x01\x08" },
    { "EachControl",
        "&#1;&#2;&#3;&#4;&#5;&#6;&#8;&#11;&#12;&#14;&#15;&#16;&#17;&#18;&#19;&#20;&#21;&#22;&#23;"
        "&#24;&#25;&#26;&#27;&#28;&#29;&#30;&#31;",
        "\x01\x02\x03\x04\x05\x06\x08\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E"
        "\x1F" },
    { "TabAndLineBreak", "a&#9;b&#10;c", "a\tb\nc" },
    { "OtherReferences", "&#20013;&#x6587;&amp;&lt;", "中文&<" },
    { "NotAReference", "&amp;#7;", "&#7;" },
    // The spreadsheet program for the Mac writes them as they are, which XML does not allow either.
    { "RawBell", "a\ab", "a\ab" },
    { "RawFormFeed", "\f", "\f" },
    { "RawEachControl",
        "\x01\x02\x03\x04\x05\x06\x08\x0B\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F",
        "\x01\x02\x03\x04\x05\x06\x08\x0B\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F" },
    // U+FDD0, a character no text uses, written itself and as references, beside a control.
    { "StandIn", "\xEF\xB7\x90&#xFDD0;&#64976;&#7;\xEF\xB7\x90", "\xEF\xB7\x90\xEF\xB7\x90\xEF\xB7\x90\a\xEF\xB7\x90" },
};

QByteArray controlWorkbook()
{
    QByteArray rows;
    for (const ControlCase& c : ControlCases)
        rows += QByteArray("<Row><Cell") + (*c.formula ? QByteArray(" ss:Formula=\"") + c.formula + "\"" : "")
            + R"(><Data ss:Type="String">)" + c.data + "</Data></Cell></Row>";
    return workbookXml(R"(<Worksheet ss:Name="订单"><Table>)" + rows + "</Table></Worksheet>");
}

TEST_F(SpreadsheetXmlWorkbookTest, ControlCharactersAreKept)
{
    const auto workbook = Workbook::open(write(controlWorkbook()));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("订单"));
    ASSERT_NE(sheet, nullptr);
    int row = 0;
    for (const ControlCase& c : ControlCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheet->cellText(++row, 1), QString::fromUtf8(c.text));
    }
}

// LibreOffice opens the file as it opens any file (its own reader of these workbooks, by what the
// file holds) and shows the same texts.
TEST_F(SpreadsheetXmlWorkbookTest, ControlCharactersAreKeptAsLibreOfficeKeepsThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString file = write(controlWorkbook());
    const QString out = m_dir.filePath(QStringLiteral("csv"));
    const testsupport::OfficeRun run = testsupport::runLibreOffice(m_dir.filePath(QStringLiteral("profile")),
        { QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
            QStringLiteral("--outdir"), out, file },
        240000);
    ASSERT_TRUE(run.finished) << "soffice did not finish";
    const QList<QStringList> shown = officetest::csvRowsByPython(out + QStringLiteral("/export.csv"));
    ASSERT_EQ(shown.size(), qsizetype(std::size(ControlCases))) << run.output.toStdString();
    const auto workbook = Workbook::open(file);
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("订单"));
    for (int row = 1; row <= int(std::size(ControlCases)); ++row) {
        SCOPED_TRACE(ControlCases[row - 1].name);
        EXPECT_EQ(sheet->cellText(row, 1), shown[row - 1].value(0));
    }
}

// The file is read a piece of 64 KiB at a time: a control written as a reference, or U+FDD0 itself,
// that a piece's end cuts reads whole, wherever the cut falls.
TEST_F(SpreadsheetXmlWorkbookTest, ControlCharactersCutByAPieceEndReadWhole)
{
    // A comment in the cell pads the file up to the cut, as a cell's text could not.
    const QByteArray head = workbookXml(oneCell("")).left(workbookXml(oneCell("")).indexOf("</Cell>")) + "<!--";
    const QByteArray data = R"(--><Data ss:Type="String">)";
    constexpr qsizetype Piece = 64 * 1024;
    const struct {
        QByteArray written;
        QString text;
    } cases[] = {
        { "&#7;", QStringLiteral("\ay") },
        { "&#x0C;", QStringLiteral("\fy") },
        { "\xEF\xB7\x90", QString(QChar(char16_t(0xFDD0))) + u'y' },
    };
    for (const auto& c : cases) {
        // From the reference just before the end to it starting on the next piece.
        for (qsizetype cut = 0; cut <= c.written.size(); ++cut) {
            SCOPED_TRACE(c.written.toPercentEncoding().toStdString() + " cut after " + std::to_string(cut));
            const QByteArray xml = head + QByteArray(Piece - cut - head.size() - data.size(), 'x') + data + c.written
                + "y</Data></Cell></Row></Table></Worksheet></Workbook>\n";
            ASSERT_EQ(xml.indexOf(c.written), Piece - cut);
            EXPECT_EQ(Workbook::open(write(xml))->sheet(QStringLiteral("订单"))->cellText(1, 1), c.text);
        }
    }
}

// A message never quotes a character that cannot be seen: it names it by its number.
TEST_F(SpreadsheetXmlWorkbookTest, RefusalsNameInvisibleCharactersByTheirNumber)
{
    const struct {
        const char* name;
        QByteArray worksheets;
        QString reason;
    } cases[] = {
        // The sheet's name in the place of the fault.
        { "SheetName",
            R"(<Worksheet ss:Name="a&#7;b"><Table><Row ss:Index="2"/><Row ss:Index="1"/></Table></Worksheet>)",
            QStringLiteral("（工作表“aU+0007b” 第2行：第1行排在第2行之后，行的顺序不对）") },
        { "NulInText", oneCell(QByteArray(R"(<Data ss:Type="String">a)") + '\0' + "b</Data>"), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(workbookXml(c.worksheets));
        const QString message = officetest::refusal(file);
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(message, Damaged + file + c.reason);
        }
        for (const QChar ch : message)
            EXPECT_TRUE(ch.isPrint()) << "U+" << std::hex << int(ch.unicode()) << " in " << message.toStdString();
    }
}

// A sheet without a name is named by its place among all the workbook's sheets.
TEST_F(SpreadsheetXmlWorkbookTest, SheetsWithoutANameAreNamedByTheirPlace)
{
    const QString file = write(workbookXml(
        QByteArray("<Worksheet/>").repeated(20000) + oneCell(R"(<Data ss:Type="Number">7</Data>)") + "<Worksheet/>"));
    const auto workbook = Workbook::open(file);
    const QStringList names = workbook->sheetNames();
    ASSERT_EQ(names.size(), 20002);
    EXPECT_EQ(names.first(), QStringLiteral("Sheet1"));
    EXPECT_EQ(names[19999], QStringLiteral("Sheet20000"));
    EXPECT_EQ(names[20000], QStringLiteral("订单"));
    EXPECT_EQ(names.last(), QStringLiteral("Sheet20002"));
    EXPECT_EQ(workbook->sheet(QStringLiteral("订单"))->cellText(1, 1), QStringLiteral("7"));
}

// PHP pages print a line break or blanks before the declaration; a BOM may come before them.
TEST_F(SpreadsheetXmlWorkbookTest, BlanksBeforeTheDeclarationAreReadPast)
{
    const QByteArray xml = workbookXml(oneCell(R"(<Data ss:Type="String">张三</Data>)"));
    for (const QByteArray& lead : { QByteArray("\r\n"), QByteArray(" \n\t \n"), QByteArray("\xEF\xBB\xBF\n  ") }) {
        SCOPED_TRACE(lead.toPercentEncoding().toStdString());
        const QString file = write(lead + xml);
        EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("订单"))->cellText(1, 1), QStringLiteral("张三"));
    }
}

// Rich text in the web-page namespace near the top (<html:B>) leaves it an XML workbook.
TEST_F(SpreadsheetXmlWorkbookTest, RichTextInTheWebPageNamespaceIsNoWebPage)
{
    const QString file = write(workbookXml(oneCell(R"(<ss:Data ss:Type="String" )"
                                                   R"(xmlns:html="http://www.w3.org/TR/REC-html40">)"
                                                   "<html:B>张</html:B>三</ss:Data>")));
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("订单"))->cellText(1, 1), QStringLiteral("张三"));
}

// A text past what a cell holds is refused where it passes the limit, also when it is spread over
// rich-text elements: the file below breaks off after 8 MB, and a reader that took in the whole
// text first would have met that break instead.
TEST_F(SpreadsheetXmlWorkbookTest, ATextLongerThanACellIsRefusedBeforeTheFileEnds)
{
    const QByteArray head = workbookXml(oneCell("")).left(workbookXml(oneCell("")).indexOf("</Cell>"));
    const QString longText = QStringLiteral("（工作表“订单” 单元格A1：文字超过32767个字符，单元格容纳不下）");
    for (const QByteArray& data : { R"(<Data ss:Type="String">)" + QByteArray(8 << 20, 'x'),
             R"(<Data ss:Type="String">)" + QByteArray("<Font>" + QByteArray(1000, 'y') + "</Font>").repeated(8000),
             R"(<Data ss:Type="String"><B>)" + QByteArray("&#20013;").repeated(1 << 20) }) {
        const QString file = write(head + data);
        EXPECT_EQ(officetest::refusal(file), Damaged + file + longText);
    }
    // Outside a cell, no comment or text of a real file comes near megabytes: refused as one breaks
    // off the same way.
    const QString comment = write(head + "<!--" + QByteArray(8 << 20, 'x'));
    EXPECT_EQ(
        officetest::refusal(comment), Damaged + comment + QStringLiteral("（工作表“订单” 第2行：标记或文字太长）"));
    // The most a cell holds reads.
    const QString file = write(workbookXml(oneCell(R"(<Data ss:Type="String">)" + QByteArray(32767, 'z') + "</Data>")));
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("订单"))->cellText(1, 1).size(), 32767);
}

} // namespace
