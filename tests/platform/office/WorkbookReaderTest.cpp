#include "OfficeTestFiles.h"
#include "platform/office/CellText.h"
#include "platform/office/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;

namespace {

struct CellCase {
    int row;
    int column;
    const char* text;
    CellKind kind;
};

void expectCells(const office::Sheet& sheet, const std::vector<CellCase>& cases)
{
    for (const CellCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%2").arg(office::columnLetters(c.column)).arg(c.row).toStdString());
        EXPECT_EQ(sheet.cellText(c.row, c.column), QString::fromUtf8(c.text));
        EXPECT_EQ(sheet.cellKind(c.row, c.column), c.kind);
    }
}

void expectRange(const office::CellRange& range, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    EXPECT_EQ(range.firstRow, firstRow);
    EXPECT_EQ(range.firstColumn, firstColumn);
    EXPECT_EQ(range.lastRow, lastRow);
    EXPECT_EQ(range.lastColumn, lastColumn);
}

class WorkbookReaderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(WorkbookCellTextTest, GeneralNumbersShowAsASpreadsheetShowsThem)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0, "0" },
        { 1, "1" },
        { -1.5, "-1.5" },
        { 12.5, "12.5" },
        { 0.1 + 0.2, "0.3" },
        { 13812345678.0, "13812345678" },
        { 999999999999999.0, "999999999999999" },
        { 123456789012345678.0, "1.23456789012346E+17" },
        { 1e15, "1E+15" },
        { 1234.5678, "1234.5678" },
        { 3.14159265358979, "3.14159265358979" },
        { 0.00001, "0.00001" },
        { 0.0000015, "1.5E-06" },
        { -0.0, "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(office::detail::generalNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(WorkbookCellTextTest, DateSerialsShowAsIsoDatesAndTimes)
{
    const struct {
        double serial;
        bool date1904;
        const char* text;
    } cases[] = {
        { 46368, false, "2026-12-12" },
        { 46368.75, false, "2026-12-12 18:00:00" },
        { 46368 + (10 * 3600 + 11 * 60 + 12) / 86400.0, false, "2026-12-12 10:11:12" },
        { 0.5, false, "12:00:00" },
        { 1, false, "1900-01-01" },
        { 59, false, "1900-02-28" },
        { 60, false, "1900-02-29" },
        { 61, false, "1900-03-01" },
        { 0, true, "1904-01-01" },
        { -1, false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(office::detail::dateSerialText(c.serial, c.date1904), QString::fromLatin1(c.text)) << c.serial;
}

TEST(WorkbookCellTextTest, DateFormatsAreToldFromNumberFormats)
{
    const struct {
        int id;
        const char* code;
        bool isDate;
    } cases[] = {
        { 0, "", false },
        { 14, "", true },
        { 22, "", true },
        { 31, "", true },
        { 2, "", false },
        { 49, "", false },
        { 164, "yyyy/m/d", true },
        { 164, "yyyy\"年\"m\"月\"d\"日\"", true },
        { 164, "[$-804]yyyy-mm-dd hh:mm", true },
        { 164, "[h]:mm", true },
        { 164, "0.00", false },
        { 164, "@", false },
        { 164, "[Red]0.00", false },
        { 164, "\"day \"0", false },
        { 164, "#,##0.00_);[Red](#,##0.00)", false },
        { 164, "0.00E+00", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(office::detail::isDateFormat(c.id, QString::fromUtf8(c.code)), c.isDate) << c.id << " " << c.code;
}

TEST(WorkbookColumnTest, LettersAndNumbersConvertBothWays)
{
    const struct {
        const char* letters;
        int number;
    } cases[] = { { "A", 1 }, { "Z", 26 }, { "AA", 27 }, { "AZ", 52 }, { "XFD", 16384 } };
    for (const auto& c : cases) {
        EXPECT_EQ(office::columnNumber(QString::fromLatin1(c.letters)), c.number);
        EXPECT_EQ(office::columnLetters(c.number), QString::fromLatin1(c.letters));
    }
    EXPECT_EQ(office::columnNumber(QStringLiteral("m")), 13);
    for (const char* bad : { "", " A", "A1", "1", "中" })
        EXPECT_EQ(office::columnNumber(QString::fromUtf8(bad)), 0) << bad;
    EXPECT_EQ(office::columnLetters(0), QString());
}

TEST_F(WorkbookReaderTest, XlsxFromAnotherWriterReadsTextNumbersDatesAndRichText)
{
    const QByteArray file = QFile::encodeName(path(QStringLiteral("订单.xlsx")));
    lxw_workbook* book = workbook_new(file.constData());
    lxw_worksheet* orders = workbook_add_worksheet(book, "Orders");
    lxw_worksheet* other = workbook_add_worksheet(book, "其他");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // Used range C3:H5: nothing in rows 1-2 or columns A-B.
    worksheet_write_string(orders, 2, 2, "收货人", nullptr);
    worksheet_write_number(orders, 2, 3, 13812345678.0, nullptr);
    worksheet_write_number(orders, 2, 4, 12.5, money);
    lxw_datetime paid = { 2026, 12, 12, 10, 11, 12 };
    worksheet_write_datetime(orders, 2, 5, &paid, stamp);
    lxw_datetime day = { 2026, 1, 5, 0, 0, 0 };
    worksheet_write_datetime(orders, 3, 5, &day, date);
    worksheet_write_datetime(orders, 3, 6, &paid, date); // date format on a value with a time
    worksheet_write_string(orders, 3, 2, "'13900001111", nullptr);
    worksheet_write_string(orders, 3, 3, "0123", nullptr);
    worksheet_write_boolean(orders, 3, 4, 1, nullptr);
    lxw_rich_string_tuple red = { bold, const_cast<char*>("红色") };
    lxw_rich_string_tuple plain = { nullptr, const_cast<char*>("粗体") };
    lxw_rich_string_tuple* runs[] = { &red, &plain, nullptr };
    worksheet_write_rich_string(orders, 4, 7, runs, nullptr);
    worksheet_write_number(orders, 4, 2, 123456789012345678.0, nullptr);
    worksheet_write_string(other, 0, 0, "x", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    const auto workbook = Workbook::open(path(QStringLiteral("订单.xlsx")));
    EXPECT_EQ(workbook->sheetNames(), (QStringList { QStringLiteral("Orders"), QStringLiteral("其他") }));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("oRDERS"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->name(), QStringLiteral("Orders"));
    expectRange(sheet->usedRange(), 3, 3, 5, 8);
    expectCells(*sheet,
        {
            { 3, 3, "收货人", CellKind::Text },
            { 3, 4, "13812345678", CellKind::Number },
            { 3, 5, "12.5", CellKind::Number },
            { 3, 6, "2026-12-12 10:11:12", CellKind::Date },
            { 4, 6, "2026-01-05", CellKind::Date },
            { 4, 7, "2026-12-12 10:11:12", CellKind::Date },
            { 4, 3, "'13900001111", CellKind::Text },
            { 4, 4, "0123", CellKind::Text },
            { 4, 5, "TRUE", CellKind::Boolean },
            { 5, 8, "红色粗体", CellKind::Text },
            { 5, 3, "1.23456789012346E+17", CellKind::Number },
            { 1, 1, "", CellKind::Empty },
            { 5, 4, "", CellKind::Empty },
            { 100, 100, "", CellKind::Empty },
        });
    EXPECT_NE(workbook->sheet(QStringLiteral("其他")), nullptr);
    EXPECT_EQ(workbook->sheet(QStringLiteral("Sheet1")), nullptr);
}

TEST_F(WorkbookReaderTest, XlsxPartsWrittenByHandCoverErrorsInlineStringsAndMissingReferences)
{
    const QByteArray xfs
        = R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>)"
          R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="49"/><xf numFmtId="0" quotePrefix="1"/></cellXfs>)";
    const QByteArray strings = R"(<si><t xml:space="preserve"> 前后空格 </t></si>)"
                               R"(<si><r><t>A</t></r><r><rPr><b/></rPr><t>B</t></r><rPh><t>ふりがな</t></rPh></si>)"
                               R"(<si><t>line_x000D_break</t></si><si><t>0123</t></si>)";
    const QByteArray data
        = R"(<row r="2"><c r="B2" t="e"><v>#N/A</v></c><c r="C2" t="inlineStr"><is><t>内联</t></is></c>)"
          R"(<c r="D2" s="1"><v>46368</v></c><c r="E2" t="s"><v>0</v></c></row>)"
          R"(<row><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c t="str"><f>A1</f><v>公式</v></c></row>)"
          R"(<row r="7"><c r="F7" s="2"><v>42</v></c><c r="G7" t="d"><v>2026-12-12T08:30:00</v></c><c r="H7" s="1"/><c r="A7" s="3" t="s"><v>3</v></c></row>)";
    officetest::writeZip(path(QStringLiteral("hand.xlsx")), officetest::minimalXlsx(data, xfs, strings));

    const auto workbook = Workbook::open(path(QStringLiteral("hand.xlsx")));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("data"));
    ASSERT_NE(sheet, nullptr);
    // The blank formatted cell H7 still counts toward the used range.
    expectRange(sheet->usedRange(), 2, 1, 7, 8);
    expectCells(*sheet,
        {
            { 2, 2, "#N/A", CellKind::Error }, { 2, 3, "内联", CellKind::Text }, { 2, 4, "2026-12-12", CellKind::Date },
            { 2, 5, " 前后空格 ", CellKind::Text }, { 3, 1, "AB", CellKind::Text },
            { 3, 2, "line\rbreak", CellKind::Text }, { 3, 3, "公式", CellKind::Text }, { 7, 6, "42", CellKind::Number },
            { 7, 7, "2026-12-12 08:30:00", CellKind::Date }, { 7, 8, "", CellKind::Empty },
            { 7, 1, "0123", CellKind::Text }, // typed as '0123: the apostrophe is a style, not text
        });
}

TEST_F(WorkbookReaderTest, Date1904WorkbooksCountFrom1904)
{
    const QByteArray xfs = R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)";
    officetest::writeZip(path(QStringLiteral("mac.xlsx")),
        officetest::minimalXlsx(
            R"(<row r="1"><c r="A1" s="1"><v>1</v></c></row>)", xfs, {}, R"(<workbookPr date1904="1"/>)"));
    EXPECT_EQ(Workbook::open(path(QStringLiteral("mac.xlsx")))->sheet(QStringLiteral("Data"))->cellText(1, 1),
        QStringLiteral("1904-01-02"));
}

TEST_F(WorkbookReaderTest, CsvInUtf8AndGbkKeepsFieldsAsWritten)
{
    const QByteArray body
        = "\r\n,姓名,\"手机\"\r\n,张三,'13812345678\r\n,\"李,四\",00123\n,\"说\"\"好\"\"的\",\"两\n行\"\n\n";
    const QByteArray gbk = "\r\n,\xD0\xD5\xC3\xFB,\"\xCA\xD6\xBB\xFA\"\r\n,\xD5\xC5\xC8\xFD,'13812345678\r\n";
    const struct {
        const char* file;
        QByteArray bytes;
        int lastRow;
    } files[] = {
        { "utf8-bom.csv", "\xEF\xBB\xBF" + body, 5 },
        { "utf8.csv", body, 5 },
        { "gbk.CSV", gbk, 3 },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        officetest::writeBytes(path(QString::fromLatin1(f.file)), f.bytes);
        const auto workbook = Workbook::open(path(QString::fromLatin1(f.file)));
        const QString baseName = QString::fromLatin1(f.file).section(QLatin1Char('.'), 0, 0);
        EXPECT_EQ(workbook->sheetNames(), QStringList { baseName });
        const office::Sheet* sheet = workbook->sheet(baseName.toUpper());
        ASSERT_NE(sheet, nullptr);
        expectRange(sheet->usedRange(), 2, 2, f.lastRow, 3);
        expectCells(*sheet,
            {
                { 2, 2, "姓名", CellKind::Text },
                { 2, 3, "手机", CellKind::Text },
                { 3, 2, "张三", CellKind::Text },
                { 3, 3, "'13812345678", CellKind::Text },
                { 1, 1, "", CellKind::Empty },
            });
        if (f.lastRow == 5) {
            expectCells(*sheet,
                {
                    { 4, 2, "李,四", CellKind::Text },
                    { 4, 3, "00123", CellKind::Text },
                    { 5, 2, "说\"好\"的", CellKind::Text },
                    { 5, 3, "两\n行", CellKind::Text },
                });
        }
    }
}

TEST_F(WorkbookReaderTest, LegacyXlsReadsSheetsValuesAndDates)
{
    const auto workbook = Workbook::open(officetest::fixturePath(QStringLiteral("orders_fixture.xls")));
    EXPECT_EQ(workbook->sheetNames(), (QStringList { QStringLiteral("Orders"), QStringLiteral("空表二") }));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("ORDERS"));
    ASSERT_NE(sheet, nullptr);
    expectRange(sheet->usedRange(), 3, 3, 5, 6);
    expectCells(*sheet,
        {
            { 3, 3, "收货人", CellKind::Text },
            { 4, 3, "张三", CellKind::Text },
            { 4, 4, "13812345678", CellKind::Number },
            { 4, 5, "12.5", CellKind::Number },
            { 4, 6, "2026-12-12 10:11:12", CellKind::Date },
            { 5, 4, "'13900001111", CellKind::Text },
            { 5, 5, "100", CellKind::Number },
            { 5, 6, "2026-01-05", CellKind::Date },
            { 2, 2, "", CellKind::Empty },
        });
    expectRange(workbook->sheet(QStringLiteral("空表二"))->usedRange(), 1, 1, 1, 1);
}

TEST_F(WorkbookReaderTest, UnreadableFilesFailWithAClearError)
{
    officetest::writeZip(
        path(QStringLiteral("valid.xlsx")), officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    const QByteArray valid = officetest::readBytes(path(QStringLiteral("valid.xlsx")));
    auto withoutWorkbook = officetest::minimalXlsx({});
    withoutWorkbook.erase(withoutWorkbook.begin() + 2);
    officetest::writeZip(path(QStringLiteral("noworkbook.xlsx")), withoutWorkbook);
    officetest::writeZip(
        path(QStringLiteral("badxml.xlsx")), officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></row>)"));
    officetest::writeZip(
        path(QStringLiteral("badref.xlsx")), officetest::minimalXlsx(R"(<row r="1"><c r="1A"><v>1</v></c></row>)"));
    officetest::writeZip(path(QStringLiteral("badstring.xlsx")),
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)"));
    officetest::writeZip(path(QStringLiteral("badnumber.xlsx")),
        officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>abc</v></c></row>)"));
    QByteArray flipped = valid;
    for (qsizetype i = 60; i < flipped.size() / 2; i += 7)
        flipped[i] = char(flipped[i] ^ 0x5A);
    QDir().mkpath(path(QStringLiteral("folder.xlsx")));
    const struct {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        { "missing.xlsx", {} },
        { "folder.xlsx", {} },
        { "empty.xlsx", QByteArray("") },
        { "text.xlsx", "just some text" },
        { "text.txt", "a,b,c" },
        { "truncated.xlsx", valid.left(valid.size() / 2) },
        { "flipped.xlsx", flipped },
        { "noworkbook.xlsx", {} },
        { "badxml.xlsx", {} },
        { "badref.xlsx", {} },
        { "badstring.xlsx", {} },
        { "badnumber.xlsx", {} },
        { "garbage.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x07') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        if (!c.bytes.isNull())
            officetest::writeBytes(file, c.bytes);
        try {
            Workbook::open(file);
            ADD_FAILURE() << "opened without error";
        } catch (const WorkbookError& error) {
            EXPECT_FALSE(error.message().isEmpty());
            EXPECT_TRUE(error.message().contains(file)) << error.message().toStdString();
        }
    }
}
