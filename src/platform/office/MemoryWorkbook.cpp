#include "platform/office/MemoryWorkbook.h"

namespace office::detail {

CellRange MemorySheet::usedRange() const
{
    if (!m_any)
        return CellRange {};
    return m_range;
}

QString MemorySheet::cellText(int row, int column) const
{
    const auto it = m_cells.constFind(key(row, column));
    return it == m_cells.constEnd() ? QString() : it->text;
}

CellKind MemorySheet::cellKind(int row, int column) const
{
    const auto it = m_cells.constFind(key(row, column));
    return it == m_cells.constEnd() ? CellKind::Empty : it->kind;
}

void MemorySheet::setCell(int row, int column, const QString& text, CellKind kind)
{
    touch(row, column);
    if (kind != CellKind::Empty || !text.isEmpty())
        m_cells.insert(key(row, column), Cell { text, kind });
}

void MemorySheet::touch(int row, int column)
{
    if (!m_any) {
        m_range = CellRange { row, column, row, column };
        m_any = true;
        return;
    }
    m_range.firstRow = std::min(m_range.firstRow, row);
    m_range.lastRow = std::max(m_range.lastRow, row);
    m_range.firstColumn = std::min(m_range.firstColumn, column);
    m_range.lastColumn = std::max(m_range.lastColumn, column);
}

QStringList MemoryWorkbook::sheetNames() const
{
    QStringList names;
    for (const auto& sheet : m_sheets)
        names << sheet->name();
    return names;
}

const Sheet* MemoryWorkbook::sheet(const QString& name) const
{
    for (const auto& sheet : m_sheets) {
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            return sheet.get();
    }
    return nullptr;
}

MemorySheet& MemoryWorkbook::addSheet(const QString& name)
{
    m_sheets.push_back(std::make_unique<MemorySheet>(name));
    return *m_sheets.back();
}

} // namespace office::detail
