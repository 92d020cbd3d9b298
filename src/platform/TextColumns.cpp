#include "platform/TextColumns.h"

#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace platform {

char* TextColumns::Column::room(size_t count, qsizetype row)
{
    if (count == 0)
        return nullptr;
    if (chunks.empty() || chunks.back().capacity - chunks.back().size < count) {
        Chunk chunk;
        chunk.capacity = std::max(count, ChunkBytes);
        chunk.bytes.reset(new char[chunk.capacity]);
        chunk.firstRow = row;
        chunks.push_back(std::move(chunk));
    }
    return chunks.back().bytes.get() + chunks.back().size;
}

void TextColumns::Column::close()
{
    const size_t at = static_cast<size_t>(cells) % EndsPerPage;
    if (at == 0)
        endPages.emplace_back(new std::uint32_t[EndsPerPage]);
    const size_t size = chunks.empty() ? 0 : chunks.back().size;
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("TextColumns: a cell exceeds 4 GiB");
    endPages.back()[at] = static_cast<std::uint32_t>(size);
    ++cells;
}

TextColumns::TextColumns(int columns)
    : m_columns(static_cast<size_t>(std::max(columns, 0)))
{
}

void TextColumns::widen(int columns)
{
    while (columnCount() < columns) {
        Column column;
        for (qsizetype row = 0; row < m_rows; ++row)
            column.close();
        m_columns.push_back(std::move(column));
    }
}

TextColumns::Column& TextColumns::openCell(int column)
{
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("TextColumns: no such column");
    Column& c = m_columns[static_cast<size_t>(column)];
    if (c.cells != m_rows)
        throw std::logic_error("TextColumns: the row's cell is given already");
    return c;
}

void TextColumns::append(int column, QStringView text)
{
    Column& c = openCell(column);
    if (!text.isEmpty()) {
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        char* start = c.room(static_cast<size_t>(encoder.requiredSpace(text.size())), m_rows);
        c.chunks.back().size += static_cast<size_t>(encoder.appendToBuffer(start, text) - start);
    }
    c.close();
}

void TextColumns::appendUtf8(int column, std::string_view utf8)
{
    Column& c = openCell(column);
    if (!utf8.empty()) {
        std::memcpy(c.room(utf8.size(), m_rows), utf8.data(), utf8.size());
        c.chunks.back().size += utf8.size();
    }
    c.close();
}

void TextColumns::appendNumber(int column, qint64 number)
{
    char digits[24];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
    appendUtf8(column, std::string_view(digits, static_cast<size_t>(written.ptr - digits)));
}

void TextColumns::endRow()
{
    for (Column& column : m_columns) {
        if (column.cells == m_rows)
            column.close();
    }
    ++m_rows;
}

void TextColumns::appendRow(const QStringList& texts)
{
    const int given = std::min(static_cast<int>(texts.size()), columnCount());
    for (int column = 0; column < given; ++column)
        append(column, texts.at(column));
    endRow();
}

std::string_view TextColumns::utf8(qsizetype row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    const Column& c = m_columns[static_cast<size_t>(column)];
    // The last chunk that starts at or before the row; none when every cell up to it is empty.
    const auto after = std::upper_bound(
        c.chunks.begin(), c.chunks.end(), row, [](qsizetype r, const Chunk& chunk) { return r < chunk.firstRow; });
    if (after == c.chunks.begin())
        return {};
    const Chunk& chunk = *(after - 1);
    const std::uint32_t start = row == chunk.firstRow ? 0 : c.end(row - 1);
    return std::string_view(chunk.bytes.get() + start, c.end(row) - start);
}

QString TextColumns::text(qsizetype row, int column) const
{
    const std::string_view bytes = utf8(row, column);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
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

std::vector<qsizetype> TextColumns::sortedByText(int column, std::vector<qsizetype> rows) const
{
    // The column's texts as the strings they stand for, once, in one block: QString::compare
    // orders UTF-16 code units, which is not the bytes' order for every character.
    std::vector<QChar> units;
    std::vector<size_t> ends;
    ends.reserve(rows.size());
    for (qsizetype row : rows) {
        const QString text = this->text(row, column);
        units.insert(units.end(), text.cbegin(), text.cend());
        ends.push_back(units.size());
    }
    const auto textAt = [&](size_t i) {
        const size_t start = i == 0 ? 0 : ends[i - 1];
        return QStringView(units.data() + start, static_cast<qsizetype>(ends[i] - start));
    };
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return textAt(a).compare(textAt(b)) < 0; });
    std::vector<qsizetype> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order)
        sorted.push_back(rows[i]);
    return sorted;
}

} // namespace platform
