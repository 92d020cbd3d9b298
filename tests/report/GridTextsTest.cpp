// The grid's shared UTF-16 text store: texts read as Qt reads them, shared repeats, bulk fills.
#include "report/GridTexts.h"
#include "report/FlexGridModel.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace report;

// Texts decoded into the store read exactly as QString::fromUtf8 reads them, broken bytes included.
TEST(GridTexts, Utf8TextsReadAsFromUtf8ReadsThem)
{
    const std::string cases[] = {
        "",
        "abc",
        "0123456789abcdefghij", // past the eight-byte steps
        "货物名称",
        "mixed 汉字 and ascii over eight",
        "\xF0\x9F\x98\x80 outside the basic plane",
        "\xEF\xBB\xBF"
        "after a byte-order mark",
        "broken \xE6\xB1 sequence",
        "overlong \xC0\xAF",
        "surrogate \xED\xA0\x80",
        "truncated at the end \xE6",
        std::string("nul\0inside", 10),
    };
    GridTexts texts;
    for (const std::string& bytes : cases)
        texts.appendUtf8(bytes);
    ASSERT_EQ(texts.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts.at(i), QString::fromUtf8(cases[i].data(), qsizetype(cases[i].size()))) << i;
}

TEST(GridTexts, RepeatedTextsShareTheirCharactersAndCopiesStayApart)
{
    GridTexts texts;
    GridTexts::Repeat column;
    for (const char* text : { "已审核", "已审核", "待批准", "待批准", "已审核" })
        texts.appendUtf8(text, column);
    texts.appendAscii("12.5");
    texts.append(u"甲");
    EXPECT_EQ(texts.mid(0, 7), (QStringList { "已审核", "已审核", "待批准", "待批准", "已审核", "12.5", "甲" }));
    EXPECT_EQ(texts.spans()[0].offset, texts.spans()[1].offset);
    EXPECT_EQ(texts.indexOf(u"待批准"), 2);
    EXPECT_EQ(texts.indexOf(u"乙"), -1);

    const GridTexts kept = texts;
    texts.truncate(2);
    texts.append(u"乙");
    EXPECT_EQ(texts.mid(0, 10), (QStringList { "已审核", "已审核", "乙" }));
    EXPECT_EQ(kept.size(), 7);
    EXPECT_EQ(kept.at(6), "甲");
}

// The bulk fill shows what the list fill shows, keeps the rows before it, and leaves the texts it
// was given as they were when the grid's cells change afterwards.
TEST(FlexGridModel, RowsFilledFromAStoreBehaveAsRowsFilledFromAList)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.setTextMatrix(0, 0, QStringLiteral("编号"));
    grid.setTextMatrix(0, 1, QStringLiteral("名称"));
    GridTexts texts;
    for (const char* text : { "1", "甲", "2", "" })
        texts.appendUtf8(text);
    grid.replaceRowTexts(1, texts);
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.textMatrix(0, 1), "名称");
    EXPECT_EQ(grid.textMatrix(1, 1), "甲");
    EXPECT_EQ(grid.textView(2, 0), u"2");
    EXPECT_TRUE(grid.textMatrix(2, 1).isEmpty());

    grid.setTextMatrix(1, 1, QStringLiteral("乙"));
    grid.addItem(QStringLiteral("3\t丙"), 1);
    grid.removeItem(3);
    EXPECT_EQ(grid.textMatrix(1, 1), "丙");
    EXPECT_EQ(grid.textMatrix(2, 1), "乙");
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(texts.at(1), "甲");

    // Replaced again, from a list this time: the rows before stay, the bulk rows go.
    grid.replaceRows(2, { QStringLiteral("4"), QStringLiteral("丁") });
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.textMatrix(1, 1), "丙");
    EXPECT_EQ(grid.textMatrix(2, 1), "丁");
    grid.setRows(1);
    EXPECT_EQ(grid.textMatrix(0, 0), "编号");
}

// A cell set over and over keeps only its last text, however often its characters are given back.
TEST(FlexGridModel, CellsSetOverAndOverKeepTheirLastTexts)
{
    FlexGridModel grid;
    grid.setRows(50);
    grid.setCols(4);
    for (int round = 0; round < 2000; ++round) {
        for (int row = 0; row < 50; ++row)
            grid.setTextMatrix(row, round % 4, QStringLiteral("第%1轮第%2行").arg(round).arg(row));
    }
    for (int row = 0; row < 50; ++row) {
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(grid.textMatrix(row, col), QStringLiteral("第%1轮第%2行").arg(1996 + col).arg(row));
    }
}

