#pragma once

// The master-data tables the warehouse page grids show and edit in place: goods, categories and
// the four registers. A MasterTable names its table, the columns its grid lists (with the caption,
// width and lock of each) and its key; the functions below list, sort, store and delete rows by
// that description, binding every value. A header sort orders only by a column of the table's own
// list, so no typed or clicked text reaches a statement. No widgets here.
//
// Values travel as the texts the grid shows: a Decimal column as its plain decimal text, a flag
// column as "-1" (yes) or "0" (no), NULL as "". A cell of a number column takes only a number and a
// flag column only -1 or 0 (CellRefused otherwise). Engine failures throw db::DbError.

#include "platform/Refusal.h"
#include "platform/TextColumns.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {
class Database;
class LoadedRow;
}

namespace warehouse {

enum class ColumnKind { Text, Integer, Decimal, Flag };

struct MasterColumn {
    QString name; // the column of the table
    QString caption; // the grid's header text
    int widthTwips;
    bool locked; // the user cannot edit it in the grid
    ColumnKind kind = ColumnKind::Text;
};

struct MasterTable {
    QString table;
    std::vector<MasterColumn> columns;
    int keyColumn = 0; // the column whose value finds a stored row again
    // The grid takes new rows typed at its end, and deletes rows itself.
    bool takesNewRows = true;
};

// The texts of a grid's rows, in the order of the table's columns: a platform::TextColumns store
// (no heap object per cell), what kind of value each listed cell was read from, and the texts
// changed in place, kept beside the listed ones, which stay what the row was listed with. The
// rows can be reordered in memory (sortListed), as the table's ORDER BY would order them.
class MasterRows {
public:
    explicit MasterRows(int columnCount = 0);

    int columnCount() const { return m_texts.columnCount(); }
    int rowCount() const { return static_cast<int>(m_order.size()); }
    // The cell's text, changed or as listed; empty past the last row or column.
    QString text(int row, int column) const;
    // The cell's text as the row was listed or appended, whatever was changed since.
    QString listedText(int row, int column) const;
    QStringList row(int row) const;
    // Every row's texts.
    std::vector<QStringList> lists() const;

    // Adds a row of texts (missing ones empty), of no known stored value.
    void appendRow(const QStringList& texts);
    void setText(int row, int column, const QString& text);
    // The row as now stored: `texts` become its listed texts, and its changes go.
    void setListed(int row, const QStringList& texts);

    // Filling a list a cell at a time: the cells of a row, column after column (each with the kind
    // of value it was read from, and whether its text gives that value back), then endRow() with
    // the row's rowid.
    void appendCell(
        int column, std::string_view utf8, platform::ValueKind kind = platform::ValueKind::Text, bool exact = true);
    void endRow(qint64 rowid);
    // Room for the kinds and keys of `rows` rows.
    void reserve(size_t rows);

    // Orders the rows by `column` (of kind `kind`) as the table's ORDER BY over it does when the
    // engine sorts the rows itself: NULL first, then numbers, then texts by their bytes (with the
    // ASCII letters folded when `noCase`), equal values in rowid order; descending when not
    // `ascending`. Only rows as listed can be ordered so: false, leaving the rows as they are, when
    // a text was changed, a row was appended, or a cell of the column does not give back the value
    // it was read from, or a row was stored since it was listed.
    bool sortListed(int column, ColumnKind kind, bool ascending, bool noCase);

private:
    int stored(int row) const { return m_order[static_cast<size_t>(row)]; }
    std::string_view listedUtf8(int row, int column) const;

    platform::TextColumns m_texts;
    // The kind of value each cell was read from, row after row.
    std::vector<platform::ValueKind> m_kinds;
    std::vector<qint64> m_rowids;
    // Per column, whether some cell's text does not give back its value.
    std::vector<bool> m_inexact;
    bool m_appendedTexts = false;
    // The stored row shown at each position.
    std::vector<int> m_order;
    // Texts changed in place, by stored row * columnCount + column.
    std::unordered_map<size_t, QString> m_changed;
    // The listed texts of the rows stored since they were listed, by stored row.
    std::unordered_map<int, QStringList> m_restored;
};

// A grid cell or a box that does not hold what its column takes; nothing was stored.
class CellRefused : public platform::Refusal {
public:
    explicit CellRefused(const QString& text);
};

// Shared by every header sort of the warehouse window: one flag per column position 0..14, flipped
// by each click at that position in any grid; a position past 14 always sorts ascending.
class HeaderSortAscending {
public:
    static constexpr int Positions = 15;
    // Flips the flag at `position` and returns whether the sort is now ascending.
    bool flip(int position);
    bool at(int position) const { return position >= 0 && position < Positions && m_flags[position]; }

private:
    bool m_flags[Positions] = {};
};

// A grid's order: the position of the column to sort by (-1: the table's own order) and direction.
struct MasterOrder {
    int column = -1;
    bool ascending = true;
};

// Every row of the table by the columns of `table`, ordered by `order` (the default order is
// `defaultOrder`, a fixed clause of the caller's, or rowid).
MasterRows listRows(
    db::Database& database, const MasterTable& table, const MasterOrder& order, const QString& defaultOrder = {});

// Orders `rows`, listed from `table`, by `order` in memory when the engine would order them as
// MasterRows::sortListed does: the column compares texts by BINARY or NOCASE and no index starts
// with it (the engine would walk the index instead of sorting). False, leaving the rows, when not
// so or when the rows cannot be ordered in memory; the caller lists them again in that order.
bool sortListedRows(db::Database& database, const MasterTable& table, MasterRows& rows, const MasterOrder& order);

// Converts a cell's text for its column; throws CellRefused for a number column that reads no
// number (the empty text stores NULL), a Decimal column whose text is no plain quantity (a sign, a
// fifth place: "<caption> 请填写数值类型!") or a flag that is neither -1 nor 0.
QVariant storedValue(const MasterColumn& column, const QString& text);
// The text a grid shows for a stored value.
QString shownText(const MasterColumn& column, const QVariant& value);
// The text a Decimal column shows for a stored number of units, as Decimal::toString writes it.
void appendDecimalText(std::string& out, qint64 units);

// A row of `table` as its grid listed it: its key column's text and the text of each column, as
// shownText shows the stored values.
db::LoadedRow listedRow(const MasterTable& table, const QStringList& listed);

// Stores an edited row found by `key` (its key is not changed); a new row when `key` is empty.
// With `listed` (the row's texts as the grid listed them), an edited row is stored only while it
// is still as listed, in one transaction: db::RecordChanged otherwise, and nothing is written.
void storeRow(db::Database& database, const MasterTable& table, const QString& key, const QStringList& values,
    const QStringList& listed = {});
// Deletes the row found by `key`; returns the number of rows deleted.
int deleteRow(db::Database& database, const MasterTable& table, const QString& key);

} // namespace warehouse
