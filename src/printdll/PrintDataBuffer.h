#pragma once

#include <QByteArray>

#include <vector>

namespace quillon {

// The table of text cells that the host hands to the library, cell by cell: the first row holds
// the column titles, every later row one record. Cells are kept as the host's bytes, unconverted.
//
// Each cell is kept on its own, so a cell may hold any byte, also the separators of the wire form
// (text()): 0x07 after every cell but the last of its row, 0x08 0x0D 0x0A after that one. A row is
// complete after columnCount cells; cells of an incomplete last row are kept but form no row.
// Copies are deep: a copy stays as it was whatever happens to the original.
class PrintDataBuffer {
public:
    PrintDataBuffer();
    virtual ~PrintDataBuffer() = default;
    PrintDataBuffer(const PrintDataBuffer&) = default;
    PrintDataBuffer& operator=(const PrintDataBuffer&) = default;

    // Empties the table: no cells, one column, reading from the first cell.
    void Clear();
    // Appends a cell; a null pointer is an empty cell. A cell that fills its row completes it.
    void AddCell(const char* cell);
    // The cell at the reading position, which then moves to the next cell; empty (and not
    // moving) past the last cell.
    QByteArray NextCell();
    // The wire form of every cell added so far, in order, each followed by its separator.
    QByteArray CopyText() const;
    // Every cell followed by cellEnd, or by rowEnd when it completed its row.
    QByteArray joined(const QByteArray& cellEnd, const QByteArray& rowEnd) const;

    // Cells per row; set only by setColumnCount (the host's SetPrintDataWidth), not validated:
    // a count of 1 or less makes every cell a row.
    int columnCount() const { return m_columnCount; }
    void setColumnCount(int count) { m_columnCount = count; }
    // Completed rows, the heading row included.
    int rowCount() const { return m_rowCount; }
    // The index of the next cell NextCell returns.
    int readPos() const { return m_readPos; }
    void setReadPos(int cellIndex) { m_readPos = cellIndex; }
    int cellCount() const { return int(m_cells.size()); }

private:
    struct Cell {
        QByteArray text;
        bool endsRow = false;
    };
    std::vector<Cell> m_cells;
    int m_columnCount = 1;
    int m_rowCount = 0;
    int m_columnInRow = -1;
    int m_readPos = 0;
};

} // namespace quillon
