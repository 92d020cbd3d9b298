#include "report/Pagination.h"

#include "report/FlexGridModel.h"
#include "report/PrintError.h"

namespace report {

int PaginateColumns(
    std::vector<int>& colBreaks, const GridPrintSettings& settings, const FlexGridModel& grid, int& runningWidth)
{
    const int cols = grid.cols();
    colBreaks.assign(size_t(cols) + 2, 0);
    const int available = settings.BodyRight - settings.BodyLeft;
    runningWidth = 0;
    int pages = 0;
    int j = 0;
    while (j <= cols - 1) {
        const int width = grid.colWidth(j);
        runningWidth += width;
        if (runningWidth > available) {
            // A column that overflows an empty page can never be placed: stop before drawing.
            if (runningWidth == width)
                throw PrintError(PrintError::ColumnTooWide, QStringLiteral("PrintClsMod"),
                    QStringLiteral("第 %1 列宽 %2 缇，超过了纸张可打印的宽度 %3 缇，报表无法分页。")
                        .arg(j)
                        .arg(width)
                        .arg(available));
            ++pages;
            colBreaks[size_t(pages)] = j - 1;
            runningWidth = 0;
        } else {
            ++j;
        }
    }
    if (pages == 0 || colBreaks[size_t(pages)] != cols - 1) {
        ++pages;
        colBreaks[size_t(pages)] = cols - 1;
    }
    colBreaks[size_t(pages) + 1] = -1;
    return pages;
}

int PaginateRows(std::vector<int>& rowBreaks, const GridPrintSettings& settings, const FlexGridModel& grid,
    int& fixedHeight, int& runningHeight)
{
    const int rows = grid.rows();
    const int fixedRows = grid.fixedRows();
    rowBreaks.assign(size_t(rows) + 2, 0);
    fixedHeight = 0;
    for (int r = 0; r < fixedRows; ++r)
        fixedHeight += grid.rowHeight(r);
    const int available = settings.BodyBottom - settings.BodyTop;
    runningHeight = fixedHeight;
    int pages = 0;
    int j = fixedRows;
    while (j <= rows - 1) {
        const int height = grid.rowHeight(j);
        runningHeight += height;
        if (runningHeight > available) {
            // A row that overflows a page holding only the fixed rows can never be placed.
            if (runningHeight == fixedHeight + height)
                throw PrintError(PrintError::RowTooTall, QStringLiteral("PrintClsMod"),
                    QStringLiteral("第 %1 行高 %2 缇，加上固定行 %3 缇，超过了纸张可打印的高度 %4 缇，报表无法分页。")
                        .arg(j)
                        .arg(height)
                        .arg(fixedHeight)
                        .arg(available));
            ++pages;
            rowBreaks[size_t(pages)] = j - 1;
            runningHeight = fixedHeight;
        } else {
            ++j;
        }
    }
    if (pages == 0 || rowBreaks[size_t(pages)] != rows - 1) {
        ++pages;
        rowBreaks[size_t(pages)] = rows - 1;
    }
    rowBreaks[size_t(pages) + 1] = -1;
    return pages;
}

int pageFirst(const std::vector<int>& breaks, int page) { return page <= 1 ? 0 : breaks[size_t(page) - 1] + 1; }

int pageLast(const std::vector<int>& breaks, int page) { return breaks[size_t(page)]; }

int pageNumber(int colPage, int rowPage, int rowPages) { return (colPage - 1) * rowPages + rowPage; }

void pageOfNumber(int number, int rowPages, int& colPage, int& rowPage)
{
    colPage = (number - 1) / rowPages + 1;
    rowPage = (number - 1) % rowPages + 1;
}

} // namespace report