// Moved in, the store's spans become the grid's own behind the rows kept before them; the store
// is left empty, and the grid behaves as one filled by copying.
TEST(FlexGridModel, RowsMovedInFromAStoreFollowTheRowsKept)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.setTextMatrix(0, 0, QStringLiteral("编号"));
    grid.setTextMatrix(0, 1, QStringLiteral("名称"));
    for (const int spare : { 0, 2 }) {
        GridTexts texts;
        texts.reserve(4 + spare, 0);
        for (const char* text : { "1", "甲", "2", "" })
            texts.appendUtf8(text);
        texts.squeeze(spare);
        grid.replaceRowTexts(1, std::move(texts));
        EXPECT_TRUE(texts.isEmpty());
        ASSERT_EQ(grid.rows(), 3);
        EXPECT_EQ(grid.textMatrix(0, 0), "编号");
        EXPECT_EQ(grid.textMatrix(1, 1), "甲");
        EXPECT_EQ(grid.textView(2, 0), u"2");
        EXPECT_TRUE(grid.textMatrix(2, 1).isEmpty());
    }
    grid.setTextMatrix(2, 1, QStringLiteral("乙"));
    grid.removeItem(1);
    EXPECT_EQ(grid.textMatrix(1, 1), "乙");
    EXPECT_THROW(grid.replaceRowTexts(1, GridTexts { QStringLiteral("odd") }), FlexGridError);
}

// A text replaced in place reads as its new text; the texts around it and a copy made before stay.
TEST(GridTexts, AReplacedTextLeavesTheOthers)
{
    GridTexts texts;
    GridTexts::Repeat column;
    for (const char* text : { "2024/1/2", "2024/1/2", "丙" })
        texts.appendUtf8(text, column);
    const GridTexts kept = texts;
    texts.replace(1, u"2024-01-02 00:00:00");
    EXPECT_EQ(texts.mid(0, 3), (QStringList { "2024/1/2", "2024-01-02 00:00:00", "丙" }));
    EXPECT_EQ(kept.at(1), "2024/1/2");
    EXPECT_THROW(texts.replace(3, u"past the end"), std::out_of_range);
    EXPECT_EQ(texts.size(), 3);
}

// A store filled past several runs, with a text longer than a run among them: the texts written
// first stay where they were (the store never moves what it holds), every text reads back, a copy
// appends apart from the original, and a grid that takes the store over reads the same cells.
TEST(GridTexts, TextsStayInPlaceWhileTheStoreGrowsPastARun)
{
    const auto textAt = [](int i) { return QStringLiteral("第%1行收货人").arg(i); };
    const QString longText = QString(GridTexts::Store::SlotUnits + 7, u'长');
    constexpr int Count = 300000; // about 3.3 million characters: four runs and more
    GridTexts texts;
    texts.append(textAt(0));
    const char16_t* const first = texts.view(0).utf16();
    for (int i = 1; i < Count; ++i) {
        texts.append(textAt(i));
        if (i == Count / 2)
            texts.append(longText);
    }
    EXPECT_EQ(texts.view(0).utf16(), first);
    ASSERT_EQ(texts.size(), Count + 1);
    EXPECT_EQ(texts.view(Count / 2 + 1), longText);
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(texts.view(i <= Count / 2 ? i : i + 1), textAt(i)) << i;

    GridTexts copy = texts;
    copy.append(u"副本");
    texts.append(u"原本");
    EXPECT_EQ(copy.at(Count + 1), "副本");
    EXPECT_EQ(texts.at(Count + 1), "原本");
    EXPECT_EQ(copy.view(Count / 2 + 1), longText);

    FlexGridModel grid;
    grid.setCols(1);
    texts.truncate(Count + 1);
    grid.replaceRowTexts(1, std::move(texts));
    ASSERT_EQ(grid.rows(), Count + 2);
    EXPECT_EQ(grid.textView(1, 0).utf16(), first);
    EXPECT_EQ(grid.textMatrix(Count / 2 + 2, 0), longText);
    EXPECT_EQ(grid.textMatrix(Count + 1, 0), textAt(Count - 1));
    EXPECT_EQ(copy.at(Count), textAt(Count - 1));
}

namespace report {
void PrintTo(const GridTextView& text, std::ostream* os) { *os << text.toString().toStdString(); }
} // namespace report

