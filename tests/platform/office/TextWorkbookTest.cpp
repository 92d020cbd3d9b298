// Workbooks that are text: separated text as shops get it (comma, tab or semicolon; UTF-8, GBK or
// UTF-16; marketplace ="…" cells), and what web back-ends send named .xls (a web page's table, an
// XML workbook of the 2003 kind, separated text). Each reads as a spreadsheet program shows it, and
// each keeps the sheet's limits with the .xlsx reader's words.

#include "OfficeTestFiles.h"
#include "platform/GbkText.h"
#include "platform/office/MemoryWorkbook.h"
#include "platform/office/Workbook.h"
#include "support/LibreOfficeRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;

namespace {

const QString Damaged = QStringLiteral("文件已损坏，无法读取：");

QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar ch : text) {
        const char low = char(ch.unicode() & 0xFF), high = char(ch.unicode() >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

class TextWorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QString refusal(const QString& file) { return officetest::refusal(file); }

    QTemporaryDir m_dir;
};

// One kind of separated text: the file's name and bytes, and three rows as the spreadsheet shows
// them (a header, an order with a long number and a comma inside quotes, a name with a leading zero
// code).
struct SeparatedKind {
    const char* name;
    const char* file;
    QByteArray bytes;
};

void PrintTo(const SeparatedKind& kind, std::ostream* out) { *out << kind.name; }

class SeparatedTextTest : public TextWorkbookTest, public ::testing::WithParamInterface<SeparatedKind> { };

const QString Rows = QStringLiteral("订单号%1买家%1地址\r\n"
                                    "123456789012345678%1张三%1\"杭州市, 西湖区; 文三路\"\r\n"
                                    "00123%1李四%1\"说\"\"好\"\"的\"\r\n");

QByteArray rowsWith(QChar separator) { return Rows.arg(separator).toUtf8(); }

TEST_P(SeparatedTextTest, ReadsEachFieldInItsOwnCell)
{
    const SeparatedKind& kind = GetParam();
    const QString file = path(QString::fromUtf8(kind.file));
    officetest::writeBytes(file, kind.bytes);
    const auto workbook = Workbook::open(file);
    const office::Sheet& sheet = *workbook->sheet(QStringLiteral("sheet1"));
    EXPECT_EQ(sheet.usedRange().lastRow, 3);
    EXPECT_EQ(sheet.usedRange().lastColumn, 3);
    officetest::expectCells(sheet,
        {
            { 1, 1, "订单号", CellKind::Text },
            { 1, 3, "地址", CellKind::Text },
            { 2, 1, "123456789012345678", CellKind::Text },
            { 2, 2, "张三", CellKind::Text },
            { 2, 3, "杭州市, 西湖区; 文三路", CellKind::Text },
            { 3, 1, "00123", CellKind::Text },
            { 3, 3, "说\"好\"的", CellKind::Text },
        });
}

INSTANTIATE_TEST_SUITE_P(Kinds, SeparatedTextTest,
    ::testing::Values(SeparatedKind { "Comma", "comma.csv", rowsWith(u',') },
        SeparatedKind { "Tab", "tab.csv", rowsWith(u'\t') },
        SeparatedKind { "Semicolon", "semicolon.csv", rowsWith(u';') },
        // "Unicode text" as a spreadsheet program saves it, and named .xls as web back-ends send it.
        SeparatedKind { "UnicodeTextLittleEndian", "unicode.csv", utf16(Rows.arg(QChar(u'\t')), true) },
        SeparatedKind { "UnicodeTextBigEndian", "unicode.csv", utf16(Rows.arg(QChar(u'\t')), false) },
        SeparatedKind { "UnicodeTextNamedXls", "unicode.xls", utf16(Rows.arg(QChar(u'\t')), true) },
        SeparatedKind { "TabNamedXls", "tab.xls", rowsWith(u'\t') },
        SeparatedKind { "CommaNamedXls", "comma.XLS", rowsWith(u',') },
        // Excel's own mark of the separator, a first line that is no row.
        SeparatedKind { "SeparatorLine", "sep.csv", "sep=;\r\n" + rowsWith(u';') },
        // Marketplaces keep long numbers as text so; the spreadsheet shows the text.
        SeparatedKind { "MarketplaceFormulas", "market.csv",
            QStringLiteral("订单号,买家,地址\r\n=\"123456789012345678\",=\"张三\",\"=\"\"杭州市, 西湖区; "
                           "文三路\"\"\"\r\n=\"00123\",李四,\"=\"\"说\"\"\"\"好\"\"\"\"的\"\"\"\r\n")
                .toUtf8() },
        SeparatedKind { "GbkWithByteOrderlessChinese", "gbk.csv", platform::encodeGbk(Rows.arg(QChar(u','))) }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// One encoding for the whole file: a stray byte in UTF-8 text (a field cut in the middle of a
// character) leaves the rest UTF-8 and shows as U+FFFD; GBK text, which forms a UTF-8 sequence
// by chance now and then, stays GBK.
TEST_F(TextWorkbookTest, OneEncodingIsChosenForTheWholeFile)
{
    const struct {
        const char* file;
        QByteArray bytes;
        const char* name;
        const char* address;
    } cases[] = {
        { "stray.csv", "姓名,地址\r\n张三,杭州\xB8\r\n", "张三", "杭州\xEF\xBF\xBD" },
        { "stray-first.csv", "\xB7姓名,地址\r\n张三,杭州\r\n", "张三", "杭州" },
        { "gbk.csv", platform::encodeGbk(QStringLiteral("姓名,地址\r\n张三,杭州市西湖区文三路\r\n")), "张三",
            "杭州市西湖区文三路" },
        // Some GBK characters are UTF-8 sequences as well (路 is C2 B7, 陆 C2 BD, 卢 C2 AC): the count
        // of the bytes that break UTF-8 decides.
        { "gbk-mixed.csv", platform::encodeGbk(QStringLiteral("姓名,地址\r\n张三,卢湾区陆家路\r\n")), "张三",
            "卢湾区陆家路" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        officetest::writeBytes(file, c.bytes);
        const auto workbook = Workbook::open(file);
        const office::Sheet& sheet = *workbook->sheet(QStringLiteral("sheet1"));
        EXPECT_EQ(sheet.cellText(2, 1), QString::fromUtf8(c.name));
        EXPECT_EQ(sheet.cellText(2, 2), QString::fromUtf8(c.address));
    }
}

// A file of megabytes is decoded a piece at a time: no character is cut in two where one piece
// ends and the next begins, whatever its encoding and however many bytes it takes.
TEST_F(TextWorkbookTest, CharactersAreWholeAcrossThePiecesOfALargeFile)
{
    // A first line of this length makes the second piece end inside a character in UTF-8 and
    // the first between the two halves of 😀 in UTF-16.
    QString text = QString(30, u'x') + QStringLiteral("\r\n");
    for (int row = 1; row <= 120000; ++row)
        text += QStringLiteral("%1,张三😀,\"说\"\"好\"\"\"\r\n").arg(row);
    QString gbkText = text;
    gbkText.replace(QStringLiteral("😀"), QStringLiteral("李"));
    const struct {
        const char* file;
        QByteArray bytes;
        const char* name;
    } cases[] = {
        { "utf8.csv", text.toUtf8(), "张三😀" },
        { "gbk.csv", platform::encodeGbk(gbkText), "张三李" },
        { "little.csv", utf16(text, true), "张三😀" },
        { "big.csv", utf16(text, false), "张三😀" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        officetest::writeBytes(file, c.bytes);
        const auto workbook = Workbook::open(file);
        const office::Sheet& sheet = *workbook->sheet(QString());
        EXPECT_EQ(sheet.usedRange().lastRow, 120001);
        int wrong = 0;
        for (int row = 1; row <= 120000; ++row) {
            wrong += sheet.cellText(row + 1, 1) != QString::number(row)
                || sheet.cellText(row + 1, 2) != QString::fromUtf8(c.name)
                || sheet.cellText(row + 1, 3) != QStringLiteral("说\"好\"");
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A sheet has 1,048,576 rows and 16,384 columns: a file going past them is refused as the .xlsx
// reader refuses one, not cut short without a word; blank lines and empty fields past them are
// no cells.
TEST_F(TextWorkbookTest, RowsAndColumnsPastTheSheetAreRefused)
{
    const QString rows = path(QStringLiteral("rows.csv"));
    officetest::writeBytes(rows, QByteArray("a\n").repeated(office::detail::MaxRows) + "\n\n");
    EXPECT_EQ(Workbook::open(rows)->sheet(QString())->usedRange().lastRow, office::detail::MaxRows);
    officetest::writeBytes(rows, QByteArray("a\n").repeated(office::detail::MaxRows) + "b\n");
    EXPECT_EQ(refusal(rows), Damaged + rows + QStringLiteral("（第1048577行：行数超过1048576）"));

    const QString columns = path(QStringLiteral("columns.xls"));
    officetest::writeBytes(columns, "a\n" + QByteArray("x\t").repeated(office::detail::MaxColumns) + "\t\t\n");
    EXPECT_EQ(Workbook::open(columns)->sheet(QString())->usedRange().lastColumn, office::detail::MaxColumns);
    officetest::writeBytes(columns, "a\n" + QByteArray("x\t").repeated(office::detail::MaxColumns) + "y\n");
    EXPECT_EQ(refusal(columns), Damaged + columns + QStringLiteral("（第2行：列数超过16384）"));
}

// A field longer than a cell holds is refused as soon as it passes the limit, so a file of one
// field of many megabytes is no more work than one a cell holds; the file is whole, so the refusal
// names the line too long for a cell, not a damaged file. A file whose cells pass the memory
// allowed is refused as too large, as an .xlsx one is.
TEST_F(TextWorkbookTest, CellsAndMemoryKeepTheWorkbookLimits)
{
    const QString longField = path(QStringLiteral("long.csv"));
    officetest::writeBytes(longField, "a,b\n1,\"" + QByteArray(32 << 20, 'x') + "\"\n");
    EXPECT_EQ(refusal(longField),
        QStringLiteral("第2行的文字太长，单元格容纳不下，无法读取：") + longField
            + QStringLiteral("（单元格B2：文字超过32767个字符）"));
    // A plain text of one line of Chinese, and a quoted field that starts on the line it names.
    const QString oneLine = path(QStringLiteral("announcement.txt"));
    officetest::writeBytes(oneLine, QByteArray("店铺公告").repeated(10000));
    EXPECT_EQ(refusal(oneLine),
        QStringLiteral("第1行的文字太长，单元格容纳不下，无法读取：") + oneLine
            + QStringLiteral("（单元格A1：文字超过32767个字符）"));
    officetest::writeBytes(longField, "a,b\n1,2\n3,\"\n" + QByteArray(70000, 'x') + "\"\n");
    EXPECT_EQ(refusal(longField),
        QStringLiteral("第3行的文字太长，单元格容纳不下，无法读取：") + longField
            + QStringLiteral("（单元格B3：文字超过32767个字符）"));
    // The most a cell holds still reads, wrapped as a marketplace writes it.
    officetest::writeBytes(longField, "=\"" + QByteArray(32767, 'y') + "\"\n");
    EXPECT_EQ(Workbook::open(longField)->sheet(QString())->cellText(1, 1).size(), 32767);

    const QString many = path(QStringLiteral("many.csv"));
    officetest::writeBytes(many, QByteArray("订单号,张三,13812345678,杭州市\r\n").repeated(100000));
    EXPECT_NO_THROW(office::detail::readCsv(many, size_t(64) << 20));
    try {
        office::detail::readCsv(many, size_t(4) << 20);
        ADD_FAILURE() << "read within a budget it does not fit";
    } catch (const WorkbookError& error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("工作簿太大，内存不足，无法读取：") + many + QStringLiteral("（第")))
            << error.message().toStdString();
    }
}

// An order file of megabytes with a long note near its start: read in the encoding it is in the
// note fits a cell, read in the other it does not (GBK's two bytes a character are two U+FFFD in
// UTF-8; UTF-8's three bytes read as GBK give a character and a half). A file is refused before
// its encoding is known only when both encodings refuse its start, so each file reads.
TEST_F(TextWorkbookTest, ALongNoteThatFitsAsItsFileIsEncodedReads)
{
    const QString note = QStringLiteral("请于周末前发货，外箱加固").repeated(2000); // 24,000 characters
    const QString header = QStringLiteral("订单号,收货人,电话,地址,备注\r\n");
    const QString first
        = QStringLiteral("S000001,张三,13812345678,杭州市西湖区文三路,") + note + QStringLiteral("\r\n");
    const QString order = QStringLiteral("S000002,李四,13912345678,上海市卢湾区陆家路,\r\n");
    const int orders = 48000; // 2.4 MB of GBK, 3 MB of UTF-8
    const struct {
        const char* name;
        std::function<QByteArray(const QString&)> encode;
    } cases[] = {
        { "Gbk", [](const QString& text) { return platform::encodeGbk(text); } },
        { "Utf8", [](const QString& text) { return text.toUtf8(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("orders.csv"));
        const QByteArray bytes = c.encode(header) + c.encode(first) + c.encode(order).repeated(orders);
        ASSERT_GT(bytes.size(), 2 << 20);
        officetest::writeBytes(file, bytes);
        const auto workbook = Workbook::open(file);
        const office::Sheet& sheet = *workbook->sheet(QString());
        EXPECT_EQ(sheet.cellText(2, 5), note);
        EXPECT_EQ(sheet.usedRange().lastRow, orders + 2);
        EXPECT_EQ(sheet.cellText(orders + 2, 2), QStringLiteral("李四"));
    }
}

// A page as web back-ends send it, laid out as LibreOffice shows it: GBK named by the page, the
// paragraph above the table and its caption as rows, a header of <th>, entities, white space as
// the page shows it, a <br> going on in the row below, a cell spanning columns and one spanning
// rows leaving the cells they cover empty, a table inside a cell spread over two cells (which
// widens its column for every row), and the second table under the first. Numbers stay the text
// the page writes (LibreOffice shows 00123 as 123).
TEST_F(TextWorkbookTest, AWebPageNamedXlsReadsAsTheSpreadsheetLaysItOut)
{
    const QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "<title>订单导出</title><style>td { color: red } </style>"
        "<script>var s = \"<table><tr><td>假的</td></tr></table>\";</script></head>\n<body><p>导出时间：今天</p>\n"
        "<!-- <table><tr><td>注释</td></tr></table> -->\n"
        "<TABLE border=1>\n<caption>订单</caption>\n<thead><tr><th>订单号</th><th>买家</th><th "
        "colspan=\"2\">收货</th></tr></thead>\n"
        "<tbody><tr><td style=\"mso-number-format:'\\@'\">00123</td>\n  <td>张&nbsp;三 &amp; 李四</td><td>杭州市<br>\n "
        " 西湖区</td>"
        "<td rowspan=2>&#36;5&#x20AC;</td></tr>\n"
        "<tr><td>  123456789012345678  "
        "</td><td><table><tr><td>里</td><td>面</td></tr></table></td><td>A&lt;B&gt;&quot;C&quot;</td></tr>\n"
        "<tr><td>3<td>没有结束标记<td>&unknown; & 5</tr>\n"
        "</tbody></TABLE>\n<table><tr><td>第二个表</td></tr></table></body></html>\n");
    const QString file = path(QStringLiteral("订单.xls"));
    officetest::writeBytes(file, platform::encodeGbk(page));
    const auto workbook = Workbook::open(file);
    EXPECT_EQ(workbook->sheetNames(), QStringList { QStringLiteral("订单") });
    const office::Sheet& sheet = *workbook->sheet(QStringLiteral("sheet1"));
    EXPECT_EQ(sheet.usedRange().lastRow, 9);
    EXPECT_EQ(sheet.usedRange().lastColumn, 5);
    officetest::expectCells(sheet,
        {
            { 1, 1, "导出时间：今天", CellKind::Text },
            { 2, 1, "", CellKind::Empty },
            { 3, 1, "订单", CellKind::Text },
            { 4, 1, "订单号", CellKind::Text },
            { 4, 2, "买家", CellKind::Text },
            { 4, 3, "", CellKind::Empty },
            { 4, 4, "收货", CellKind::Text },
            { 4, 5, "", CellKind::Empty },
            { 5, 1, "00123", CellKind::Text },
            { 5, 2, "张\u00A0三 & 李四", CellKind::Text },
            { 5, 4, "杭州市", CellKind::Text },
            { 5, 5, "$5€", CellKind::Text },
            { 6, 4, "西湖区", CellKind::Text },
            { 7, 1, "123456789012345678", CellKind::Text },
            { 7, 2, "里", CellKind::Text },
            { 7, 3, "面", CellKind::Text },
            { 7, 4, "A<B>\"C\"", CellKind::Text },
            { 7, 5, "", CellKind::Empty },
            { 8, 1, "3", CellKind::Text },
            { 8, 2, "没有结束标记", CellKind::Text },
            { 8, 4, "&unknown; & 5", CellKind::Text },
            { 9, 1, "第二个表", CellKind::Text },
        });

    // UTF-8 with its mark, and the page naming no encoding.
    const QString marked = path(QStringLiteral("marked.xls"));
    officetest::writeBytes(marked, "\xEF\xBB\xBF<table><tr><td>张三</td></tr></table>");
    EXPECT_EQ(Workbook::open(marked)->sheet(QString())->cellText(1, 1), QStringLiteral("张三"));
}

// An XML workbook of the 2003 kind: its sheets by name, rows and cells placed by ss:Index or after
// the one before, a cell merged across columns passing over them, and each type of value shown as
// the .xlsx reader shows it.
TEST_F(TextWorkbookTest, AnXmlWorkbookNamedXlsReadsItsSheets)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <Styles><Style ss:ID="s1"><NumberFormat ss:Format="@"/></Style></Styles>
 <Worksheet ss:Name="订单">
  <Table ss:ExpandedColumnCount="6" ss:ExpandedRowCount="5">
   <Column ss:Width="80"/>
   <Row><Cell ss:MergeAcross="1"><Data ss:Type="String">订单号与买家</Data></Cell><Cell><Data ss:Type="String">金额</Data></Cell></Row>
   <Row ss:Index="3"><Cell ss:StyleID="s1"><Data ss:Type="String">00123</Data></Cell><Cell><ss:Data ss:Type="String"
     xmlns="http://www.w3.org/TR/REC-html40"><B>张</B><Font html:Color="#FF0000">三</Font></ss:Data></Cell>
    <Cell><Data ss:Type="Number">128.5</Data></Cell><Cell ss:Index="5"><Data ss:Type="DateTime">2026-12-01T09:15:00.000</Data></Cell>
    <Cell><Data ss:Type="Boolean">1</Data></Cell><Cell><Data ss:Type="Error">#N/A</Data></Cell></Row>
   <Row><Cell ss:Index="2"><Data ss:Type="Number">13812345678</Data></Cell><Cell><Data ss:Type="DateTime">2026-12-02T00:00:00.000</Data></Cell></Row>
  </Table>
 </Worksheet>
 <Worksheet ss:Name="说明"><Table><Row><Cell><Data ss:Type="String">第二张表</Data></Cell></Row></Table></Worksheet>
</Workbook>
)";
    const QString file = path(QStringLiteral("export.xls"));
    officetest::writeBytes(file, xml);
    const auto workbook = Workbook::open(file);
    EXPECT_EQ(workbook->sheetNames(), (QStringList { QStringLiteral("订单"), QStringLiteral("说明") }));
    const office::Sheet& sheet = *workbook->sheet(QStringLiteral("订单"));
    EXPECT_EQ(sheet.usedRange().lastRow, 4);
    EXPECT_EQ(sheet.usedRange().lastColumn, 7);
    officetest::expectCells(sheet,
        {
            { 1, 1, "订单号与买家", CellKind::Text },
            { 1, 2, "", CellKind::Empty },
            { 1, 3, "金额", CellKind::Text },
            { 2, 1, "", CellKind::Empty },
            { 3, 1, "00123", CellKind::Text },
            { 3, 2, "张三", CellKind::Text },
            { 3, 3, "128.5", CellKind::Number },
            { 3, 4, "", CellKind::Empty },
            { 3, 5, "2026-12-01 09:15:00", CellKind::Date },
            { 3, 6, "TRUE", CellKind::Boolean },
            { 3, 7, "#N/A", CellKind::Error },
            { 4, 2, "13812345678", CellKind::Number },
            { 4, 3, "2026-12-02", CellKind::Date },
        });
    officetest::expectCells(*workbook->sheet(QStringLiteral("说明")), { { 1, 1, "第二张表", CellKind::Text } });

    const QString broken = path(QStringLiteral("broken.xls"));
    officetest::writeBytes(broken, xml.left(xml.indexOf("<Row ss:Index=\"3\">")) + "<Row><Cell></Row>");
    EXPECT_TRUE(refusal(broken).startsWith(Damaged + broken + QStringLiteral("（工作表“订单” 第")))
        << refusal(broken).toStdString();
}

// A file named .xls is read by what it holds; bytes that are no workbook and no text are still
// refused as not a workbook.
TEST_F(TextWorkbookTest, AFileNamedXlsIsReadByItsContent)
{
    officetest::writeZip(path(QStringLiteral("book.xlsx")),
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>zip</t></is></c></row>)"));
    const QString zip = path(QStringLiteral("zip.xls"));
    officetest::writeBytes(zip, officetest::readBytes(path(QStringLiteral("book.xlsx"))));
    EXPECT_EQ(Workbook::open(zip)->sheet(QStringLiteral("Data"))->cellText(1, 1), QStringLiteral("zip"));

    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } refused[] = {
        { "binary.xls", QByteArray("\x01\x02\x00\x04junk", 8),
            "（文件开头有空字节，它既不是文本文件，也不是.xlsx或.xls工作簿）" },
        { "empty.xls", QByteArray(), "" },
        { "other.xls", QByteArray("<?xml version=\"1.0\"?><note/>"), "" },
    };
    for (const auto& [name, bytes, why] : refused) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        officetest::writeBytes(file, bytes);
        EXPECT_EQ(refusal(file), QStringLiteral("不是可读取的Excel工作簿：") + file + QString::fromUtf8(why));
    }
}

// Files that LibreOffice writes in each text kind a shop gets, from orders typed as text, read
// here as an independent reader reads them: Python's csv module for separated text, and for a web
// page or an XML workbook LibreOffice itself, opening the file and saving what it shows as UTF-8
// text that Python's csv module reads. Every cell of the sheet is compared.
struct WrittenKind {
    const char* name;
    const char* filter; // LibreOffice's export filter and its options; none for a marketplace's file
    const char* file; // the name the file is sent under
    // How the oracle reads it: Python's csv module over the file itself in this encoding with
    // this separator; empty when LibreOffice reads it first.
    const char* encoding;
    const char* separator;
};

void PrintTo(const WrittenKind& kind, std::ostream* out) { *out << kind.name; }

class TextKindWrittenByLibreOfficeTest : public TextWorkbookTest, public ::testing::WithParamInterface<WrittenKind> {
protected:
    // Runs soffice on `input` with the given arguments; the output goes to folder `out`.
    bool convert(const QString& input, const QString& filter, const QString& out, const QStringList& extra = {})
    {
        const testsupport::OfficeRun run = testsupport::runLibreOffice(path(QStringLiteral("profile")),
            extra + QStringList { QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), out, input },
            180000);
        if (!run.finished) {
            ADD_FAILURE() << "soffice did not finish";
            return false;
        }
        return true;
    }
};

// Orders as a shop's sheet holds them, every field text: long numbers, leading zeros, an
// apostrophe, separators, quotes and markup inside fields, Chinese, characters beyond the basic
// plane. A line break inside a field is left out: LibreOffice's web-page reader, like Excel's,
// makes a <br> a new row.
const QByteArray SourceRows
    = "订单编号,买家,手机,金额,地址,备注,下单时间\r\n"
      "123456789012345678,张三,13812345678,128.50,\"浙江省杭州市西湖区, 文三路 8 号\",\"说\"\"好\"\"的\","
      "2026-12-01 09:15:00\r\n"
      "000123,李四,'0571-8888,0.10,上海市; 浦东新区,全角　空格,2026-12-02\r\n"
      "SF1234567890,王五,,1234.56,北京市 朝阳区,<b>&amp;</b>,\r\n"
      ",赵六,13900000000,-5,广州市,,2026-12-03 23:59:59\r\n"
      "7,Ünïcödé ½ €,+86 138,1e5,😀 表情,a=b,x\r\n";

// A marketplace's export: long numbers, codes with leading zeros and amounts kept as text by
// ="…", a quote doubled inside, an empty one, and a plain number beside them.
const QByteArray MarketplaceRows = "订单号,手机,金额,备注\r\n"
                                   "=\"123456789012345678\",=\"013812345678\",=\"80.50\",=\"x\"\"y\"\r\n"
                                   "=\"2026120100001\",=\"\",12,\"=\"\"含,逗号\"\"\"\r\n";

TEST_P(TextKindWrittenByLibreOfficeTest, ReadsAsAnIndependentReaderReadsIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const WrittenKind& kind = GetParam();
    const QString file = path(QString::fromLatin1(kind.file));
    if (*kind.filter) {
        const QString source = path(QStringLiteral("source.csv"));
        officetest::writeBytes(source, SourceRows);
        // Every column as text, as the orders were typed.
        ASSERT_TRUE(convert(source, QString::fromLatin1(kind.filter), path(QStringLiteral("written")),
            { QStringLiteral("--infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2/7/2") }));
        const QString written = QDir(path(QStringLiteral("written"))).entryInfoList(QDir::Files).value(0).filePath();
        ASSERT_FALSE(written.isEmpty());
        ASSERT_TRUE(QFile::rename(written, file));
    } else {
        officetest::writeBytes(file, MarketplaceRows);
    }

    QList<QStringList> expected;
    if (*kind.encoding) {
        expected = officetest::csvRowsByPython(
            file, QString::fromLatin1(kind.encoding), QString::fromLatin1(kind.separator));
    } else {
        // LibreOffice is told the marketplace's file is UTF-8 text; the others it knows by content.
        const QStringList filter
            = *kind.filter ? QStringList() : QStringList { QStringLiteral("--infilter=CSV:44,34,76,1") };
        ASSERT_TRUE(convert(
            file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), path(QStringLiteral("read")), filter));
        expected = officetest::csvRowsByPython(
            QDir(path(QStringLiteral("read"))).entryInfoList(QDir::Files).value(0).filePath(), QStringLiteral("utf-8"),
            QStringLiteral(","));
    }
    ASSERT_GE(expected.size(), 3);

    const auto workbook = Workbook::open(file);
    const office::Sheet& sheet = *workbook->sheet(workbook->sheetNames().value(0));
    const office::CellRange range = sheet.usedRange();
    EXPECT_EQ(range.firstRow, 1);
    EXPECT_EQ(range.lastRow, expected.size());
    EXPECT_EQ(range.lastColumn, expected.value(0).size());
    QStringList differences;
    for (int row = 1; row <= std::max<int>(range.lastRow, expected.size()); ++row) {
        for (int column = 1; column <= std::max<int>(range.lastColumn, expected.value(0).size()); ++column) {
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

INSTANTIATE_TEST_SUITE_P(Kinds, TextKindWrittenByLibreOfficeTest,
    ::testing::Values(
        WrittenKind { "CommaUtf8", "csv:Text - txt - csv (StarCalc):44,34,76", "orders.csv", "utf-8", "," },
        WrittenKind { "CommaGbk", "csv:Text - txt - csv (StarCalc):44,34,85", "orders.csv", "gb18030", "," },
        WrittenKind { "SemicolonGbk", "csv:Text - txt - csv (StarCalc):59,34,85", "orders.csv", "gb18030", ";" },
        WrittenKind { "UnicodeText", "csv:Text - txt - csv (StarCalc):9,34,65535", "orders.xls", "utf-16", "\t" },
        WrittenKind { "TabUtf8NamedXls", "csv:Text - txt - csv (StarCalc):9,34,76", "orders.xls", "utf-8", "\t" },
        WrittenKind { "WebPage", "html:HTML (StarCalc)", "orders.xls", "", "" },
        WrittenKind { "XmlWorkbook2003", "xml:MS Excel 2003 XML", "orders.xls", "", "" },
        WrittenKind { "MarketplaceFormulas", "", "orders.csv", "", "" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
