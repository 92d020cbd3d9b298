// Printing a grid: page selection, preview pictures, empty grids, failures before drawing, merge mode.
#include "report/PrintClsMod.h"
#include "report/ReportTestSupport.h"

#include "support/AppFixture.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Two row pages and two column pages on A4 upright: 3 columns of 5000, 60 rows of 300.
void twoByTwo(FlexGridModel& grid) { reporttest::fillGrid(grid, 60, 3, 5000, 300); }

} // namespace

// A page number from 1 to 4 draws that page alone; 0, a negative number or one past the last page
// draws them all in ascending order. The page counts in the result cover the whole grid either
// way.
TEST(PrintGrid, PageSelection)
{
    const struct {
        int page;
        std::vector<int> drawn;
    } cases[] = {
        { 0, { 1, 2, 3, 4 } },
        { -1, { 1, 2, 3, 4 } },
        { 5, { 1, 2, 3, 4 } },
        { 3, { 3 } },
        { 2, { 2 } },
    };
    FlexGridModel grid;
    twoByTwo(grid);
    for (const auto& c : cases) {
        // PrintGrid writes into the settings, as the checks on PaperSize and PageText show, so
        // each case starts from new ones.
        GridPrintSettings s;
        reporttest::RecordingOutput printer;
        const GridPrintResult result = PrintGrid(s, &grid, printer, c.page);
        EXPECT_EQ(result.RowPages, 2);
        EXPECT_EQ(result.ColPages, 2);
        std::vector<int> drawn;
        for (const PageDrawing& p : printer.pages)
            drawn.push_back(p.pageNumber);
        EXPECT_EQ(drawn, c.drawn) << "page " << c.page;
        EXPECT_EQ(printer.ends, 1);
        EXPECT_EQ(s.PaperSize, 9);
        ASSERT_EQ(printer.jobs.size(), 1u);
        EXPECT_FLOAT_EQ(printer.jobs[0].pageWidthTwips, 11907.0f); // the output gets the laid-out page
        EXPECT_FLOAT_EQ(printer.jobs[0].pageHeightTwips, 16839.9f);
        EXPECT_EQ(printer.jobs[0].allPages, c.drawn.size() > 1);
        // The page text is rewritten for each page drawn and is left holding the last one, for
        // example page 4 after a full run and page 3 after page 3 alone.
        EXPECT_EQ(s.PageText, QStringLiteral("第 - %1 - 页").arg(c.drawn.back()));
    }
}

// Pages are numbered down first, so with 5 row pages the second column page starts at 6. The
// picture has room for two rows of pages, which leaves 1 and 2 from the first column page and 6
// and 7 from the second.
TEST(PrintGrid, PagesOnThePreviewPicture)
{
    FlexGridModel grid;
    reporttest::fillGrid(grid, 200, 3, 5000, 300); // 5 row pages, 2 column pages
    GridPrintSettings s;
    reporttest::RecordingPicture picture;
    const GridPrintResult result = PrintGrid(s, &grid, picture, 0);
    EXPECT_EQ(result.RowPages, 5);
    // Two A4 pages across and two down at 15 twips a pixel.
    EXPECT_EQ(picture.image().size(), QSize(1588, 2245));
    // Only the pages inside the picture (two across, two down) are drawn, each on its own paper.
    std::vector<int> drawn;
    for (const PageDrawing& p : picture.pages)
        drawn.push_back(p.pageNumber);
    EXPECT_EQ(drawn, (std::vector<int> { 1, 2, 6, 7 }));
    // The second page starts at a whole twip, 16840, while its height keeps the unrounded float
    // 16839.9f. The cast makes the expected height carry the same float rounding as the paper's.
    EXPECT_EQ(picture.pages[1].paperTwips, QRectF(0, 16840, 11907, double(16839.9f)));
    EXPECT_EQ(picture.pages[2].paperTwips.left(), 11907);

    reporttest::RecordingPicture single;
    // Page 8 is column page 2, row page 3, yet drawn alone it sits at the picture's origin, and
    // the picture shrinks to one page: 11907 / 15 = 793.8, so 794 pixels across.
    PrintGrid(s, &grid, single, 8);
    ASSERT_EQ(single.pages.size(), 1u);
    EXPECT_EQ(single.pages[0].pageNumber, 8);
    EXPECT_EQ(single.image().size(), QSize(794, 1123));
    EXPECT_EQ(single.pages[0].paperTwips.topLeft(), QPointF(0, 0));
}

