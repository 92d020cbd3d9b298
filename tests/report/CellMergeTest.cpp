// Merging grid cells of equal text for print, in every mode, with flags and fixed rows and columns.
#include "report/CellMerge.h"
#include "report/ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Columns 100 units wide, rows 10 units high (twips drawn 1:1).
struct MergePage {
    FlexGridModel grid;
    // A single page: first index, last index, then -1 as the end. Four columns give { 0, 3, -1 }.
    std::vector<int> colBreaks;
    std::vector<int> rowBreaks;
    // Created in the constructor, once the texts have told how many rows and columns there are.
    std::unique_ptr<GridPrintCellTable> cells;

    // Fills the grid first and builds the cells from it last, so a test that changes a merge flag
    // afterwards builds the cells again before merging. There must be at least one row of texts,
    // and the first row sets the column count.
    MergePage(const std::vector<QStringList>& texts, int fixedRows = 1, int fixedCols = 1, bool flags = true)
    {
        const int rows = int(texts.size());
        const int cols = int(texts.front().size());
        reporttest::fillGrid(grid, rows, cols, 100, 10, fixedRows);
        grid.setFixedCols(fixedCols);
        for (int r = 0; r < rows; ++r) {
            grid.setRowTexts(r, texts[size_t(r)]);
            grid.setMergeRow(r, flags);
        }
        for (int c = 0; c < cols; ++c)
            grid.setMergeCol(c, flags);
        colBreaks = { 0, cols - 1, -1 };
        rowBreaks = { 0, rows - 1, -1 };
        cells = std::make_unique<GridPrintCellTable>(rows, cols);
        BuildHeaderCells(*cells, grid, { 1, 1 });
        BuildBodyCells(*cells, grid, { 1, 1 }, { 1, 1 }, colBreaks, rowBreaks);
    }

    // Changes the cells in place, so each mode needs a newly built page.
    void merge(int mode) { ApplyCellMerge(*cells, mode, grid, { 1, 1 }, colBreaks, rowBreaks); }
    PrintRect rect(int r, int c) const { return (*cells)(r, c).rect(); }
    // The cell's rectangle as built: columns and rows of the grid.
    static PrintRect span(int r0, int c0, int r1, int c1)
    {
        // The indexes are inclusive, and the right and bottom edges lie one cell further on:
        // span(1, 1, 2, 2) is { 100, 10, 300, 30 }.
        return { c0 * 100, r0 * 10, (c1 + 1) * 100, (r1 + 1) * 10 };
    }
};

// Row 0 and column 0 are fixed. The P cells form a two by two block in rows 1 and 2, with one more
// P below it in column 1 but a Q in column 2, so the modes give different results.
const std::vector<QStringList> workedTexts = {
    { "x", "T", "T", "y" },
    { "1", "P", "P", "5" },
    { "1", "P", "P", "6" },
    { "2", "P", "Q", "6" },
};

using Span = std::tuple<int, int, int, int>;

// Modes that must give the same result share one case.
struct MergeCase {
    const char* name;
    std::vector<int> modes;
    // (row, col) -> expected span (r0, c0, r1, c1); cells not listed keep their own rectangle.
    std::vector<std::pair<std::pair<int, int>, Span>> merged;
};

} // namespace

// The block of P shows the difference. Restricted to rows, each row joins its own pair. Restricted
// to columns, column 1 runs over rows 1 to 3 and column 2 over rows 1 to 2. In the free mode rows
// 1 and 2 become one block, and the P at (3, 1) stays out because Q stands beside it. Each cell of
// a merged area carries the whole area's rectangle, not just the first one.
TEST(CellMerge, WorkedExampleInEveryMode)
{
    const MergeCase cases[] = {
        { "restrict rows", { 2 },
            {
                { { 0, 1 }, { 0, 1, 0, 2 } },
                { { 0, 2 }, { 0, 1, 0, 2 } },
                { { 1, 1 }, { 1, 1, 1, 2 } },
                { { 1, 2 }, { 1, 1, 1, 2 } },
                { { 2, 1 }, { 2, 1, 2, 2 } },
                { { 2, 2 }, { 2, 1, 2, 2 } },
            } },
        { "restrict columns", { 3 },
            {
                { { 1, 0 }, { 1, 0, 2, 0 } },
                { { 2, 0 }, { 1, 0, 2, 0 } },
                { { 1, 1 }, { 1, 1, 3, 1 } },
                { { 2, 1 }, { 1, 1, 3, 1 } },
                { { 3, 1 }, { 1, 1, 3, 1 } },
                { { 1, 2 }, { 1, 2, 2, 2 } },
                { { 2, 2 }, { 1, 2, 2, 2 } },
                { { 2, 3 }, { 2, 3, 3, 3 } },
                { { 3, 3 }, { 2, 3, 3, 3 } },
            } },
        { "free and restrict all", { 1, 4 },
            {
                { { 0, 1 }, { 0, 1, 0, 2 } },
                { { 0, 2 }, { 0, 1, 0, 2 } },
                { { 1, 0 }, { 1, 0, 2, 0 } },
                { { 2, 0 }, { 1, 0, 2, 0 } },
                { { 1, 1 }, { 1, 1, 2, 2 } },
                { { 1, 2 }, { 1, 1, 2, 2 } },
                { { 2, 1 }, { 1, 1, 2, 2 } },
                { { 2, 2 }, { 1, 1, 2, 2 } },
                { { 2, 3 }, { 2, 3, 3, 3 } },
                { { 3, 3 }, { 2, 3, 3, 3 } },
            } },
        { "never and unknown modes", { 0, 5, -1 }, {} },
    };
    for (const MergeCase& c : cases) {
        for (int mode : c.modes) {
            // Built anew for every mode, or the rectangles merged by the mode before would still
            // be there.
            MergePage page(workedTexts);
            page.merge(mode);
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 4; ++col) {
                    // A cell the case does not list is expected to keep its own rectangle, so an
                    // unwanted merge fails too.
                    Span expected { r, col, r, col };
                    for (const auto& [cell, span] : c.merged)
                        if (cell == std::make_pair(r, col))
                            expected = span;
                    const auto [r0, c0, r1, c1] = expected;
                    EXPECT_EQ(page.rect(r, col), MergePage::span(r0, c0, r1, c1))
                        << c.name << " mode " << mode << " cell " << r << "," << col;
                    // The run marks must read -1 after merging, in the modes that merge nothing as
                    // well.
                    EXPECT_EQ((*page.cells)(r, col).HRunStart, -1);
                    EXPECT_EQ((*page.cells)(r, col).VRunHead, -1);
                }
            // Every mode sets the text formats (general alignment by default).
            EXPECT_EQ((*page.cells)(1, 0).TextFormat, 0x876) << c.name;
            // Cell (1, 0) holds a number and (1, 1) a letter, and the same general alignment gives
            // them different formats.
            EXPECT_EQ((*page.cells)(1, 1).TextFormat, 0x874) << c.name;
        }
    }
}

