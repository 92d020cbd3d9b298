#pragma once

// The texts of a long list, kept per column in one block: each column holds its cells' UTF-16 code
// units one after another and where each cell ends. A list of 100,000 rows costs a few large
// allocations instead of one heap string per cell, and a QString is made only when a cell is asked
// for.
//
// Rows are appended one at a time: give the current row's cells (each at most once, in any column
// order) and end the row; the cells not given are empty. Texts read from UTF-8 turn out exactly
// as QString::fromUtf8 makes them.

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

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    qsizetype rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

    // Room for `rows` more rows: the cells' ends at once and, when the list is still empty, the
    // texts once its first rows have shown how long a column's cells are, so a list whose size is
    // known copies no block on the way.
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

    // A cell's texts, valid until the columns change; empty for a row or column outside the list.
    QStringView view(qsizetype row, int column) const;
    QString text(qsizetype row, int column) const { return view(row, column).toString(); }
    QStringList row(qsizetype row) const;

private:
    struct Column {
        std::vector<char16_t> units;
        // ends[r] is where row r's cell ends; row r starts where row r - 1 ends (or at 0).
        std::vector<std::uint32_t> ends;
    };

    Column& openCell(int column);
    void closeCell(Column& column);

    std::vector<Column> m_columns;
    qsizetype m_rows = 0;
    // The rows reserve() was told of, until the texts' room is taken from the first of them.
    qsizetype m_expectedRows = 0;
};

} // namespace platform