// A grid without rows, columns or body rows still gives one page, so that its title is printed.
// Cells appear only in the last case, where the single fixed row yields 1 x 3 of them.
TEST(PrintGrid, EmptyGridsPrintTheirTitlesOnly)
{
    const struct {
        int rows;
        int cols;
        int fixedRows;
    } cases[] = { { 0, 0, 0 }, { 0, 3, 0 }, { 4, 0, 0 }, { 1, 3, 1 } };
    for (const auto& c : cases) {
        FlexGridModel grid;
        reporttest::fillGrid(grid, c.rows, c.cols, 1000, 300, c.fixedRows);
        GridPrintSettings s;
        s.Title1Text = QStringLiteral("空表");
        reporttest::RecordingOutput printer;
        const GridPrintResult result = PrintGrid(s, &grid, printer, 0);
        EXPECT_EQ(result.RowPages, 1);
        EXPECT_EQ(result.ColPages, 1);
        ASSERT_EQ(printer.pages.size(), 1u);
        EXPECT_EQ(printer.pages[0].texts.front().second.text, QStringLiteral("空表"));
        EXPECT_EQ(printer.pages[0].cells.size(), size_t(c.rows > 0 ? c.fixedRows * c.cols : 0));
    }
}

TEST(PrintGrid, FailuresComeBeforeAnythingIsDrawn)
{
    FlexGridModel grid;
    reporttest::fillGrid(grid, 10, 3, 1000, 300);
    // Wider than the A4 body of 11887 twips, so breaking the columns throws. That has to happen
    // before the output is given a job, or a failed print would leave a started one behind; hence
    // no job, no page and no end may be recorded.
    grid.setColWidth(2, 20000);
    GridPrintSettings s;
    reporttest::RecordingOutput printer;
    EXPECT_THROW(PrintGrid(s, &grid, printer, 0), PrintError);
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_TRUE(printer.pages.empty());
    EXPECT_EQ(printer.ends, 0);

    try {
        PrintGrid(s, nullptr, printer, 0);
        FAIL() << "no error";
    } catch (const PrintError& e) {
        EXPECT_EQ(e.number(), PrintError::NoGrid);
    }
}

// Columns 0 and 1 hold equal texts in row 1, which is marked for merging, so both cells must get
// one shared rectangle from 10 to 10 + 2 x 1000 = 2010.
TEST(PrintGrid, MergeModeOfTheGridIsApplied)
{
    FlexGridModel grid;
    reporttest::fillGrid(grid, 3, 3, 1000, 300);
    grid.setFixedCols(0);
    grid.setRowTexts(1, { QStringLiteral("同"), QStringLiteral("同"), QStringLiteral("x") });
    grid.setMergeRow(1, true);
    grid.setMergeCells(flexMergeRestrictRows);
    GridPrintSettings s;
    reporttest::RecordingOutput printer;
    PrintGrid(s, &grid, printer, 0);
    // With 3 rows, the cell of column c and row r is at c * 3 + r: index 1 is column 0 and index 4
    // is column 1, both in row 1.
    const auto& cells = printer.pages[0].cells; // column by column: rows 0, 1, 2
    EXPECT_EQ(cells[1].rect.left, 10);
    EXPECT_EQ(cells[1].rect.right, 2010);
    EXPECT_EQ(cells[4].rect, cells[1].rect);
}

class ShowPrintErrorTest : public testsupport::AppFixture { };

// ShowPrintError takes no argument and finds the error in the exception being handled, so it has
// to be called from inside a catch block. Number, source and description are joined by CRLF, for
// an error thrown directly as well as for one raised by the grid itself.
TEST_F(ShowPrintErrorTest, ShowsNumberSourceAndDescription)
{
    const struct {
        std::function<void()> fail;
        QString text;
    } cases[] = {
        { [] { throw PrintError(482, QStringLiteral("Printer"), QStringLiteral("打印机错误")); },
            QStringLiteral("482\r\nPrinter\r\n打印机错误") },
        { [] { FlexGridModel().textMatrix(5, 0); },
            QStringLiteral("381\r\nMSFlexGrid\r\nSubscript out of range: row 5") },
    };
    for (const auto& c : cases) {
        try {
            // Catching everything keeps the test independent of the type thrown. If a case did not
            // throw, no message would be shown and the count below would fail.
            c.fail();
        } catch (...) {
            ShowPrintError();
        }
    }
    // Stops the test here if a message is missing, since the loop indexes both.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(dialogs.messages[i].text, cases[i].text);
        EXPECT_EQ(dialogs.messages[i].title, QStringLiteral("错误提示"));
        EXPECT_EQ(dialogs.messages[i].icon, ui::Icon::Information);
        EXPECT_EQ(dialogs.messages[i].buttons, ui::Buttons::Ok);
    }
}

// How long this takes is measured in bench/ReportBench.cpp.
TEST(PrintGrid, TwentyThousandRowsPreviewOnePage)
{
    FlexGridModel grid;
    // 12 columns of 1200 twips make 14400, so 9 fit on the first column page and 3 go to the
    // second. At most 55 rows of 255 twips fit a page, which puts the row pages well above 300.
    // All of them are counted, though only page 1 is drawn.
    reporttest::fillGrid(grid, 20001, 12, 1200, 255);
    GridPrintSettings s;
    reporttest::RecordingPicture picture;
    const GridPrintResult result = PrintGrid(s, &grid, picture, 1);
    EXPECT_EQ(result.ColPages, 2);
    EXPECT_GT(result.RowPages, 300);
    EXPECT_EQ(picture.pages.size(), 1u);
}
