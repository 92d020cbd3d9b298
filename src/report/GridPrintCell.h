#pragma once

#include "report/GridPrintSettings.h"

#include <QString>

#include <vector>

namespace report {

class FlexGridModel;

// One grid cell as the report lays it out. Rectangles are device units from the top-left corner
// of grid cell (0, 0). ColAlign and MergeColFlag are kept in row 0, MergeRowFlag in column 0.
// The four run fields are the merge step's working state, -1 when the cell is in no run.
struct GridPrintCell {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    PrintRect BaseRect;
    int TextFormat = 0;
    bool MergeColFlag = false;
    bool MergeRowFlag = false;
    int HRunStart = -1;
    int HRunHead = -1;
    int VRunStart = -1;
    int VRunHead = -1;
    int ColAlign = 0;
    QString Text;

    PrintRect rect() const { return { Left, Top, Right, Bottom }; }
};

// The cell table of one print: Rows x Cols cells, indexed (row, column).
class GridPrintCellTable {
public:
    GridPrintCellTable(int rows, int cols)
        : m_rows(rows)
        , m_cols(cols)
        , m_cells(size_t(rows) * size_t(cols))
    {
    }
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    GridPrintCell& operator()(int row, int col) { return m_cells[size_t(row) * m_cols + col]; }
    const GridPrintCell& operator()(int row, int col) const { return m_cells[size_t(row) * m_cols + col]; }

private:
    int m_rows;
    int m_cols;
    std::vector<GridPrintCell> m_cells;
};

// A page's place in the break lists (pages counted from 1).
struct PageRef {
    int rowPage = 1;
    int colPage = 1;
};

// Enters the column edges (row 0's BaseRect) and the fixed rows of every column; once per print.
void BuildHeaderCells(GridPrintCellTable& cells, const FlexGridModel& grid, const DeviceScale& scale);

// Enters the cells of one page; each row continues from the bottom of the row above it as the
// table holds it, each column starts at its column edge.
void BuildBodyCells(GridPrintCellTable& cells, const FlexGridModel& grid, const DeviceScale& scale, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks);

// The text-drawing flags for a column alignment and the cell's own text; -1 for an alignment
// that has none (the cell keeps its flags).
int textFormatFor(int colAlign, const QString& text);

// Sets TextFormat of the fixed rows and the page's rows over the page's columns.
void SetCellTextFormats(GridPrintCellTable& cells, const FlexGridModel& grid, PageRef page,
    const std::vector<int>& colBreaks, const std::vector<int>& rowBreaks);

// A copy of the rectangle moved by dx across and dy down.
PrintRect ShiftRect(const PrintRect& rect, int dx, int dy);

} // namespace report
