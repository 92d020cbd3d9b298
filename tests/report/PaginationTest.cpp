// Breaking a grid into pages: column and row breaks, fixed rows on every page, cells that never fit.
#include "report/Pagination.h"
#include "report/PrintError.h"
#include "report/ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Returns settings after NormalizePrintSettings has filled them in. Each expected break below is
// worked out from the body size it yields, so a change to the defaults shifts the expected values
// in nearly every test here.
GridPrintSettings a4()
{
    GridPrintSettings s;
    NormalizePrintSettings(s); // body 11887 x 14250 twips
    return s;
}

} // namespace

// Entry 0 of the breaks is 0, entry k is the index of the last column on page k, and -1 closes the
// list. With 5000, 5000 and 1888 the sum is 11888, one twip over the body, so page 1 ends at
// column 1 and column 2 goes alone on page 2. A grid without columns still counts one page, whose
// last column is -1.
TEST(Pagination, ColumnBreaks)
{
    const struct {
        const char* name;
        std::vector<int> widths;
        int pages;
        std::vector<int> breaks; // entries 1..pages+1
    } cases[] = {
        { "all fit exactly", { 5000, 5000, 1887 }, 1, { 2, -1 } },
        { "one twip more starts a page at that column", { 5000, 5000, 1888 }, 2, { 1, 2, -1 } },
        { "one column", { 300 }, 1, { 0, -1 } },
        { "every column alone", { 7000, 7000, 7000 }, 3, { 0, 1, 2, -1 } },
        { "no columns", {}, 1, { -1, -1 } },
    };
    for (const auto& c : cases) {
        FlexGridModel grid;
        // Fixed columns go first, so that the cases with one column or none hold body columns
        // only.
        grid.setFixedCols(0);
        grid.setCols(int(c.widths.size()));
        for (int i = 0; i < int(c.widths.size()); ++i)
            grid.setColWidth(i, c.widths[size_t(i)]);
        std::vector<int> breaks;
        int running = 0;
        EXPECT_EQ(PaginateColumns(breaks, a4(), grid, running), c.pages) << c.name;
        EXPECT_EQ(breaks[0], 0);
        // The listed values start at entry 1, hence the shift by one; entry 0 is checked on its
        // own above.
        for (size_t k = 0; k < c.breaks.size(); ++k)
            EXPECT_EQ(breaks[k + 1], c.breaks[k]) << c.name << " entry " << k + 1;
    }
}

TEST(Pagination, RowBreaksCountTheFixedRowsOnEveryPage)
{
    // Fixed rows of 400 twips in all, body 14250: each page takes body rows up to 13850 twips.
    FlexGridModel grid;
    reporttest::fillGrid(grid, 2 + 60, 2, 1000, 250, 2);
    // Row 0 is made lower than row 1, so the fixed height must be summed row by row: 150 + 250 =
    // 400.
    grid.setRowHeight(0, 150);
    std::vector<int> breaks;
    int fixedHeight = 0;
    int running = 0;
    const int pages = PaginateRows(breaks, a4(), grid, fixedHeight, running);
    EXPECT_EQ(fixedHeight, 400);
    // 13850 / 250 = 55.4: 55 body rows a page (rows 2..56), then rows 57..61.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(breaks[1], 56);
    EXPECT_EQ(breaks[2], 61);
    EXPECT_EQ(breaks[3], -1);
}

// The last page's entry must be the index of the grid's last row, and so -1 for a grid without
// rows. A page filled to the last twip does not start another one; row 57 of 58 does.
TEST(Pagination, RowEdgeCases)
{
    const struct {
        const char* name;
        int rows;
        int fixedRows;
        int rowHeight;
        int pages;
        int lastBreak;
    } cases[] = {
        { "only the fixed row", 1, 1, 300, 1, 0 },
        { "all rows fit", 20, 1, 300, 1, 19 },
        { "exactly full", 57, 0, 250, 1, 56 }, // 57 x 250 = 14250
        { "one row more", 58, 0, 250, 2, 57 },
        { "no rows at all", 0, 0, 300, 1, -1 },
    };
    for (const auto& c : cases) {
        FlexGridModel grid;
        reporttest::fillGrid(grid, c.rows, 2, 1000, c.rowHeight, c.fixedRows);
        std::vector<int> breaks;
        int fixedHeight = 0;
        int running = 0;
        EXPECT_EQ(PaginateRows(breaks, a4(), grid, fixedHeight, running), c.pages) << c.name;
        EXPECT_EQ(breaks[size_t(c.pages)], c.lastBreak) << c.name;
    }
}

TEST(Pagination, ColumnWiderThanTheBodyFailsInsteadOfLooping)
{
    FlexGridModel grid;
    reporttest::fillGrid(grid, 3, 3, 2000);
    // One twip over the body width of 11887. Such a column would not fit on a fresh page either,
    // so it has to end in an error that names the width.
    grid.setColWidth(1, 11888);
    std::vector<int> breaks;
    int running = 0;
    try {
        PaginateColumns(breaks, a4(), grid, running);
        FAIL() << "no error";
    } catch (const PrintError& e) {
        EXPECT_EQ(e.number(), PrintError::ColumnTooWide);
        EXPECT_TRUE(e.description().contains(QStringLiteral("11888")));
    }
}

// In the first case 14250 - 400 leaves 13850 twips and row 2 needs one more. In the second the
// fixed rows alone exceed the body, so even a row of 10 twips has no room.
TEST(Pagination, RowTallerThanTheRoomUnderTheFixedRowsFails)
{
    const struct {
        int fixedHeight;
        int bodyRowHeight;
    } cases[] = { { 400, 13851 }, { 14300, 10 } };
    for (const auto& c : cases) {
        FlexGridModel grid;
        reporttest::fillGrid(grid, 4, 2, 1000, 300);
        grid.setRowHeight(0, c.fixedHeight);
        grid.setRowHeight(2, c.bodyRowHeight);
        std::vector<int> breaks;
        int fixedHeight = 0;
        int running = 0;
        try {
            PaginateRows(breaks, a4(), grid, fixedHeight, running);
            FAIL() << "no error";
        } catch (const PrintError& e) {
            EXPECT_EQ(e.number(), PrintError::RowTooTall);
        }
    }
}

// Numbers run through the row pages of one column page before moving to the next: number =
// (colPage - 1) * rowPages + rowPage, all counted from 1. Page 6 with 3 row pages is column page
// 2, row page 3, the last of its column page, where dividing 6 by 3 without first taking off 1
// would go wrong. pageNumber must undo pageOfNumber.
TEST(Pagination, PagesAreNumberedDownFirst)
{
    const struct {
        int number;
        int rowPages;
        int colPage;
        int rowPage;
    } cases[] = { { 1, 2, 1, 1 }, { 2, 2, 1, 2 }, { 3, 2, 2, 1 }, { 4, 3, 2, 1 }, { 6, 3, 2, 3 } };
    for (const auto& c : cases) {
        int colPage = 0;
        int rowPage = 0;
        pageOfNumber(c.number, c.rowPages, colPage, rowPage);
        EXPECT_EQ(colPage, c.colPage) << c.number;
        EXPECT_EQ(rowPage, c.rowPage) << c.number;
        EXPECT_EQ(pageNumber(colPage, rowPage, c.rowPages), c.number);
    }
    EXPECT_EQ(MaxOf(3, 5), 5);
    EXPECT_EQ(MaxOf(5, 3), 5);
}
