#include "platform/TextColumns.h"

#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace platform {

template <typename T>
TextColumns::Block<T>::Block(Block&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

template <typename T> TextColumns::Block<T>& TextColumns::Block<T>::operator=(Block&& other) noexcept
{
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

template <typename T> TextColumns::Block<T>::~Block() { std::free(m_data); }

template <typename T> void TextColumns::Block<T>::reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    if (capacity > std::numeric_limits<size_t>::max() / sizeof(T))
        throw std::bad_alloc();
    void* grownData = std::realloc(m_data, capacity * sizeof(T));
    if (!grownData)
        throw std::bad_alloc();
    m_data = static_cast<T*>(grownData);
    m_capacity = capacity;
}

template <typename T> void TextColumns::Block<T>::grow(size_t count)
{
    reserve(std::max({ m_size + count, m_capacity * 2, size_t { 256 } }));
}

template class TextColumns::Block<char>;
template class TextColumns::Block<std::uint32_t>;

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
}

void TextColumns::widen(int columns)
{
    while (columnCount() < columns) {
        Column column;
        std::fill_n(column.ends.room(static_cast<size_t>(m_rows)), m_rows, std::uint32_t { 0 });
        column.ends.grown(static_cast<size_t>(m_rows));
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
    if (column.bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("TextColumns: a column's texts exceed 4 GiB");
    column.ends.push(static_cast<std::uint32_t>(column.bytes.size()));
}

void TextColumns::append(int column, QStringView text)
{
    Column& c = openCell(column);
    if (!text.isEmpty()) {
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        char* start = c.bytes.room(static_cast<size_t>(encoder.requiredSpace(text.size())));
        c.bytes.grown(static_cast<size_t>(encoder.appendToBuffer(start, text) - start));
    }
    closeCell(c);
}

void TextColumns::appendUtf8(int column, std::string_view utf8)
{
    Column& c = openCell(column);
    if (!utf8.empty())
        std::memcpy(c.bytes.room(utf8.size()), utf8.data(), utf8.size());
    c.bytes.grown(utf8.size());
    closeCell(c);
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
        if (static_cast<qsizetype>(column.ends.size()) == m_rows)
            closeCell(column);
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
    const std::uint32_t start = row == 0 ? 0 : c.ends.data()[row - 1];
    const std::uint32_t end = c.ends.data()[row];
    return std::string_view(c.bytes.data() + start, end - start);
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
