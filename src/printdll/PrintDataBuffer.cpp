/*
 * Keeps the cells in one flat list and marks each cell that ends a row as it arrives. Row ends
 * therefore follow the column count in force at that time, and a later change does not regroup
 * earlier cells.
 */
#include "printdll/PrintDataBuffer.h"

#include <algorithm>

namespace quillon {

namespace {
    constexpr char CellEnd = '\x07';
    constexpr char RowEnd[] = "\x08\r\n";
} // namespace

PrintDataBuffer::PrintDataBuffer() { Clear(); }

void PrintDataBuffer::Clear()
{
    m_cells.clear();
    m_columnCount = 1;
    m_rowCount = 0;
    m_columnInRow = -1;
    m_readPos = 0;
}

void PrintDataBuffer::AddCell(const char* cell)
{
    ++m_columnInRow;
    // With 3 columns the index runs 0, 1, 2; at 2 the row is full and the index returns to -1.
    const bool endsRow = m_columnInRow + 1 >= m_columnCount;
    if (endsRow) {
        ++m_rowCount;
        m_columnInRow = -1;
    }
    m_cells.push_back({ cell ? QByteArray(cell) : QByteArray(), endsRow });
}

QByteArray PrintDataBuffer::NextCell()
{
    if (m_readPos < 0 || m_readPos >= cellCount())
        return {};
    return m_cells[size_t(m_readPos++)].text;
}

QByteArray PrintDataBuffer::CopyText() const { return joined(QByteArray(1, CellEnd), RowEnd); }

QByteArray PrintDataBuffer::joined(const QByteArray& cellEnd, const QByteArray& rowEnd) const
{
    // Counting the longer separator for each cell gives an upper bound, so appending needs no
    // reallocation.
    qsizetype size = 0;
    for (const Cell& cell : m_cells)
        size += cell.text.size() + std::max(cellEnd.size(), rowEnd.size());
    QByteArray out;
    out.reserve(size);
    for (const Cell& cell : m_cells) {
        out += cell.text;
        out += cell.endsRow ? rowEnd : cellEnd;
    }
    return out;
}

} // namespace quillon
