// The in-memory sheet every reader fills: its blocks and its look-ups.

#include "platform/office/MemoryWorkbook.h"

#include <cstddef>
#include <gtest/gtest.h>

using office::CellKind;
using office::detail::BlockBytes;
using office::detail::MemorySheet;

namespace {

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
