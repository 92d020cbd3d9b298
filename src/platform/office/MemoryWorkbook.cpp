#include "platform/office/MemoryWorkbook.h"

#include "platform/office/CellText.h"

#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <unistd.h>

namespace office::detail {

MemorySheet::MemorySheet(QString name, bool date1904)
    : m_name(std::move(name))
    , m_date1904(date1904)
{
}

CellRange MemorySheet::usedRange() const
{
    if (!m_any)
        return CellRange {};
    return m_range;
}

const MemorySheet::Cell* MemorySheet::find(int row, int column) const
{
    const qint64 index = qint64(row) - m_firstStoredRow;
    if (m_rowStarts.empty() || index < 0 || index >= qint64(m_rowStarts.size()) || column < 1 || column > MaxColumns)
        return nullptr;
    const size_t begin = m_rowStarts[size_t(index)];
    const size_t end = size_t(index) + 1 < m_rowStarts.size() ? m_rowStarts[size_t(index) + 1] : m_cells.size();
    if (begin == end)
        return nullptr;
    // Most rows hold their cells side by side, so the column gives the place directly.
    const size_t guess = begin + size_t(column - m_cells[begin].column);
    if (column >= m_cells[begin].column && guess < end && m_cells[guess].column == column)
        return &m_cells[guess];
    const auto it = std::lower_bound(m_cells.begin() + qsizetype(begin), m_cells.begin() + qsizetype(end), column,
        [](const Cell& cell, int wanted) { return cell.column < wanted; });
    return it != m_cells.begin() + qsizetype(end) && it->column == column ? &*it : nullptr;
}

QString MemorySheet::cellText(int row, int column) const
{
    const Cell* cell = find(row, column);
    if (!cell)
        return {};
    switch (cell->source) {
    case Source::OwnText:
        return m_texts[cell->text];
    case Source::SharedText:
        return m_shared->at(cell->text);
    case Source::Value:
        break;
    }
    switch (cell->kind) {
    case CellKind::Boolean:
        return cell->value != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Date:
        return dateSerialText(cell->value, m_date1904);
    default:
        return generalNumberText(cell->value);
    }
}

CellKind MemorySheet::cellKind(int row, int column) const
{
    const Cell* cell = find(row, column);
    return cell ? cell->kind : CellKind::Empty;
}

bool MemorySheet::place(int row, const Cell& cell)
{
    if (m_rowStarts.empty()) {
        m_firstStoredRow = row;
        m_rowStarts.push_back(0);
    }
    const qint64 lastRow = m_firstStoredRow + qint64(m_rowStarts.size()) - 1;
    if (row < lastRow)
        return false;
    if (row > lastRow) {
        m_rowStarts.resize(m_rowStarts.size() + size_t(row - lastRow), quint32(m_cells.size()));
        m_cells.push_back(cell);
        return true;
    }
    const size_t begin = m_rowStarts.back();
    if (m_cells.size() == begin || m_cells.back().column < cell.column) {
        m_cells.push_back(cell);
        return true;
    }
    // A cell left of one already in its row: keep the row sorted by column.
    const auto it = std::lower_bound(m_cells.begin() + qsizetype(begin), m_cells.end(), cell.column,
        [](const Cell& stored, int wanted) { return stored.column < wanted; });
    if (it->column == cell.column)
        return false;
    m_cells.insert(it, cell);
    return true;
}

bool MemorySheet::setCell(int row, int column, const QString& text, CellKind kind)
{
    if (kind == CellKind::Empty && text.isEmpty()) {
        touch(row, column);
        return true;
    }
    if (!place(row, Cell { 0, quint32(m_texts.size()), quint16(column), kind, Source::OwnText }))
        return false;
    keepText(text);
    touch(row, column);
    return true;
}

quint32 MemorySheet::keepText(const QString& text)
{
    m_texts.push_back(text);
    m_textBytes += size_t(text.size()) * 2 + 32;
    return quint32(m_texts.size() - 1);
}

bool MemorySheet::setKeptText(int row, int column, quint32 index, CellKind kind)
{
    if (!place(row, Cell { 0, index, quint16(column), kind, Source::OwnText }))
        return false;
    touch(row, column);
    return true;
}

bool MemorySheet::setValue(int row, int column, double value, CellKind kind)
{
    if (!place(row, Cell { value, 0, quint16(column), kind, Source::Value }))
        return false;
    touch(row, column);
    return true;
}

bool MemorySheet::setSharedText(int row, int column, quint32 index)
{
    if (!place(row, Cell { 0, index, quint16(column), CellKind::Text, Source::SharedText }))
        return false;
    touch(row, column);
    return true;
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

void MemorySheet::reserve(size_t cells, size_t rows, size_t texts)
{
    m_cells.reserve(cells);
    m_rowStarts.reserve(rows);
    m_texts.reserve(texts);
}

bool SharedStrings::makeRoom(size_t units)
{
    // Offsets are 32 bits: a table beyond them is beyond any budget too.
    const size_t needed = size_t(m_text.size()) + units;
    if (needed > std::numeric_limits<quint32>::max())
        return false;
    if (needed > size_t(m_text.capacity()))
        m_text.reserve(qsizetype(std::max(needed, size_t(m_text.capacity()) * 2)));
    return true;
}

bool SharedStrings::append(QStringView text)
{
    if (!makeRoom(size_t(text.size())))
        return false;
    m_text.append(text);
    m_ends.push_back(quint32(m_text.size()));
    return true;
}

bool SharedStrings::appendUtf8(std::string_view utf8)
{
    // UTF-8 never takes fewer bytes than UTF-16 takes units.
    if (!makeRoom(utf8.size()))
        return false;
    const qsizetype start = m_text.size();
    m_text.resize(start + qsizetype(utf8.size()));
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar* end
        = decoder.appendToBuffer(m_text.data() + start, QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    m_text.truncate(end - m_text.constData());
    m_ends.push_back(quint32(m_text.size()));
    return true;
}

QString SharedStrings::at(size_t index) const
{
    const quint32 start = index == 0 ? 0 : m_ends[index - 1];
    return QString(m_text.constData() + start, qsizetype(m_ends[index] - start));
}

size_t MemorySheet::memoryBytes() const
{
    return m_cells.capacity() * sizeof(Cell) + m_rowStarts.capacity() * sizeof(quint32)
        + m_texts.capacity() * sizeof(QString) + m_textBytes;
}

size_t MemorySheet::usedBytes() const
{
    return m_cells.size() * sizeof(Cell) + m_rowStarts.size() * sizeof(quint32) + m_texts.size() * sizeof(QString)
        + m_textBytes;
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
    if (m_anyName && m_sheets.size() == 1)
        return m_sheets.front().get();
    for (const auto& sheet : m_sheets) {
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            return sheet.get();
    }
    return nullptr;
}

MemorySheet& MemoryWorkbook::addSheet(const QString& name, bool date1904)
{
    m_sheets.push_back(std::make_unique<MemorySheet>(name, date1904));
    return *m_sheets.back();
}

QString damagedMessage(const QString& fileName, const QString& where, const QString& what)
{
    return QStringLiteral("%1（%2：%3）").arg(damagedMessage(fileName), where, what);
}

QString tooLargeMessage(const QString& fileName, const QString& where)
{
    return QStringLiteral("工作簿太大，内存不足，无法读取：%1（%2）").arg(fileName, where);
}

size_t memoryBudget()
{
    // A real workbook of a million rows of two dozen columns fits in this; a file that would need
    // more is refused before it takes the machine. Never more than half the machine's memory, so
    // that what is left keeps the program and the desktop running.
    constexpr size_t Budget = size_t(1) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return Budget;
    return std::min(Budget, size_t(pages) * size_t(pageSize) / 2);
}

} // namespace office::detail
