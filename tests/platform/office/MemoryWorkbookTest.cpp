// The in-memory sheet every reader fills: its blocks and its look-ups.

#include "platform/office/MemoryWorkbook.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <iterator>
#include <string_view>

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

} // namespace
