/*
 * Merges neighbouring cells with equal text on one printed page by giving each cell of a run the
 * run's outer edges. ApplyCellMerge picks the function for the mode, which works out the page's
 * range, runs the horizontal or vertical passes and then resets the run marks. The marks live in
 * the cells and carry an open run from cell to cell until a close function writes the edges. Where
 * both directions merge, horizontal comes first, because the vertical test compares the edges it
 * leaves.
 */
#include "report/CellMerge.h"

#include "report/FlexGridModel.h"
#include "report/Pagination.h"

namespace report {

namespace {

    // The page's part of the table and the first column / row each direction may merge from.
    struct MergeRange {
        int colFirst;
        int colLast;
        int rowFirst;
        int rowLast;
        // A run may start here but takes in nothing before it. With 1 fixed column and a page from
        // column 0 this is 1; vFirst does the same for rows.
        int hFirst;
        int vFirst;
        int fixedRows;
    };

    MergeRange rangeOf(
        const FlexGridModel& grid, PageRef page, const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks)
    {
        MergeRange m {};
        m.colFirst = pageFirst(colBreaks, page.colPage);
        m.colLast = pageLast(colBreaks, page.colPage);
        m.rowFirst = pageFirst(rowBreaks, page.rowPage);
        m.rowLast = pageLast(rowBreaks, page.rowPage);
        m.fixedRows = grid.fixedRows();
        m.hFirst = MaxOf(grid.fixedCols(), m.colFirst);
        m.vFirst = MaxOf(m.fixedRows, m.rowFirst);
        return m;
    }

    bool isBlank(const QString& text)
    {
        // Only the space character counts, so a tab is not blank, while an empty text is.
        for (QChar ch : text)
            if (ch != QLatin1Char(' '))
                return false;
        return true;
    }

    void closeHorizontalRun(GridPrintCellTable& cells, int r, int e)
    {
        // e must be a joined cell, because the head of a run does not carry its own start.
        const int s = cells(r, e).HRunStart;
        const int left = cells(r, s).Left;
        const int right = cells(r, e).Right;
        for (int k = s; k <= e; ++k) {
            cells(r, k).Left = left;
            cells(r, k).Right = right;
        }
    }

    void closeVerticalRun(GridPrintCellTable& cells, int c, int e)
    {
        const int s = cells(e, c).VRunStart;
        const int top = cells(s, c).Top;
        const int bottom = cells(e, c).Bottom;
        for (int k = s; k <= e; ++k) {
            cells(k, c).Top = top;
            cells(k, c).Bottom = bottom;
        }
    }

    void horizontalPass(GridPrintCellTable& cells, const MergeRange& m, int r)
    {
        const bool rowMerges = cells(r, 0).MergeRowFlag;
        for (int c = m.hFirst + 1; c <= m.colLast; ++c) {
            GridPrintCell& cell = cells(r, c);
            const GridPrintCell& left = cells(r, c - 1);
            const bool joins = rowMerges && left.Text == cell.Text && !isBlank(cell.Text);
            if (joins) {
                cell.HRunHead = 0;
                // A left cell in no run yet becomes the head; otherwise its start is passed on.
                // For texts A A A B in columns 1 to 4, columns 2 and 3 get start 1, then B closes
                // the run and columns 1 to 3 share the left edge of 1 and the right edge of 3.
                cell.HRunStart = (left.HRunStart == -1 && left.HRunHead != 0) ? c - 1 : left.HRunStart;
            } else if (rowMerges && left.HRunStart >= 0) {
                closeHorizontalRun(cells, r, c - 1);
            }
            // No later cell can close a run that reaches the page's last column, so it is closed
            // here.
            if (c == m.colLast && cell.HRunHead == 0)
                closeHorizontalRun(cells, r, c);
        }
    }

