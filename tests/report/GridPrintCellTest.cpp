// Printing a grid's cells: alignment flags, cell edges, page titles and footers, later pages.
#include "report/GridPrintCell.h"
#include "report/PageLayout.h"
#include "report/Pagination.h"
#include "report/ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Pixels per twip at 15 twips a pixel: a column of 1500 twips is 100 pixels wide and a row of 300
// is 20 high.
const DeviceScale preview { 1.0 / 15, 1.0 / 15 };

} // namespace

TEST(SetCellTextFormats, ColumnAlignmentGivesTheDrawingFlags)
{
    // Alignments 0 to 8 have fixed flags whatever the text. Alignment 9 looks at the first
    // character: a digit gives the flags of alignment 7 (0x876), anything else those of alignment
    // 1 (0x874). So "-5", ".5", " 7" and the empty text count as words, not numbers.
    const struct {
        int align;
        const char* text;
        int format;
    } cases[] = {
        { 0, "x", 0x870 },
        { 1, "x", 0x874 },
        { 2, "x", 0x858 },
        { 3, "x", 0x871 },
        { 4, "x", 0x875 },
        { 5, "x", 0x859 },
        { 6, "x", 0x872 },
        { 7, "x", 0x876 },
        { 8, "x", 0x85A },
        { 9, "12.5", 0x876 },
        { 9, "0", 0x876 },
        { 9, "abc", 0x874 },
        { 9, "中文", 0x874 },
        { 9, "-5", 0x874 },
        { 9, ".5", 0x874 },
        { 9, "", 0x874 },
        { 9, " 7", 0x874 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(textFormatFor(c.align, QString::fromUtf8(c.text)), c.format) << c.align << " " << c.text;
    // An alignment past 9 gives -1 instead of flags.
    EXPECT_EQ(textFormatFor(10, QStringLiteral("x")), -1);
}

TEST(SetCellTextFormats, UnknownAlignmentKeepsTheFormat)
{
    FlexGridModel grid;
    reporttest::fillGrid(grid, 2, 2);
    GridPrintCellTable cells(2, 2);
    // The alignments are set on the heading row's cells, yet the formats checked are those of row
    // 1: a column's alignment is read from its top cell.
    cells(0, 0).ColAlign = 4;
    cells(0, 1).ColAlign = 12;
    cells(1, 1).TextFormat = 0x123;
    // A break list begins with 0, then gives the last row or column of each page, and ends with
    // -1. This one describes a single page ending at index 1 and serves for rows and columns
    // alike.
    const std::vector<int> breaks { 0, 1, -1 };
    SetCellTextFormats(cells, grid, { 1, 1 }, breaks, breaks);
    EXPECT_EQ(cells(1, 0).TextFormat, 0x875);
    // Alignment 12 has no flags, so the format already in the cell must survive.
    EXPECT_EQ(cells(1, 1).TextFormat, 0x123);
}

TEST(BuildCells, ColumnEdgesAndRunningRowEdges)
{
    FlexGridModel grid;
    reporttest::fillGrid(grid, 6, 3, 1500, 300, 2);
    // 1000 twips is 66.7 pixels, so column 1 runs from 100 to 167 after rounding. Column 2 begins
    // at that same 167, leaving no gap or overlap between neighbours.
    grid.setColWidth(1, 1000);
    GridPrintCellTable cells(6, 3);
    BuildHeaderCells(cells, grid, preview);
    EXPECT_EQ(cells(0, 0).BaseRect, (PrintRect { 0, 0, 100, 20 }));
    EXPECT_EQ(cells(0, 1).BaseRect, (PrintRect { 100, 0, 167, 20 }));
    EXPECT_EQ(cells(1, 2).rect(), (PrintRect { 167, 20, 267, 40 }));
    EXPECT_EQ(cells(1, 2).Text, QStringLiteral("r1c2"));
    EXPECT_EQ(cells(3, 0).rect(), PrintRect {}); // body rows wait for their page

    // Row page 2 covers rows 4..5 and continues from the bottom of row 3 of row page 1.
    const std::vector<int> colBreaks { 0, 2, -1 };
    const std::vector<int> rowBreaks { 0, 3, 5, -1 };
    // The pages are built in order because the second starts where the first left off: row 3 ends
    // at 80, and row 4 takes 80 as its top.
    BuildBodyCells(cells, grid, preview, { 1, 1 }, colBreaks, rowBreaks);
    BuildBodyCells(cells, grid, preview, { 2, 1 }, colBreaks, rowBreaks);
    EXPECT_EQ(cells(3, 1).rect(), (PrintRect { 100, 60, 167, 80 }));
    EXPECT_EQ(cells(4, 1).rect(), (PrintRect { 100, 80, 167, 100 }));
    EXPECT_EQ(cells(5, 2).Text, QStringLiteral("r5c2"));
}

TEST(DrawPageTitles, BandsOfTheDialogDefaultPage)
{
    // 35.8 x 28.1 cm on a 15-twips-per-pixel preview.
    GridPrintSettings s;
    // In preview pixels this page's body starts at 10 / 15, rounded to 1, and 1226 / 15, rounded
    // to 82. Those are the left and top passed to the drawing below.
    s.PageWidth = 20298.6f;
    s.PageHeight = 15932.7f;
    NormalizePrintSettings(s);
    const struct {
        const char* subtitle;
        PrintRect title1;
        PrintRect title2;
    } cases[] = {
        { "日期:2026-12-12\r\n", { 1, 41, 1353, 61 }, { 1, 61, 1353, 82 } },
        { "", { 1, 41, 1353, 82 }, {} },
    };
    // Without a subtitle the title takes the whole band from 41 to 82; with one, the two share it
    // and meet at 61. The drawing writes the bands back into the settings, so each case works on
    // its own copy.
    for (const auto& c : cases) {
        GridPrintSettings page = s;
        page.Title2Text = QString::fromUtf8(c.subtitle);
        PageDrawing drawing;
        DrawPageTitles(page, preview, 1, 82, drawing);
        EXPECT_EQ(page.Title1Rect, c.title1);
        EXPECT_EQ(page.Title2Rect, c.title2);
        // The footer begins at the body's bottom edge, 14707 / 15 = 980.
        EXPECT_EQ(page.FootRect, (PrintRect { 1, 980, 1353, 1021 }));
        // Titles, subtitle when there is one, then the three parts of the default footer.
        EXPECT_EQ(drawing.texts.size(), page.Title2Text.isEmpty() ? 4u : 5u);
        EXPECT_EQ(drawing.texts.front().second.format, 0x875);
    }
}

TEST(DrawPageTitles, FooterParts)
{
    GridPrintSettings s;
    NormalizePrintSettings(s);
    // Known texts for the three footer parts, so that each can be told from the others in the
    // drawing.
    s.PageText = QStringLiteral("第 - 3 - 页");
    s.DateText = QStringLiteral("2026/12/12");
    s.TimeText = QStringLiteral("10:11:12");
    PageDrawing drawing;
    DrawPageTitles(s, preview, 1, 86, drawing);
    ASSERT_EQ(drawing.texts.size(), 4u);
    // The title comes first in the list, then the time, the date and the page number. Their
    // formats are those of alignments 7, 4 and 1 in the table above.
    EXPECT_EQ(drawing.texts[1].second.text, s.TimeText);
    EXPECT_EQ(drawing.texts[1].second.format, 0x876);
    EXPECT_EQ(drawing.texts[2].second.format, 0x875);
    EXPECT_EQ(drawing.texts[3].second.text, s.PageText);
    EXPECT_EQ(drawing.texts[3].second.format, 0x874);
    EXPECT_EQ(drawing.texts[3].first, (FontSpec { QStringLiteral("宋体"), 10, false }));

    // A footer text of its own replaces all three parts, leaving two texts: the title and this
    // one, with the format the date had.
    s.FootText = QStringLiteral("本店专用");
    PageDrawing custom;
    DrawPageTitles(s, preview, 1, 86, custom);
    ASSERT_EQ(custom.texts.size(), 2u);
    EXPECT_EQ(custom.texts[1].second.text, s.FootText);
    EXPECT_EQ(custom.texts[1].second.format, 0x875);
}

TEST(DrawPageTitles, FooterDateAndTimeAreChineseWhateverTheMachine)
{
    // Month and day are written without a leading zero, while hours, minutes and seconds take two
    // digits.
    EXPECT_EQ(footerDateText(QDate(2026, 3, 1)), QStringLiteral("2026/3/1"));
    EXPECT_EQ(footerTimeText(QTime(9, 5, 7)), QStringLiteral("09:05:07"));
}

TEST(DrawGridPage, LaterPagesStartAtTheBodyEdges)
{
    // Three columns of 6000 twips on A4 upright (body 11887 wide): one column pair per page.
    FlexGridModel grid;
    reporttest::fillGrid(grid, 101, 3, 5000, 300);
    GridPrintSettings s;
    NormalizePrintSettings(s);
    std::vector<int> colBreaks;
    std::vector<int> rowBreaks;
    int running = 0;
    int fixedHeight = 0;
    // Two columns of 5000 twips fit the body's 11887 and a third would need 15000, so column 2
    // goes to a second column page.
    const int colPages = PaginateColumns(colBreaks, s, grid, running);
    // The body is 15545 - 1295 = 14250 high, room for 47 rows of 300 with the fixed one among
    // them. The 100 body rows split into 46, 46 and 8.
    const int rowPages = PaginateRows(rowBreaks, s, grid, fixedHeight, running);
    ASSERT_EQ(colPages, 2);
    ASSERT_EQ(rowPages, 3); // 46 body rows a page under the fixed row

    // One unit per twip, so the expected rectangles can be read straight from the column widths
    // and row heights.
    const DeviceScale twips { 1, 1 };
    GridPrintCellTable cells(grid.rows(), grid.cols());
    BuildHeaderCells(cells, grid, twips);
    std::vector<PageDrawing> pages;
    // All row pages of one column page come before the next column page, which makes pages[3] the
    // first page of column page 2. For each page the cells get their edges and then their formats
    // before they are drawn, all in the one shared table.
    for (int colPage = 1; colPage <= colPages; ++colPage)
        for (int rowPage = 1; rowPage <= rowPages; ++rowPage) {
            BuildBodyCells(cells, grid, twips, { rowPage, colPage }, colBreaks, rowBreaks);
            SetCellTextFormats(cells, grid, { rowPage, colPage }, colBreaks, rowBreaks);
            pages.push_back(DrawGridPage(grid, twips, s, s.BodyLeft, s.BodyTop, cells, rowBreaks, colBreaks,
                { rowPage, colPage }, fixedHeight, rowPages));
        }
    ASSERT_EQ(pages.size(), 6u);
    // Page 2 (row page 2): fixed row, then row 47 right under it.
    const PageDrawing& p2 = pages[1];
    EXPECT_EQ(p2.pageNumber, 2);
    EXPECT_EQ(p2.cells[0].text, QStringLiteral("r0c0"));
    EXPECT_EQ(p2.cells[0].rect, (PrintRect { 10, 1295, 5010, 1595 }));
    EXPECT_EQ(p2.cells[1].text, QStringLiteral("r47c0"));
    // Counted down the whole grid, row 47 would start at 47 * 300 = 14100; on its page it starts
    // under the fixed row, at 1295 + 300 = 1595.
    EXPECT_EQ(p2.cells[1].rect, (PrintRect { 10, 1595, 5010, 1895 }));
    // Row page 3 holds rows 93..100 only, after the fixed row.
    EXPECT_EQ(pages[2].cells.size(), 2u * (1 + 8));
    // Page 4 (column page 2, row page 1): column 2 starts at the body's left edge.
    const PageDrawing& p4 = pages[3];
    EXPECT_EQ(p4.pageNumber, 4);
    EXPECT_EQ(p4.cells[0].text, QStringLiteral("r0c2"));
    // Column 2 lies 10000 twips into the grid but is drawn from the left edge of its own page.
    EXPECT_EQ(p4.cells[0].rect.left, 10);
    // Drawing a page writes its number into the settings, so the text of the sixth and last page
    // remains.
    EXPECT_EQ(s.PageText, QStringLiteral("第 - 6 - 页"));
}

TEST(DrawGridPage, GridWithoutFixedRowsStartsWithRowZero)
{
    FlexGridModel grid;
    reporttest::fillGrid(grid, 3, 2, 1000, 300, 0);
    GridPrintSettings s;
    NormalizePrintSettings(s);
    const std::vector<int> colBreaks { 0, 1, -1 };
    const std::vector<int> rowBreaks { 0, 2, -1 };
    const DeviceScale twips { 1, 1 };
    GridPrintCellTable cells(3, 2);
    BuildHeaderCells(cells, grid, twips);
    BuildBodyCells(cells, grid, twips, { 1, 1 }, colBreaks, rowBreaks);
    // The fixed height is 0, so row 0 is drawn as a body row right at the top given, 1295.
    const PageDrawing page = DrawGridPage(grid, twips, s, 10, 1295, cells, rowBreaks, colBreaks, { 1, 1 }, 0, 1);
    ASSERT_EQ(page.cells.size(), 6u);
    EXPECT_EQ(page.cells[0].text, QStringLiteral("r0c0"));
    EXPECT_EQ(page.cells[0].rect, (PrintRect { 10, 1295, 1010, 1595 }));
    // Cells are listed column by column: after the three rows of column 0, index 3 is row 0 of
    // column 1.
    EXPECT_EQ(page.cells[3].rect, (PrintRect { 1010, 1295, 2010, 1595 }));
}
