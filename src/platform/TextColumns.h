#pragma once

// The texts of a long list, kept per column as UTF-8 bytes one after another in a few large blocks,
// with where each cell ends. A list of 100,000 rows costs a few hundred allocations instead of one
// heap string per cell, texts read from the database are copied as they are, and a QString is made
// only when a cell is asked for (as QString::fromUtf8 makes it, so a cell reads exactly as the
// engine's text would). A text given as a string is kept as UTF-8 too: a lone surrogate, which
// is no character, reads back as U+FFFD.
//
// Rows are appended one at a time: give the current row's cells (each at most once, in any column
// order) and end the row; the cells not given are empty.
//
// This is the one UTF-8 store of the program's lists: the order list keeps its rows in it, the
// master grids' rows (warehouse::MasterRows) and the selection dialog's cells (selection::PickCells)
// are it plus what they add. The grid's own texts are Latin-1 or UTF-16 (report::GridTexts).

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

// The kind of value a cell of a list was read from.
enum class ValueKind : unsigned char { Null, Integer, Float, Text, Blob };

// The place of a kind in an ascending ORDER BY: NULL first, then numbers (whole or not), then
// texts, then blobs.
constexpr int orderRank(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Null:
        return 0;
    case ValueKind::Integer:
    case ValueKind::Float:
        return 1;
    case ValueKind::Text:
        return 2;
    case ValueKind::Blob:
        break;
    }
    return 3;
}

class TextColumns {
public:
    TextColumns() = default;
    explicit TextColumns(int columns);
    // Moved, never copied: a list's texts are handed on, not duplicated.
    TextColumns(TextColumns&&) noexcept = default;
    TextColumns& operator=(TextColumns&&) noexcept = default;
    TextColumns(const TextColumns&) = delete;
    TextColumns& operator=(const TextColumns&) = delete;

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    qsizetype rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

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
    // A column's bytes live in chunks of ChunkBytes (a longer cell gets one of its own size), a
    // cell never split between two: a growing list copies nothing, and a list made after another
    // takes the chunks the other gave back. The cells' ends, likewise, in pages of EndsPerPage.
    static constexpr size_t ChunkBytes = 64 * 1024;
    static constexpr size_t EndsPerPage = 16 * 1024;

    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t capacity = 0;
        qsizetype firstRow = 0; // the first row whose cell is in this chunk
    };

    struct Column {
        std::vector<Chunk> chunks;
        // Where each row's cell ends in its chunk; it starts where the row before ends, or at 0
        // when it is its chunk's first.
        std::vector<std::unique_ptr<std::uint32_t[]>> endPages;
        qsizetype cells = 0;

        std::uint32_t end(qsizetype row) const
        {
            return endPages[static_cast<size_t>(row) / EndsPerPage][static_cast<size_t>(row) % EndsPerPage];
        }
        // Room for `count` bytes of the cell of row `row`.
        char* room(size_t count, qsizetype row);
        void close();
    };

    Column& openCell(int column);

    std::vector<Column> m_columns;
    qsizetype m_rows = 0;
};

} // namespace platform
