#pragma once

#include "report/GridPrintCell.h"

namespace report {

// Merging of equal neighbouring cells on one page, as the grid's MergeCells mode and its
// MergeRow / MergeCol flags ask. Members of a run get the run's extent in its direction and keep
// their own texts; runs never cross the page, never join a fixed row with a body row and never
// take a fixed column into a horizontal run. Every mode ends with SetCellTextFormats.
void ApplyCellMerge(GridPrintCellTable& cells, int mergeMode, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks);

void MergeFree(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page, const std::vector<int>& colBreaks,
    const std::vector<int>& rowBreaks);
void MergeRestrictRows(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks);
void MergeRestrictColumns(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks);
void MergeRestrictAll(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks);

} // namespace report
