/*
 * Lays grid cells out as device-unit rectangles for printing and picks their text-drawing flags.
 * The header step comes first, since it sets the column edges in row 0 that the body step reads;
 * the body step then adds one page of rows at a time, and the format step uses the texts and
 * alignments both have stored. The cell table carries all state between the steps and must be at
 * least as large as the grid.
 */
#include "report/GridPrintCell.h"

#include "platform/Rounding.h"
#include "report/FlexGridModel.h"
#include "report/Pagination.h"

namespace report {

void BuildHeaderCells(GridPrintCellTable& cells, const FlexGridModel& grid, const DeviceScale& scale)
{
    const int cols = grid.cols();
    if (cells.rows() == 0 || cells.cols() == 0)
        return;
    for (int c = 0; c < cols; ++c) {
        GridPrintCell& cell = cells(0, c);
        cell.BaseRect.left = c == 0 ? 0 : cells(0, c - 1).BaseRect.right;
        // Each edge is rounded before the next column is added to it, so rounding does not even
        // out across columns: three widths of 10.4 give edges 10, 20 and 30, not 31. The cell
        // rectangles below repeat this arithmetic to land on the same edges. This separate pass
        // provides the edges even when the grid has no fixed rows.
        cell.BaseRect.right = platform::roundHalfEvenToInt(cell.BaseRect.left + scale.toUnitsX(grid.colWidth(c)));
    }
    for (int r = 0; r < grid.fixedRows(); ++r) {
        cells(r, 0).MergeRowFlag = grid.mergeRow(r);
        for (int c = 0; c < cols; ++c) {
            GridPrintCell& cell = cells(r, c);
            cell.Text = grid.textMatrix(r, c);
            cells(0, c).ColAlign = grid.colAlignment(c);
            cells(0, c).MergeColFlag = grid.mergeCol(c);
            cell.Top = r == 0 ? 0 : cells(r - 1, c).Bottom;
            cell.Left = c == 0 ? 0 : cells(r, c - 1).Right;
            cell.Bottom = platform::roundHalfEvenToInt(cell.Top + scale.toUnitsY(grid.rowHeight(r)));
            cell.Right = platform::roundHalfEvenToInt(cell.Left + scale.toUnitsX(grid.colWidth(c)));
            // In row 0 this keeps the left and right edges entered above and adds the top and
            // bottom.
            cell.BaseRect = cell.rect();
        }
    }
}

void BuildBodyCells(GridPrintCellTable& cells, const FlexGridModel& grid, const DeviceScale& scale, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks)
{
    const int colFirst = pageFirst(colBreaks, page.colPage);
    const int colLast = pageLast(colBreaks, page.colPage);
    const int rowFirst = pageFirst(rowBreaks, page.rowPage);
    const int rowLast = pageLast(rowBreaks, page.rowPage);
    if (cells.cols() == 0)
        return;
    for (int r = rowFirst; r <= rowLast; ++r) {
        cells(r, 0).MergeRowFlag = grid.mergeRow(r);
        const double heightUnits = scale.toUnitsY(grid.rowHeight(r));
        for (int c = colFirst; c <= colLast; ++c) {
            GridPrintCell& cell = cells(r, c);
            cell.Text = grid.textMatrix(r, c);
            cells(0, c).ColAlign = grid.colAlignment(c);
            cells(0, c).MergeColFlag = grid.mergeCol(c);
            // Positions run on down the whole grid instead of restarting on each page, so pages
            // must be built in order: a row above that was not yet entered in this column still
            // has Bottom 0, and this row would start at the top.
            cell.Top = r == 0 ? 0 : cells(r - 1, c).Bottom;
            // Taken from row 0 because the column to the left may belong to another page and have
            // no position in this row yet.
            cell.Left = c == 0 ? 0 : cells(0, c - 1).BaseRect.right;
            cell.Bottom = platform::roundHalfEvenToInt(cell.Top + heightUnits);
            cell.Right = platform::roundHalfEvenToInt(cell.Left + scale.toUnitsX(grid.colWidth(c)));
        }
    }
}

int textFormatFor(int colAlign, const QString& text)
{
    using namespace TextFlags;
    constexpr int oneLine = NoPrefix | ExpandTabs | SingleLine | WordBreak; // 0x870
    constexpr int wrapped = NoPrefix | ExpandTabs | WordBreak | Bottom; // 0x858
    switch (colAlign) {
    case 0:
        return oneLine;
    case 1:
        return oneLine | VCenter;
    case 2:
        return wrapped;
    case 3:
        return oneLine | Center;
    case 4:
        return oneLine | Center | VCenter;
    case 5:
        return wrapped | Center;
    case 6:
        return oneLine | Right;
    case 7:
        return oneLine | Right | VCenter;
    case 8:
        return wrapped | Right;
    case 9: {
        // General: only a leading digit, taken alone, counts as a number.
        const bool number = !text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
        // "12 kg" goes right, while "-5", ".5" and an empty text go left.
        return oneLine | VCenter | (number ? Right : Left);
    }
    default:
        return -1;
    }
}

void SetCellTextFormats(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks)
{
    const int colFirst = pageFirst(colBreaks, page.colPage);
    const int colLast = pageLast(colBreaks, page.colPage);
    const int rowFirst = pageFirst(rowBreaks, page.rowPage);
    const int rowLast = pageLast(rowBreaks, page.rowPage);
    auto setRow = [&](int r) {
        for (int c = colFirst; c <= colLast; ++c) {
            GridPrintCell& cell = cells(r, c);
            // Needs the page's cells built first: an unfilled ColAlign is 0, which gives left-top
            // flags without any error.
            const int format = textFormatFor(cells(0, c).ColAlign, cell.Text);
            if (format >= 0)
                cell.TextFormat = format;
        }
    };
    // Repeated for each page, as only the columns of the current page are formatted.
    for (int r = 0; r < grid.fixedRows(); ++r)
        setRow(r);
    for (int r = rowFirst; r <= rowLast; ++r)
        setRow(r);
}

PrintRect ShiftRect(const PrintRect& rect, int dx, int dy)
{
    return { rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy };
}

} // namespace report
