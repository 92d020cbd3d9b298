// Web pages named .xls, as ERP systems and web back-ends write them, read as a spreadsheet program
// lays them out: every table one under the other, the headings and text around them as rows of
// their own, a table inside a cell spread over cells of its own, the page's declared charset.
// Each page is checked against the cells written out here and, where LibreOffice is installed,
// against what LibreOffice shows for the same file (its csv export), cell for cell and row for
// row, so that a row number read off the spreadsheet names the same order here.

#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"
#include "platform/office/WorkbookReaders.h"
#include "support/LibreOfficeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using office::Workbook;

namespace {

struct WebPage {
    const char* name;
    const char* charset; // what the page is written in, as its <meta> names it
    const char* html;
    // The sheet, a row a line and its cells apart by "|"; empty cells at a row's end left out.
    // A line break inside a cell is written "↵".
    const char* rows;
};

void PrintTo(const WebPage& page, std::ostream* out) { *out << page.name; }

QList<QStringList> gridOf(const char* rows)
{
    QList<QStringList> grid;
    for (const QString& row : QString::fromUtf8(rows).split(u'\n'))
        grid << row.split(u'|').replaceInStrings(QStringLiteral("↵"), QStringLiteral("\n"));
    return grid;
}

// Every cell of the first sheet against the expected rows, with the row and column counts.
void expectGrid(const Workbook& workbook, const QList<QStringList>& expected)
{
    const office::Sheet& sheet = *workbook.sheet(workbook.sheetNames().value(0));
    qsizetype columns = 0;
    for (const QStringList& row : expected)
        columns = std::max(columns, row.size());
    const office::CellRange range = sheet.usedRange();
    EXPECT_EQ(range.lastRow, expected.size());
    EXPECT_EQ(range.lastColumn, columns);
    QStringList differences;
    for (int row = 1; row <= std::max<int>(range.lastRow, expected.size()); ++row) {
        for (int column = 1; column <= std::max<int>(range.lastColumn, columns); ++column) {
            const QString want = expected.value(row - 1).value(column - 1);
            const QString got = sheet.cellText(row, column);
            if (got != want)
                differences << QStringLiteral("%1%2: \"%3\" instead of \"%4\"")
                                   .arg(office::columnLetters(column))
                                   .arg(row)
                                   .arg(got, want);
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

const WebPage Pages[] = {
    // An ERP's order export: a heading and a paragraph above a title table and the order table,
    // a total line under it and a closing paragraph. The first order is on row 7.
    { "TablesUnderHeadings", "utf-8",
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>导出</title>"
        "<style>td { mso-number-format: '\\@' }</style><script>var t = '<table><tr><td>假</td></tr></table>';</script>"
        "</head><body>\n<h2>订单导出</h2>\n<p>导出时间：今天上午</p>\n"
        "<table><tr><td>杭州小店 订单表</td></tr></table>\n"
        "<table border=1><thead><tr><th>订单号</th><th>买家</th><th>金额</th></tr></thead>\n"
        "<tbody><tr><td>S001</td><td>张三</td><td>12.5</td></tr>\n<tr><td>S002</td><td>李四 &amp; 王五</td>"
        "<td>3</td></tr></tbody></table>\n合计：两单\n<!-- <table><tr><td>注释</td></tr></table> -->"
        "<p>谢谢惠顾</p></body></html>",
        "订单导出\n"
        "\n"
        "导出时间：今天上午\n"
        "\n"
        "杭州小店 订单表\n"
        "订单号|买家|金额\n"
        "S001|张三|12.5\n"
        "S002|李四 & 王五|3\n"
        "合计：两单\n"
        "\n"
        "谢谢惠顾" },
    // The order table inside a layout table, with text before and after it in the same cell: it
    // takes three columns and two rows of its own, and the layout's next cell and row make room.
    { "TableNestedInALayoutTable", "utf-8",
        "<html><body><table><tr><td>左栏</td><td>订单如下<table><tr><td>订单号</td><td>金额</td><td>数量</td></tr>"
        "<tr><td>S001</td><td>12.5</td><td>2</td></tr></table>以上</td><td>右栏</td></tr>"
        "<tr><td colspan=\"2\">页脚</td><td>末</td></tr></table></body></html>",
        "左栏|订单如下|||右栏\n"
        "|订单号|金额|数量\n"
        "|S001|12.5|2\n"
        "|以上\n"
        "页脚||||末" },
    // Cells spanning rows and columns, a caption above the grid and under it text the page puts
    // between rows, a table nested three rows tall beside a cell spanning two rows.
    { "SpansCaptionAndTextBetweenRows", "utf-8",
        "<html><body><table><caption>订单明细</caption><tr><td rowspan=2>S001</td><td><table><tr><td>甲</td></tr>"
        "<tr><td>乙</td></tr><tr><td>丙</td></tr></table></td><td>3件</td></tr>错放的文字"
        "<tr><td>丁</td><td>4件</td></tr><tr><td colspan=3>备注：无</td></tr></table></body></html>",
        "订单明细\n"
        "错放的文字\n"
        "S001|甲|3件\n"
        "|乙\n"
        "|丙\n"
        "|丁|4件\n"
        "备注：无" },
    // Paragraphs and line breaks in cells and around tables: each <br> ends a row, each
    // paragraph and list item is set off by an empty row.
    { "ParagraphsBreaksAndLists", "utf-8",
        "<html><body><ul><li>第一条</li><li>第二条</li></ul><table><tr><td><p>地址</p><p>杭州市</p></td>"
        "<td>电话</td></tr><tr><td>西湖区<br>文三路<br><br>8号</td><td><br>空一行</td><td>x</td></tr>"
        "<tr></tr><tr><td>空行之后</td></tr></table>说明<br>第二行<div>同</div>一行</body></html>",
        "第一条\n"
        "\n"
        "第二条\n"
        "\n"
        "地址|电话\n"
        "\n"
        "杭州市\n"
        "西湖区||x\n"
        "文三路|空一行\n"
        "\n"
        "8号\n"
        "\n"
        "空行之后\n"
        "说明\n"
        "第二行同一行" },
    // Latin-1 as Windows-1252 (the euro sign at 0x80), as browsers and spreadsheets read it.
    { "Latin1Declared", "windows-1252",
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"></head><body>"
        "<h3>Commande</h3><table><tr><td>Café</td><td>naïve € ½</td></tr></table></body></html>",
        "Commande\n"
        "\n"
        "Café|naïve € ½" },
    { "Latin2Declared", "ISO-8859-2",
        "<html><head><meta charset=\"iso-8859-2\"></head><body><p>Łódź</p><table><tr><td>Zamówienie</td>"
        "<td>ąćęłńśźż</td></tr></table></body></html>",
        "Łódź\n"
        "\n"
        "Zamówienie|ąćęłńśźż" },
    { "GbkDeclared", "GBK",
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>"
        "<h3>订单导出</h3><table><tr><td>订单号</td><td>买家</td><td>地址</td></tr><tr><td>S001</td><td>张三</td>"
        "<td>浙江省杭州市西湖区</td></tr></table></body></html>",
        "订单导出\n"
        "\n"
        "订单号|买家|地址\n"
        "S001|张三|浙江省杭州市西湖区" },
    // A page as a spreadsheet program saves one: the spreadsheet's namespaces on <html>, the
    // workbook's settings in a conditional comment. It is a web page, not an XML workbook.
    { "SpreadsheetProgramsOwnPage", "utf-8",
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
        "xmlns=\"http://www.w3.org/TR/REC-html40\">\n<head>\n<meta http-equiv=Content-Type content=\"text/html; "
        "charset=utf-8\">\n<!--[if gte mso 9]><xml>\n <x:ExcelWorkbook>\n  <x:ExcelWorksheets>\n"
        "   <x:ExcelWorksheet>\n    <x:Name>订单</x:Name>\n   </x:ExcelWorksheet>\n  </x:ExcelWorksheets>\n"
        " </x:ExcelWorkbook>\n</xml><![endif]-->\n</head>\n<body link=blue vlink=purple>\n"
        "<table border=0 cellpadding=0 cellspacing=0 width=216 style='border-collapse:collapse;table-layout:fixed'>\n"
        " <col width=72 span=3>\n <tr height=19>\n  <td height=19 width=72>订单号</td>\n  <td width=72>买家</td>\n"
        "  <td width=72>金额</td>\n </tr>\n <tr height=19>\n  <td height=19>S001</td>\n  <td>张三</td>\n"
        "  <td align=right x:num>12.5</td>\n </tr>\n</table>\n</body>\n</html>\n",
        "订单号|买家|金额\n"
        "S001|张三|12.5" },
    // A back-end's page without <html>, the spreadsheet's namespace on the settings in its head.
    { "PageWithoutHtmlNamingTheSpreadsheet", "utf-8",
        "<head><meta http-equiv=\"Content-Type\" content=\"application/vnd.ms-excel; charset=utf-8\">"
        "<xml><x:ExcelWorkbook xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><x:ActiveSheet>0</x:ActiveSheet></x:ExcelWorkbook>"
        "</xml></head><table><tr><td>订单号</td><td>金额</td></tr><tr><td>S001</td><td>12.5</td></tr></table>",
        "0\n"
        "订单号|金额\n"
        "S001|12.5" },
};

class WebPageWorkbookTest : public ::testing::TestWithParam<WebPage> {
protected:
    // The page written in its charset to a file named .xls.
    QString writePage()
    {
        const WebPage& page = GetParam();
        QStringEncoder encoder(page.charset);
        EXPECT_TRUE(encoder.isValid()) << page.charset;
        const QByteArray bytes = encoder.encode(QString::fromUtf8(page.html));
        EXPECT_FALSE(encoder.hasError());
        const QString file = m_dir.filePath(QStringLiteral("订单.xls"));
        officetest::writeBytes(file, bytes);
        return file;
    }

    QTemporaryDir m_dir;
};

TEST_P(WebPageWorkbookTest, ReadsAsTheSpreadsheetLaysItOut)
{
    const QString file = writePage();
    expectGrid(*Workbook::open(file), gridOf(GetParam().rows));
}

INSTANTIATE_TEST_SUITE_P(Pages, WebPageWorkbookTest, ::testing::ValuesIn(Pages),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Where the spreadsheet program the page is written for and LibreOffice part, the page reads as the
// spreadsheet program shows it; these pages are not compared with LibreOffice.
const WebPage SpreadsheetProgramPages[] = {
    // The spreadsheet program saves a cell of two lines with a <br> styled to stay in the cell:
    // both lines are one cell, the line break inside it (LibreOffice ignores the style and starts
    // a row, moving every later order down). A plain <br> still starts a row, in both programs.
    { "LineBreakInsideACell", "utf-8",
        "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><head><meta charset=\"utf-8\"></head><body>"
        "<table><tr><td>订单号</td><td>收件人</td><td>金额</td></tr>\n"
        "<tr><td>S001</td><td class=xl65>张三 <br style='mso-data-placement:same-cell'>\n 13800000000</td>"
        "<td>12.5</td></tr>\n<tr><td>S002</td><td>浙江省杭州市<BR STYLE=\"mso-data-placement: same-cell\">西湖区"
        "<br style='mso-data-placement:same-cell'>文三路1号</td><td>3</td></tr>\n"
        "<tr><td>S003</td><td>李四<br>13900000000</td><td>7</td></tr></table></body></html>",
        "订单号|收件人|金额\n"
        "S001|张三↵13800000000|12.5\n"
        "S002|浙江省杭州市↵西湖区↵文三路1号|3\n"
        "S003|李四|7\n"
        "|13900000000" },
    // A <meta> naming an encoding ASCII is not part of, on a page whose bytes are ASCII and
    // UTF-8: read as UTF-8, as browsers read such a page (LibreOffice reads it in the encoding
    // named, one cell of junk).
    { "MetaNamesUtf16", "utf-8",
        "<html><head><meta charset=\"utf-16\"></head><body><table><tr><td>S001</td><td>张三</td></tr></table>"
        "</body></html>",
        "S001|张三" },
    { "MetaNamesUtf32", "utf-8",
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-32LE\"></head><body>"
        "<table><tr><td>S001</td><td>张三</td></tr></table></body></html>",
        "S001|张三" },
    { "MetaNamesEbcdic", "utf-8",
        "<html><head><meta charset=\"ibm037\"></head><body><table><tr><td>S001</td><td>张三</td></tr></table>"
        "</body></html>",
        "S001|张三" },
};

INSTANTIATE_TEST_SUITE_P(SpreadsheetProgramPages, WebPageWorkbookTest, ::testing::ValuesIn(SpreadsheetProgramPages),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

class WebPageReadByLibreOfficeTest : public WebPageWorkbookTest {
protected:
    // LibreOffice's own reading of the file: its sheet saved as UTF-8 comma-separated text, read
    // by Python's csv module.
    QList<QStringList> libreOfficeRows(const QString& file)
    {
        const QString out = m_dir.filePath(QStringLiteral("csv"));
        const testsupport::OfficeRun run = testsupport::runLibreOffice(m_dir.filePath(QStringLiteral("profile")),
            { QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                QStringLiteral("--outdir"), out, file },
            240000);
        if (!run.finished) {
            ADD_FAILURE() << "soffice did not finish";
            return {};
        }
        const QString csv = QDir(out).entryInfoList(QDir::Files).value(0).filePath();
        return officetest::csvRowsByPython(csv);
    }
};

TEST_P(WebPageReadByLibreOfficeTest, ReadsAsLibreOfficeShowsIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString file = writePage();
    const QList<QStringList> shown = libreOfficeRows(file);
    ASSERT_FALSE(shown.isEmpty());
    expectGrid(*Workbook::open(file), shown);
}

INSTANTIATE_TEST_SUITE_P(Pages, WebPageReadByLibreOfficeTest, ::testing::ValuesIn(Pages),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A page too large for the memory allowed is refused once the part read shows it, and a cell text
// longer than a cell holds where it passes the limit: each page below ends in the other fault, so
// a reader that took in the whole page first would have met that one instead.
TEST(WebPageLimitsTest, APageIsRefusedAtTheFirstFaultWithoutReadingOn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.xls"));
    const QByteArray rows = QByteArray("<tr><td>S001</td><td>张三</td><td>12.5</td></tr>\n").repeated(600000);
    const QByteArray longCell = "<tr><td>" + QByteArray(40000, 'x') + "</td></tr>";
    officetest::writeBytes(file, "<html><body><table>" + rows + longCell + "</table></body></html>");
    try {
        office::detail::readHtmlTable(file, size_t(16) << 20);
        ADD_FAILURE() << "read within a budget it does not fit";
    } catch (const office::WorkbookError& error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("工作簿太大，内存不足，无法读取：") + file + QStringLiteral("（第")))
            << error.message().toStdString();
    }
    officetest::writeBytes(file, "<html><body><table>" + longCell + rows + "</table></body></html>");
    EXPECT_EQ(officetest::refusal(file),
        QStringLiteral("文件已损坏，无法读取：") + file
            + QStringLiteral("（单元格A1：文字超过32767个字符，单元格容纳不下）"));
}

} // namespace
