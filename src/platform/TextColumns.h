#pragma once

// The texts of a long list, kept per column in one block: each column holds its cells' UTF-8 bytes
// one after another and where each cell ends. A list of 100,000 rows costs a few large allocations
// instead of one heap string per cell, texts read from the database are copied as they are, and a
// QString is made only when a cell is asked for (as QString::fromUtf8 makes it).
//
// Rows are appended one at a time: give the current row's cells (each at most once, in any column
// order) and end the row; the cells not given are empty.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

class TextColumns {
public:
    TextColumns() = default;
    explicit TextColumns(int columns);
    // Moved, never copied: a list's texts are handed on, not duplicated.
    TextColumns(TextColumns&&) noexcept = default;
    TextColumns& operator=(TextColumns&&) noexcept = default;

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    qsizetype rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

    // Room for `rows` more rows' cell ends, where the list's size is known.
    void reserve(qsizetype rows);
    // Adds empty columns up to `columns`; the rows there are have empty cells in them.
    void widen(int columns);

    // The current row's cell in `column`.
    void append(int column, QStringView text);
    void appendUtf8(int column, std::string_view utf8);
    void appendNumber(int column, qint64 number);
    // Ends the current row.
    void endRow();
    // A whole row: the texts from the first column on; a column without a text is empty. Texts
    // beyond the last column are dropped (widen first to keep them).
    void appendRow(const QStringList& texts);

    // A cell's bytes, valid until the columns change; empty for a row or column outside the list.
    std::string_view utf8(qsizetype row, int column) const;
    QString text(qsizetype row, int column) const;
    QStringList row(qsizetype row) const;

    // `rows` in ascending order of their texts in `column`, as QString::compare orders the texts,
    // rows of equal texts in the order given.
    std::vector<qsizetype> sortedByText(int column, std::vector<qsizetype> rows) const;

private:
    // A growing array of plain values in one block from malloc: growing it reallocates in place
    // where it can (a large block's pages are moved, not copied) and fills nothing in advance.
    template <typename T> class Block {
    public:
        Block() = default;
        Block(Block&& other) noexcept;
        Block& operator=(Block&& other) noexcept;
        ~Block();

        const T* data() const { return m_data; }
        size_t size() const { return m_size; }
        // Room for `count` more values, which the caller writes and then keeps with grown().
        T* room(size_t count)
        {
            if (m_capacity - m_size < count)
                grow(count);
            return m_data + m_size;
        }
        void grown(size_t count) { m_size += count; }
        void reserve(size_t capacity);
        void push(T value)
        {
            *room(1) = value;
            ++m_size;
        }

    private:
        void grow(size_t count);

        T* m_data = nullptr;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };

    struct Column {
        Block<char> bytes;
        // ends[r] is where row r's cell ends; row r starts where row r - 1 ends (or at 0).
        Block<std::uint32_t> ends;
    };

    Column& openCell(int column);
    void closeCell(Column& column);

    std::vector<Column> m_columns;
    qsizetype m_rows = 0;
};

} // namespace platform
