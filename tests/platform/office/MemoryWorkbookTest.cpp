// The in-memory sheet every reader fills: its blocks and its look-ups.

#include "platform/office/MemoryWorkbook.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <iterator>
#include <string_view>
#include <vector>

using office::CellKind;
using office::detail::BlockBytes;
using office::detail::MemorySheet;
using office::detail::SharedStrings;

namespace {

// The shared-string table gives back every text as it was given, whatever its characters, and keeps
// a text of characters below 256 one byte a character: a million order numbers and mail addresses
// cost their characters, not twice as many bytes.
TEST(MemoryWorkbook, SharedStringsKeepEachTextAsGivenAndNarrowOnesInABytePerCharacter)
{
    const QString longWide = QString(1500, QChar(u'货')) + QStringLiteral("end");
    const QString longNarrow = QString(1200, QLatin1Char('x'));
    const struct {
        const char* name;
        QString text;
        bool fromUtf8;
        size_t bytes; // in the table, before its end's four
    } cases[] = {
        { "ascii", QStringLiteral("T202600000001"), true, 13 },
        { "empty", QString(), true, 0 },
        { "latin1 from utf8", QStringLiteral("café"), true, 4 },
        { "latin1", QStringLiteral("naïve"), false, 5 },
        { "chinese", QStringLiteral("北京市海淀区"), true, 12 },
        { "mixed", QStringLiteral("pay1@例"), false, 12 },
        { "surrogate pair", QStringLiteral("a😀"), true, 6 },
        { "mark at the start", QStringLiteral("\uFEFFab"), true, 6 },
        { "long wide", longWide, true, size_t(longWide.size()) * 2 },
        { "long narrow", longNarrow, false, size_t(longNarrow.size()) },
    };
    SharedStrings strings;
    size_t bytes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray utf8 = c.text.toUtf8();
        EXPECT_TRUE(c.fromUtf8 ? strings.appendUtf8(std::string_view(utf8.constData(), size_t(utf8.size())))
                               : strings.append(c.text));
        bytes += c.bytes + sizeof(quint32);
        if (c.text.size() < 1024) {
            EXPECT_EQ(strings.usedBytes(), bytes);
        } else {
            bytes = strings.usedBytes(); // a long text is kept whole besides
        }
    }
    ASSERT_EQ(strings.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(strings.at(i), cases[i].text);
        EXPECT_FALSE(strings.at(i).isNull());
    }
}

// aligned_alloc takes only sizes that are whole numbers of the alignment; a row that packs into
// an odd number of bytes past a block gets a block rounded up, and its bytes stay where they went.
TEST(MemoryWorkbook, BlocksAreWholeNumbersOfTheirAlignment)
{
    BlockBytes blocks;
    for (const size_t size : { size_t(65537), size_t(3) * 1024 * 1024 + 7, size_t(3), size_t(200001) }) {
        SCOPED_TRACE(size);
        quint32 offset = 0;
        char* bytes = blocks.append(size, offset);
        bytes[0] = 'a';
        bytes[size - 1] = 'z';
        EXPECT_EQ(blocks.memoryBytes() % alignof(std::max_align_t), 0u);
        EXPECT_EQ(blocks.at(offset)[0], 'a');
        EXPECT_EQ(blocks.at(offset)[size - 1], 'z');
    }
}

// A cell asked for its text and then its kind, one asked again, cells asked right to left or
// past the last: each answers as stored, from wherever the look-up before stopped.
TEST(MemoryWorkbook, CellsAnswerInWhateverOrderTheyAreAsked)
{
    MemorySheet sheet(QStringLiteral("S"));
    ASSERT_TRUE(sheet.setValue(1, 1, 1.5, CellKind::Number));
    ASSERT_TRUE(sheet.setCell(1, 3, u"三", CellKind::Text));
    ASSERT_TRUE(sheet.setValue(1, 4, 1, CellKind::Boolean));
    ASSERT_TRUE(sheet.setValue(2, 2, 46000, CellKind::Date));
    const struct {
        int row, column;
        const char* text;
        CellKind kind;
    } asks[] = {
        { 1, 3, "三", CellKind::Text },
        { 1, 3, "三", CellKind::Text },
        { 1, 4, "TRUE", CellKind::Boolean },
        { 1, 4, "TRUE", CellKind::Boolean },
        { 1, 2, "", CellKind::Empty },
        { 1, 1, "1.5", CellKind::Number },
        { 1, 5, "", CellKind::Empty },
        { 1, 3, "三", CellKind::Text },
        { 1, 2, "", CellKind::Empty },
        { 2, 2, "2025-12-09", CellKind::Date },
        { 2, 2, "2025-12-09", CellKind::Date },
        { 1, 1, "1.5", CellKind::Number },
    };
    for (const auto& ask : asks) {
        SCOPED_TRACE(testing::Message() << ask.row << "," << ask.column);
        EXPECT_EQ(sheet.cellText(ask.row, ask.column), QString::fromUtf8(ask.text));
        EXPECT_EQ(sheet.cellKind(ask.row, ask.column), ask.kind);
    }
}