// Texts must be exactly equal to merge, and blank ones stay apart even when they are equal. The
// heading texts a and b differ from the texts under them, so no vertical run can blur the result.
TEST(CellMerge, TextsThatDoNotMerge)
{
    const struct {
        const char* name;
        QStringList row;
    } cases[] = {
        { "blank", { "h", "", "" } },
        { "spaces only", { "h", "  ", "  " } },
        { "case differs", { "h", "Ab", "ab" } },
        { "trailing space differs", { "h", "ab", "ab " } },
    };
    for (const auto& c : cases) {
        MergePage page({ { "h", "a", "b" }, c.row }, 1, 1);
        page.merge(flexMergeFree);
        EXPECT_EQ(page.rect(1, 1), MergePage::span(1, 1, 1, 1)) << c.name;
        EXPECT_EQ(page.rect(1, 2), MergePage::span(1, 2, 1, 2)) << c.name;
    }
}

TEST(CellMerge, FlagsAndFixedColumnsRestrictRuns)
{
    // Row flags off: no horizontal run; the fixed column never joins the column after it.
    MergePage page({ { "h", "h", "h" }, { "a", "a", "a" }, { "b", "c", "c" } }, 1, 1);
    page.grid.setMergeRow(2, false);
    // Built again so that the cells take up the changed row flag before the merge.
    BuildBodyCells(*page.cells, page.grid, { 1, 1 }, { 1, 1 }, page.colBreaks, page.rowBreaks);
    page.merge(flexMergeRestrictRows);
    EXPECT_EQ(page.rect(0, 0), MergePage::span(0, 0, 0, 0));
    // All three headings read h, yet the run starts at column 1, since column 0 is fixed.
    EXPECT_EQ(page.rect(0, 1), MergePage::span(0, 1, 0, 2));
    EXPECT_EQ(page.rect(1, 1), MergePage::span(1, 1, 1, 2));
    // The two c cells are equal, but their row's flag is off.
    EXPECT_EQ(page.rect(2, 1), MergePage::span(2, 1, 2, 1));

    // Column flag off for column 2 only: in free mode the block's column 1 may still join.
    MergePage block({ { "h", "x", "y" }, { "a", "b", "b" }, { "a", "b", "b" } }, 1, 1);
    block.grid.setMergeCol(2, false);
    BuildHeaderCells(*block.cells, block.grid, { 1, 1 });
    BuildBodyCells(*block.cells, block.grid, { 1, 1 }, { 1, 1 }, block.colBreaks, block.rowBreaks);
    block.merge(flexMergeFree);
    // Column 1 may merge downwards, so its cell takes the full block of rows 1 and 2. Column 2 may
    // not, so the cell beside it gets only the run of its own row.
    EXPECT_EQ(block.rect(2, 1), MergePage::span(1, 1, 2, 2));
    EXPECT_EQ(block.rect(2, 2), MergePage::span(2, 1, 2, 2));
}

TEST(CellMerge, FixedRowsFormTheirOwnBand)
{
    // Two fixed rows with equal texts merge among themselves, never with the body row below.
    MergePage page({ { "k", "k" }, { "k", "m" }, { "k", "m" } }, 2, 0);
    page.merge(flexMergeRestrictColumns);
    EXPECT_EQ(page.rect(0, 0), MergePage::span(0, 0, 1, 0));
    EXPECT_EQ(page.rect(1, 0), MergePage::span(0, 0, 1, 0));
    EXPECT_EQ(page.rect(2, 0), MergePage::span(2, 0, 2, 0));
    EXPECT_EQ(page.rect(2, 1), MergePage::span(2, 1, 2, 1));
}