    void verticalPass(GridPrintCellTable& cells, const MergeRange& m, int first, int last, bool extentTest)
    {
        // Going row by row across all columns works because each joined cell holds its own run's
        // start. Row `first` can only head a run, never join one above.
        for (int r = first + 1; r <= last; ++r) {
            for (int c = m.colFirst; c <= m.colLast; ++c) {
                GridPrintCell& cell = cells(r, c);
                const GridPrintCell& above = cells(r - 1, c);
                const bool colMerges = cells(0, c).MergeColFlag;
                bool joins = colMerges && above.Text == cell.Text && !isBlank(cell.Text);
                // Cells of different widths must not join downwards: when a text spans columns 1
                // and 2 in one row but only column 1 in the next, the right edges differ.
                if (joins && extentTest)
                    joins = cell.Left == above.Left && cell.Right == above.Right;
                if (joins) {
                    cell.VRunHead = 0;
                    cell.VRunStart = (above.VRunStart == -1 && above.VRunHead != 0) ? r - 1 : above.VRunStart;
                } else if (colMerges && above.VRunStart >= 0) {
                    closeVerticalRun(cells, c, r - 1);
                }
                if (r == last && cell.VRunHead == 0)
                    closeVerticalRun(cells, c, r);
            }
        }
    }

    void resetRuns(GridPrintCellTable& cells, const MergeRange& m)
    {
        for (int r = m.rowFirst; r <= m.rowLast; ++r)
            for (int c = m.colFirst; c <= m.colLast; ++c) {
                GridPrintCell& cell = cells(r, c);
                cell.HRunStart = cell.HRunHead = cell.VRunStart = cell.VRunHead = -1;
            }
    }

    bool emptyPage(const GridPrintCellTable& cells, const MergeRange& m)
    {
        // The passes read merge flags in row 0 and column 0, so a table without columns has to be
        // turned away before them.
        return cells.cols() == 0 || m.colLast < m.colFirst;
    }

} // namespace

void MergeRestrictRows(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks)
{
    const MergeRange m = rangeOf(grid, page, colBreaks, rowBreaks);
    if (emptyPage(cells, m))
        return;
    for (int r = 0; r < m.fixedRows; ++r)
        horizontalPass(cells, m, r);
    // If the page's range starts at row 0, the fixed rows pass a second time, with the same
    // result.
    for (int r = m.rowFirst; r <= m.rowLast; ++r)
        horizontalPass(cells, m, r);
    resetRuns(cells, m);
}

void MergeRestrictColumns(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks)
{
    const MergeRange m = rangeOf(grid, page, colBreaks, rowBreaks);
    if (emptyPage(cells, m))
        return;
    // Fixed rows and body rows go through separate passes, so a heading never joins the first
    // record.
    if (m.fixedRows > 1)
        verticalPass(cells, m, 0, m.fixedRows - 1, false);
    verticalPass(cells, m, m.vFirst, m.rowLast, false);
    resetRuns(cells, m);
}

void MergeFree(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page, const std::vector<int>& colBreaks,
    const std::vector<int>& rowBreaks)
{
    const MergeRange m = rangeOf(grid, page, colBreaks, rowBreaks);
    if (emptyPage(cells, m))
        return;
    for (int r = 0; r < m.fixedRows; ++r)
        horizontalPass(cells, m, r);
    if (m.fixedRows > 1)
        verticalPass(cells, m, 0, m.fixedRows - 1, true);
    for (int r = m.rowFirst; r <= m.rowLast; ++r)
        horizontalPass(cells, m, r);
    verticalPass(cells, m, m.vFirst, m.rowLast, true);
    resetRuns(cells, m);
}

void MergeRestrictAll(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks)
{
    MergeFree(cells, grid, page, colBreaks, rowBreaks);
}

void ApplyCellMerge(GridPrintCellTable& cells, int mergeMode, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks)
{
    switch (mergeMode) {
    case flexMergeFree:
        MergeFree(cells, grid, page, colBreaks, rowBreaks);
        break;
    case flexMergeRestrictRows:
        MergeRestrictRows(cells, grid, page, colBreaks, rowBreaks);
        break;
    case flexMergeRestrictColumns:
        MergeRestrictColumns(cells, grid, page, colBreaks, rowBreaks);
        break;
    case flexMergeRestrictAll:
        MergeRestrictAll(cells, grid, page, colBreaks, rowBreaks);
        break;
    // Another mode merges nothing, but its cells still get their text formats below.
    default:
        break;
    }
    SetCellTextFormats(cells, grid, page, colBreaks, rowBreaks);
}

} // namespace report