// A text with Chinese keeps its stretches of characters below 256 a byte each: every such text
// comes back as given, from the row that kept it and from rows that show it again, whether its
// narrow stretches are long or short, at its start, middle or end, or longer than a run holds.
TEST(MemoryWorkbook, TextsComeBackAsGivenFromTheirOwnRowAndLaterRows)
{
    QString alternating;
    while (alternating.size() < 32000)
        alternating += QStringLiteral("中abc货é");
    const QString cases[] = {
        QStringLiteral("北京市海淀区"),
        QStringLiteral("买家1234567"),
        QStringLiteral("买家4"),
        QStringLiteral("买家12"),
        QStringLiteral("12买家"),
        QStringLiteral("买12家"),
        QStringLiteral("买123家"),
        QStringLiteral("宝贝1999 纯棉短袖T恤 夏季新款"),
        QStringLiteral("éèà中ÿ\u0080x"),
        QString(300, QLatin1Char('x')) + QStringLiteral("中"),
        QString(300, QChar(u'货')) + QStringLiteral("ab"),
        QString(128, QChar(u'货')) + QString(128, QLatin1Char('y')) + QString(129, QChar(u'货')),
        QStringLiteral("a😀bcd😀"),
        QStringLiteral("plain latin1 é"),
        QString(),
        alternating,
    };
    MemorySheet sheet(QStringLiteral("S"));
    std::vector<MemorySheet::TextRef> kept;
    int column = 1;
    for (const QString& text : cases) {
        kept.push_back(sheet.keepText(text));
        ASSERT_TRUE(sheet.setKeptText(1, column++, kept.back(), CellKind::Text));
    }
    for (int row = 2; row <= 4; ++row) {
        for (size_t i = 0; i < kept.size(); ++i)
            ASSERT_TRUE(sheet.setKeptText(row, int(i) + 1, kept[i], CellKind::Text));
    }
    for (int row = 1; row <= 4; ++row) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << row << " text " << i);
            EXPECT_EQ(sheet.cellText(row, int(i) + 1), cases[i]);
            EXPECT_EQ(sheet.cellKind(row, int(i) + 1), CellKind::Text);
        }
    }
}

// Texts shown again in later rows are numbered up to a limit; those past it are found by their
// place in the texts, and all come back as kept.
TEST(MemoryWorkbook, TextsShownAgainPastTheNumberedOnesComeBackToo)
{
    constexpr int Texts = 70000;
    constexpr int Columns = 100;
    MemorySheet sheet(QStringLiteral("S"));
    std::vector<MemorySheet::TextRef> kept;
    for (int i = 0; i < Texts; ++i) {
        const QString text = (i % 2 ? QStringLiteral("收货人%1") : QStringLiteral("SKU-%1")).arg(i);
        kept.push_back(sheet.keepText(text));
        ASSERT_TRUE(sheet.setKeptText(1 + i / Columns, 1 + i % Columns, kept.back(), CellKind::Text));
    }
    constexpr int Again = Texts / Columns + 1;
    for (int i = 0; i < Texts; ++i)
        ASSERT_TRUE(sheet.setKeptText(Again + i / Columns, 1 + i % Columns, kept[size_t(i)], CellKind::Text));
    for (int i = 0; i < Texts; ++i) {
        const QString text = (i % 2 ? QStringLiteral("收货人%1") : QStringLiteral("SKU-%1")).arg(i);
        ASSERT_EQ(sheet.cellText(1 + i / Columns, 1 + i % Columns), text) << i;
        ASSERT_EQ(sheet.cellText(Again + i / Columns, 1 + i % Columns), text) << i;
    }
}

// Numbers and date serials come back as stored: whole numbers, short decimals, times of day in
// whole seconds and doubles of every other kind.
TEST(MemoryWorkbook, NumbersAndDateSerialsComeBackAsStored)
{
    const struct {
        double value;
        CellKind kind;
    } cases[] = {
        { 0, CellKind::Number },
        { -7, CellKind::Number },
        { 13800000003, CellKind::Number },
        { 0.625, CellKind::Number },
        { -0.000001, CellKind::Number },
        { 1.0 / 3, CellKind::Number },
        { 46023.45208333333, CellKind::Date },
        { 46025.45694444444, CellKind::Date },
        { 46023.0 + 37.0 / 86400, CellKind::Date },
        { 46023.5 + 1e-9, CellKind::Number },
        { 1e300, CellKind::Number },
        { -123456.789012, CellKind::Number },
        { 5e-324, CellKind::Number },
    };
    MemorySheet sheet(QStringLiteral("S"));
    int row = 1;
    for (const auto& c : cases)
        ASSERT_TRUE(sheet.setValue(row++, 1, c.value, c.kind));
    row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        const QString expected = c.kind == CellKind::Date ? office::detail::dateSerialText(c.value, false)
                                                          : office::detail::generalNumberText(c.value);
        EXPECT_EQ(sheet.cellText(row++, 1), expected);
    }
}

} // namespace