// One text as a list reads it from the database (UTF-8 bytes) and how the store keeps it: one byte
// a character for a text all in Latin-1, UTF-16 for any other. Broken bytes read as
// QString::fromUtf8 reads them, U+FFFD for each broken sequence, as the grid always showed them.
struct StoredText {
    const char* name;
    std::string bytes;
    bool latin1; // kept one byte a character
};

void PrintTo(const StoredText& text, std::ostream* os) { *os << text.name; }

class GridTextKept : public ::testing::TestWithParam<StoredText> { };

// Each text reads back, in the store, in a grid that takes it over and in a store its row is copied
// into (opening a document from the listed row), as Qt reads the bytes; the same text given as a
// QString is kept the same way and is equal to it; a UTF-16 text lies on an even address whatever
// went before it.
TEST_P(GridTextKept, ReadsAsQtReadsItsBytes)
{
    const StoredText& param = GetParam();
    const QString expected = QString::fromUtf8(param.bytes.data(), qsizetype(param.bytes.size()));
    GridTexts texts;
    texts.appendAscii("x"); // an odd number of bytes before each text
    texts.appendUtf8(param.bytes);
    texts.appendAscii("yyy");
    texts.append(expected);

    for (const qsizetype index : { 1, 3 }) {
        const GridTextView view = texts.view(index);
        EXPECT_EQ(view, expected);
        EXPECT_EQ(view.toString(), expected);
        EXPECT_EQ(view.size(), expected.size());
        EXPECT_EQ(view.isLatin1(), param.latin1 && !expected.isEmpty()) << index;
        if (!view.isEmpty() && !view.isLatin1()) {
            EXPECT_EQ(reinterpret_cast<quintptr>(view.utf16()) % alignof(char16_t), 0u) << index;
        }
    }
    EXPECT_EQ(texts.at(1), texts.at(3));
    EXPECT_EQ(texts.indexOf(expected), 1);
    if (expected.isEmpty()) {
        EXPECT_TRUE(texts.at(1).isNull());
    }

    FlexGridModel grid;
    grid.setCols(2);
    grid.replaceRowTexts(1, std::move(texts));
    EXPECT_EQ(grid.textMatrix(1, 1), expected);
    EXPECT_EQ(grid.textMatrix(2, 1), expected);
    EXPECT_EQ(grid.data(grid.index(1, 1)).toString(), expected);
    const bool number = !expected.isEmpty() && expected.front().isDigit();
    EXPECT_EQ(grid.data(grid.index(1, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
        number ? Qt::AlignRight : Qt::AlignLeft);

    GridTexts row;
    row.append(grid.textView(1, 1));
    EXPECT_EQ(row.at(0), expected);
    EXPECT_EQ(row.view(0).isLatin1(), param.latin1 && !expected.isEmpty());

    // A cell set by hand among the listed ones, and the list cut down: the texts stay.
    grid.setTextMatrix(2, 0, QStringLiteral("改"));
    grid.setRows(2);
    EXPECT_EQ(grid.textMatrix(1, 1), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, GridTextKept,
    ::testing::Values(StoredText { "Empty", "", true },
        // Order numbers, times, amounts, codes: one byte a character.
        StoredText { "Amount", "1234.50", true }, StoredText { "Time", "2026-01-01 08:05:00", true },
        StoredText { "AsciiPastEightBytes", "member123456@example.com", true },
        // A name or an address: UTF-16, two bytes a character where UTF-8 takes three.
        StoredText { "ChineseName", "收货人", false },
        StoredText { "DigitsThenChinese", "12号楼北京市海淀区中关村大街", false },
        StoredText { "OutsideTheBasicPlane", "\xF0\x9F\x98\x80", false },
        StoredText { "Accented", "caf\xC3\xA9", true }, StoredText { "Long", std::string(100000, 'a') + "乙", false },
        StoredText { "LongAscii", std::string(3 << 20, '7'), true },
        // Not UTF-8 at all: read as Qt reads it, a replacement character for each broken sequence.
        StoredText { "BrokenSequence", "broken \xE6\xB1 sequence", false },
        StoredText { "Latin1BytesNotUtf8", "caf\xE9", false },
        StoredText { "ByteOrderMark",
            "\xEF\xBB\xBF"
            "12",
            true },
        StoredText { "NulInside", std::string("nul\0inside", 10), true }),
    [](const ::testing::TestParamInfo<StoredText>& text) { return std::string(text.param.name); });
