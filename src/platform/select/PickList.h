#pragma once

// The list a selection dialog offers: the rows of one select statement, read at once on a
// read-only connection of its own, with each column's header and width code. No widgets here;
// the dialog shows a PickList through PickListModel.

#include "platform/TextColumns.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <string>
#include <string_view>
#include <vector>

namespace selection {

// What a pick hands back: the texts of the chosen row's first five columns, as the user saw them
// (a Null cell gives empty text). Nothing chosen leaves them empty; a caller tests the result it
// needs, most often result1, for empty text before using it.
struct PickAnswer {
    QString result1;
    QString result2;
    QString result3;
    QString result4;
    QString result5;

    bool chosen() const { return !result1.isEmpty(); }
    bool operator==(const PickAnswer&) const = default;
};

// The answer for a row's texts: result k is column k-1; columns after the fifth are never
// returned and missing ones leave their result empty.
PickAnswer answerFromRow(const QStringList& texts);

// How wide a column starts, by the kind of value its table declares: whole numbers 500, dates
// and times 700, anything else (text, real numbers, expressions without a declared type) 1000.
// These are additions in twips to the header's share of the width.
enum class PickTypeCode { WholeNumber = 500, DateTime = 700, Other = 1000 };

// The width code of a declared column type: SQLite's rule for integer affinity (the type names
// "INT") gives a whole number, a type naming a date or a time a date; the rest is Other.
PickTypeCode pickTypeCode(const QString& declaredType);

struct PickColumn {
    QString name; // the header: the column's name or alias in the statement
    PickTypeCode type = PickTypeCode::Other;
};

// Column widths in twips. Three columns are always 1000, 1500 and 8000; otherwise each column
// gets its header's length in characters times 600 (up to two columns) or 60 (four or more),
// plus its type code.
std::vector<int> pickColumnWidthsTwips(const std::vector<PickColumn>& columns);

// Orders two values as an ascending ORDER BY does: Null first, then numbers by value, then
// texts, then blobs. Negative, zero or positive.
int comparePickValues(const QVariant& a, const QVariant& b);

// The rows of a list, column by column: a platform::TextColumns store of each cell's bytes (a
// text's UTF-8, a blob's bytes, a number's eight bytes) and beside it each cell's kind, so a list
// of a million rows makes no heap object per cell. A QVariant or QString is made when a cell is
// asked for.
class PickCells {
public:
    using Kind = platform::ValueKind;

    PickCells() = default;
    explicit PickCells(int columnCount);

    int columnCount() const { return m_bytes.columnCount(); }
    int rowCount() const { return m_rowCount; }
    Kind kind(int row, int column) const;
    qint64 integer(int row, int column) const;
    double real(int row, int column) const;
    // A text's UTF-8 or a blob's bytes.
    std::string_view bytes(int row, int column) const { return m_bytes.utf8(row, column); }
    QVariant value(int row, int column) const;

    void reserve(size_t rows);
    // Filling the list: the cells of a row, column after column, then endRow().
    void appendNull(int column);
    void appendInteger(int column, qint64 value);
    void appendReal(int column, double value);
    void appendText(int column, std::string_view utf8);
    void appendBlob(int column, std::string_view bytes);
    void append(int column, const QVariant& value);
    void endRow();

    // The shown rows ordered ascending by one column's values, as comparePickValues orders them;
    // rows with equal values keep their order in `rows`.
    void sortRowsAscending(std::vector<int>& rows, int column) const;

private:
    void appendBytes(int column, Kind kind, const void* data, size_t size);

    platform::TextColumns m_bytes;
    std::vector<std::vector<Kind>> m_kinds; // per column, a kind per row
    int m_rowCount = 0;
};

struct PickList {
    std::vector<PickColumn> columns;
    PickCells cells;

    int columnCount() const { return static_cast<int>(columns.size()); }
    int rowCount() const;
    QVariant value(int row, int column) const;
    // The text a cell shows: Null is empty text, numbers in their plain form.
    QString text(int row, int column) const;
    QStringList rowTexts(int row) const;
};

// Opens a read-only connection of its own on the database file `databasePath`, runs the select
// statement `sql` with `params` bound in order, reads every row and closes the connection again,
// so that no read stays open while the user chooses. Throws db::DbError when the file cannot be
// opened or the statement is refused.
PickList loadPickList(const QString& databasePath, const QString& sql, const QVariantList& params = {});

} // namespace selection
