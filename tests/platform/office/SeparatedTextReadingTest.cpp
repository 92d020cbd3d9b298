// Separated text as a spreadsheet program reads it: the separator it picks (quoted fields full of
// another separator, ties), the encodings it knows by their marks (UTF-32 too), byte-order marks
// left inside a file by joining two, "Unicode text" saved as .txt, and the reason a file with NUL
// bytes is no text.

#include "OfficeTestFiles.h"
#include "platform/GbkText.h"
#include "platform/office/Workbook.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using office::Workbook;

namespace {

QString cellsOf(const office::Sheet& sheet)
{
    const office::CellRange range = sheet.usedRange();
    QStringList rows;
    for (int row = 1; row <= range.lastRow; ++row) {
        QStringList cells;
        for (int column = 1; column <= range.lastColumn; ++column)
            cells << sheet.cellText(row, column);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('/'));
}

class SeparatedTextReadingTest : public ::testing::Test {
protected:
    // The file's cells, rows joined by "/" and cells by "|".
    QString read(const char* name, const QByteArray& bytes)
    {
        const QString file = m_dir.filePath(QString::fromUtf8(name));
        officetest::writeBytes(file, bytes);
        const auto workbook = Workbook::open(file);
        return cellsOf(*workbook->sheet(QString()));
    }

    QTemporaryDir m_dir;
};

// One file and the cells a spreadsheet program shows for it.
struct SeparatorCase {
    const char* name;
    QByteArray bytes;
    const char* cells;
};

void PrintTo(const SeparatorCase& c, std::ostream* out) { *out << c.name; }

class SeparatorChoiceTest : public SeparatedTextReadingTest, public ::testing::WithParamInterface<SeparatorCase> { };

TEST_P(SeparatorChoiceTest, SplitsAtTheSeparatorTheFileUses)
{
    EXPECT_EQ(read("orders.csv", GetParam().bytes), QString::fromUtf8(GetParam().cells));
}

QByteArray utf16LE(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar ch : text)
        bytes += QByteArray(1, char(ch.unicode() & 0xFF)) + char(ch.unicode() >> 8);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, SeparatorChoiceTest,
    ::testing::Values(
        // Each quoted field holds more semicolons than the records have commas: the quotes sit at
        // the commas, so the commas separate.
        SeparatorCase {
            "QuotedSemicolons", "\"a;b;c\",\"d;e;f\"\r\n\"g;h;i\",\"j;k;l\"\r\n", "a;b;c|d;e;f/g;h;i|j;k;l" },
        // A tab before quoted fields holding more commas than the records have tabs.
        SeparatorCase { "TabBeforeQuotedCommas", "x\t\"1,2,3\"\r\nz\t\"4,5,6\"\r\n", "x|1,2,3/z|4,5,6" },
        // A quote inside an unquoted field is a character, and does not keep its separator out.
        SeparatorCase {
            "InchesInUnquotedFields", "名称;尺寸\r\n屏幕;5\"\r\n屏幕;7\"\r\n", "名称|尺寸/屏幕|5\"/屏幕|7\"" },
        // As many records split by each: the one giving more fields.
        SeparatorCase { "TieGoesToMoreFields", "a,b;c;d\r\ne,f;g;h\r\n", "a,b|c|d/e,f|g|h" },
        // As many records and fields: comma, the separator of a .csv.
        SeparatorCase { "FullTieGoesToComma", "a;b,c\r\nd;e,f\r\n", "a;b|c/d;e|f" },
        // ... and tab in "Unicode text".
        SeparatorCase {
            "FullTieInUnicodeTextGoesToTab", utf16LE(QStringLiteral("a,b\tc\r\nd,e\tf\r\n")), "a,b|c/d,e|f" }),
    [](const ::testing::TestParamInfo<SeparatorCase>& row) { return std::string(row.param.name); });

// Two exports joined into one file each keep their byte-order mark; the second is no character of
// its cell, wherever in the file it falls.
TEST_F(SeparatedTextReadingTest, AByteOrderMarkInsideTheFileIsNoCharacter)
{
    const QByteArray part = "\xEF\xBB\xBF" + QStringLiteral("订单号,金额\r\nS001,12.5\r\n").toUtf8();
    EXPECT_EQ(read("joined.csv", part + part), QStringLiteral("订单号|金额/S001|12.5/订单号|金额/S001|12.5"));
    // The second mark exactly where the first piece of a large file ends.
    const QByteArray filler = "x\r\n";
    QByteArray large = "\xEF\xBB\xBF" + QByteArray("a,b\r\n");
    while (large.size() + filler.size() <= (1 << 20))
        large += filler;
    large += QByteArray((1 << 20) - large.size(), '\n');
    const QString file = m_dir.filePath(QStringLiteral("large.csv"));
    officetest::writeBytes(file, large + part);
    const auto workbook = Workbook::open(file);
    const office::Sheet& sheet = *workbook->sheet(QString());
    const int last = sheet.usedRange().lastRow;
    EXPECT_EQ(sheet.cellText(last - 1, 1), QStringLiteral("订单号"));
    EXPECT_EQ(sheet.cellText(last, 2), QStringLiteral("12.5"));
}

