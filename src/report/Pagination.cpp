#include "report/Pagination.h"

#include "report/FlexGridModel.h"
#include "report/PrintError.h"

#include <algorithm>

namespace report {

namespace {

    // Cuts the items first..count - 1 into pages of at most `available` twips. Every page starts
    // at `base` twips (the fixed rows that head each page), so an item that does not fit even on
    // an otherwise empty page can never be placed: `refuse` throws for it rather than ending empty
    // pages forever. breaks gets entry k = the last item of page k and the end mark after the
    // last page.
    template <typename SizeOf, typename Refuse>
    int cutIntoPages(std::vector<int>& breaks, int count, int first, int base, int available, int& running,
        SizeOf sizeOf, Refuse refuse)
    {
        // Entry 0, at most one page per item (and one page when there are none), the end mark.
        breaks.assign(size_t(std::max(count, 1)) + 2, 0);
        running = base;
        int pages = 0;
        int j = first;
        while (j <= count - 1) {
            const int size = sizeOf(j);
            running += size;
            if (running > available) {
                if (running == base + size)
                    refuse(j, size);
                ++pages;
                breaks[size_t(pages)] = j - 1;
                running = base;
            } else {
                ++j;
            }
        }
        if (pages == 0 || breaks[size_t(pages)] != count - 1) {
            ++pages;
            breaks[size_t(pages)] = count - 1;
        }
        breaks[size_t(pages) + 1] = -1;
        return pages;
    }

} // namespace

int PaginateColumns(
    std::vector<int>& colBreaks, const GridPrintSettings& settings, const FlexGridModel& grid, int& runningWidth)
{
    const int available = settings.BodyRight - settings.BodyLeft;
    return cutIntoPages(
        colBreaks, grid.cols(), 0, 0, available, runningWidth, [&](int c) { return grid.colWidth(c); },
        [&](int c, int width) {
            throw PrintError(PrintError::ColumnTooWide, QStringLiteral("PrintClsMod"),
                QStringLiteral("第 %1 列宽 %2 缇，超过了纸张可打印的宽度 %3 缇，报表无法分页。")
                    .arg(c)
                    .arg(width)
                    .arg(available));
        });
}

int PaginateRows(std::vector<int>& rowBreaks, const GridPrintSettings& settings, const FlexGridModel& grid,
    int& fixedHeight, int& runningHeight)
{
    const int fixedRows = grid.fixedRows();
    fixedHeight = 0;
    for (int r = 0; r < fixedRows; ++r)
        fixedHeight += grid.rowHeight(r);
    const int available = settings.BodyBottom - settings.BodyTop;
    const int fixed = fixedHeight;
    return cutIntoPages(
        rowBreaks, grid.rows(), fixedRows, fixedHeight, available, runningHeight,
        [&](int r) { return grid.rowHeight(r); },
        [&](int r, int height) {
            throw PrintError(PrintError::RowTooTall, QStringLiteral("PrintClsMod"),
                QStringLiteral("第 %1 行高 %2 缇，加上固定行 %3 缇，超过了纸张可打印的高度 %4 缇，报表无法分页。")
                    .arg(r)
                    .arg(height)
                    .arg(fixed)
                    .arg(available));
        });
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
