#include "platform/TextColumns.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

    // After this many rows the texts' room is taken for the rows reserve() announced.
    constexpr qsizetype SampleRows = 64;

} // namespace

TextColumns::TextColumns(int columns)
    : m_columns(static_cast<size_t>(std::max(columns, 0)))
{
}

void TextColumns::reserve(qsizetype rows)
{
    if (rows <= 0)
        return;
    for (Column& column : m_columns)
        column.ends.reserve(static_cast<size_t>(m_rows + rows));
    // The texts' room is judged from the list's own first rows.
    if (m_rows == 0)
        m_expectedRows = rows;
}

void TextColumns::widen(int columns)
{
    while (columnCount() < columns) {
        Column column;
        column.ends.assign(static_cast<size_t>(m_rows), 0);
        m_columns.push_back(std::move(column));
    }
}

TextColumns::Column& TextColumns::openCell(int column)
{
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("TextColumns: no such column");
    Column& c = m_columns[static_cast<size_t>(column)];
    if (static_cast<qsizetype>(c.ends.size()) != m_rows)
        throw std::logic_error("TextColumns: the row's cell is given already");
    return c;
}

void TextColumns::closeCell(Column& column)
{
    if (column.units.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("TextColumns: a column's texts exceed 4 GiB code units");
    column.ends.push_back(static_cast<std::uint32_t>(column.units.size()));
}

void TextColumns::append(int column, QStringView text)
{
    Column& c = openCell(column);
    c.units.insert(c.units.end(), text.utf16(), text.utf16() + text.size());
    closeCell(c);
}

void TextColumns::appendUtf8(int column, std::string_view utf8)
{
    Column& c = openCell(column);
    if (!utf8.empty()) {
        // Stateless, so every cell is decoded on its own, a leading byte order mark dropped and
        // broken sequences replaced as QString::fromUtf8 does.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QByteArrayView bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
        const size_t start = c.units.size();
        c.units.resize(start + static_cast<size_t>(decoder.requiredSpace(bytes.size())));
        const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(c.units.data() + start), bytes);
        c.units.resize(static_cast<size_t>(reinterpret_cast<const char16_t*>(end) - c.units.data()));
    }
    closeCell(c);
}

void TextColumns::appendNumber(int column, qint64 number)
{
    char digits[24];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
    Column& c = openCell(column);
    c.units.insert(c.units.end(), digits, written.ptr);
    closeCell(c);
}

void TextColumns::endRow()
{
    for (Column& column : m_columns) {
        if (static_cast<qsizetype>(column.ends.size()) == m_rows)
            closeCell(column);
    }
    ++m_rows;
    if (m_rows == SampleRows && m_expectedRows > SampleRows) {
        // A quarter more than the first rows promise, so a list a little longer than its start
        // still fits; a column's block is copied at most once more when it does not.
        for (Column& column : m_columns)
            column.units.reserve(column.units.size() * static_cast<size_t>(m_expectedRows) / SampleRows * 5 / 4);
        m_expectedRows = 0;
    }
}

void TextColumns::appendRow(const QStringList& texts)
{
    const int given = std::min(static_cast<int>(texts.size()), columnCount());
    for (int column = 0; column < given; ++column)
        append(column, texts.at(column));
    endRow();
}

QStringView TextColumns::view(qsizetype row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    const Column& c = m_columns[static_cast<size_t>(column)];
    const std::uint32_t start = row == 0 ? 0 : c.ends[static_cast<size_t>(row - 1)];
    const std::uint32_t end = c.ends[static_cast<size_t>(row)];
    return QStringView(c.units.data() + start, static_cast<qsizetype>(end - start));
}

QStringList TextColumns::row(qsizetype row) const
{
    QStringList texts;
    if (row < 0 || row >= m_rows)
        return texts;
    texts.reserve(columnCount());
    for (int column = 0; column < columnCount(); ++column)
        texts << text(row, column);
    return texts;
}

} // namespace platform