// A GBK file whose characters straddle where its first megabyte ends, with no byte that only a
// whole character ends at for far before it: every character reads whole.
TEST_F(SeparatedTextReadingTest, AGbkCharacterAcrossTheFirstMegabyteReadsWhole)
{
    for (const int shift : { 0, 1 }) {
        SCOPED_TRACE(shift);
        // One quoted field of 30,000 characters (two bytes each) over the end of the first
        // megabyte, which falls inside a character or between two.
        const QString field = QString(30000, QChar(u'张'));
        QByteArray bytes = "a,b\r\n";
        const int fieldStart = (1 << 20) - 59920 + shift;
        while (bytes.size() + 4 <= fieldStart - 2)
            bytes += "1,2\n";
        bytes += QByteArray(fieldStart - 2 - bytes.size(), 'x') + ",\"";
        bytes += platform::encodeGbk(field) + "\"\r\n" + platform::encodeGbk(QStringLiteral("李四,王五\r\n"));
        const QString file = m_dir.filePath(QStringLiteral("gbk.csv"));
        officetest::writeBytes(file, bytes);
        const auto workbook = Workbook::open(file);
        const office::Sheet& sheet = *workbook->sheet(QString());
        const int last = sheet.usedRange().lastRow;
        EXPECT_EQ(sheet.cellText(last - 1, 2), field);
        EXPECT_EQ(sheet.cellText(last, 1), QStringLiteral("李四"));
    }
}

// UTF-32 with its mark reads as the text it is, and "Unicode text" as a spreadsheet program
// saves it (UTF-16 with tabs) reads the same named .txt as named .csv.
TEST_F(SeparatedTextReadingTest, UnicodeTextReadsInEveryFormAndName)
{
    const QString text = QStringLiteral("订单号\t金额\r\nS001\t12.5\r\n");
    const QString cells = QStringLiteral("订单号|金额/S001|12.5");
    QByteArray utf32LE("\xFF\xFE\0\0", 4), utf32BE("\0\0\xFE\xFF", 4);
    for (const char32_t ch : text.toUcs4()) {
        for (int i = 0; i < 4; ++i) {
            utf32LE += char(ch >> (8 * i));
            utf32BE += char(ch >> (8 * (3 - i)));
        }
    }
    EXPECT_EQ(read("little.csv", utf32LE), cells);
    EXPECT_EQ(read("big.csv", utf32BE), cells);
    EXPECT_EQ(read("unicode.txt", utf16LE(text)), cells);
    EXPECT_EQ(read("unicode.csv", utf16LE(text)), cells);
    EXPECT_EQ(read("Orders.TXT", text.toUtf8()), cells);
}

// A spreadsheet program opens a .txt file as tab-separated text: a line without a tab is one cell,
// commas, semicolons and all, where the same bytes named .csv are split at their commas.
TEST_F(SeparatedTextReadingTest, ATxtFileIsSplitAtTabsOnly)
{
    const QByteArray addresses = "收件人,电话\r\n张三,13800000000\r\n李四;王五,021-1234\r\n";
    EXPECT_EQ(read("addresses.txt", addresses), QStringLiteral("收件人,电话/张三,13800000000/李四;王五,021-1234"));
    EXPECT_EQ(read("addresses.csv", addresses), QStringLiteral("收件人|电话/张三|13800000000/李四;王五|021-1234"));
    EXPECT_EQ(read("orders.txt", "订单号\t地址\r\nS001\t杭州市,西湖区\r\n"),
        QStringLiteral("订单号|地址/S001|杭州市,西湖区"));
    EXPECT_EQ(read("gbk.txt", platform::encodeGbk(QStringLiteral("张三,李四\r\n王五\r\n"))),
        QStringLiteral("张三,李四/王五"));
}

// A file with a NUL byte near its start is no text: the refusal says so. A .txt that is no text
// is refused the same way.
TEST_F(SeparatedTextReadingTest, AFileWithNulBytesIsRefusedSayingWhy)
{
    for (const char* name : { "binary.csv", "binary.xls", "binary.txt" }) {
        SCOPED_TRACE(name);
        const QString file = m_dir.filePath(QString::fromLatin1(name));
        officetest::writeBytes(file, QByteArray("a,b\r\n1,\0\0\0\x02", 10));
        EXPECT_EQ(officetest::refusal(file),
            QStringLiteral("不是可读取的Excel工作簿：%1（文件开头有空字节，它既不是文本文件，也不是.xlsx或.xls工作簿）")
                .arg(file));
    }
}

} // namespace
