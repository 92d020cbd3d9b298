#pragma once

#include "report/GridPrintSettings.h"

#include <vector>

namespace report {

class FlexGridModel;

// The pages a print covers, with the break lists: entry k (k = 1..pages) of a break list is the
// last column (row) of column (row) page k; entry pages + 1 holds the end mark -1; entry 0 is 0.
// The lists have Cols + 2 (Rows + 2) entries, so the end mark always has a place.
struct GridPrintResult {
    int RowPages = 0;
    int ColPages = 0;
    std::vector<int> RowBreaks;
    std::vector<int> ColBreaks;
};

// The larger of two values; B when neither is larger.
template <typename T> T MaxOf(T a, T b) { return a > b ? a : b; }

// Cuts the columns into pages across the body width BodyRight - BodyLeft. Returns the number of
// column pages; runningWidth ends as the width of the last page. A column wider than the body can
// never be placed: throws PrintError(ColumnTooWide) before anything is printed.
int PaginateColumns(
    std::vector<int>& colBreaks, const GridPrintSettings& settings, const FlexGridModel& grid, int& runningWidth);

// Cuts the rows into pages down the body height BodyBottom - BodyTop, the fixed rows counted on
// every page. fixedHeight receives the twips of the fixed rows. A body row that does not fit
// under the fixed rows throws PrintError(RowTooTall).
int PaginateRows(std::vector<int>& rowBreaks, const GridPrintSettings& settings, const FlexGridModel& grid,
    int& fixedHeight, int& runningHeight);

// First and last grid index covered by page k (1-based) of a break list; last < first when the
// page covers nothing (a grid without columns or rows).
int pageFirst(const std::vector<int>& breaks, int page);
int pageLast(const std::vector<int>& breaks, int page);

// Page numbers run down first: n = (column page - 1) * RowPages + row page.
int pageNumber(int colPage, int rowPage, int rowPages);
void pageOfNumber(int number, int rowPages, int& colPage, int& rowPage);

} // namespace report
