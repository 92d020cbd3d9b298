#pragma once

// Filling a long list from a statement: the one place for how such a list is sized and how its
// texts are shared. Every list a query makes for a grid (the order query, the document query)
// goes through fillGrid; the master grids (MasterTable) take their bound from rowBound.
//
// The rules, and why:
// - The largest rowid of the table bounds the rows a statement over it can list, and the engine
//   finds it in the table's b-tree alone: room for that many rows is reserved at once, so the
//   spans are never moved while the list fills (capped at MostExpectedRows).
// - The characters cannot be bounded so: after the first RateSampleRows rows, the next run of the
//   store is sized at the rate of those (GridTexts::reserveAtRateOf); before, a guess of 16 bytes
//   a cell. The store grows by runs that never move, so a wrong guess costs no copy.
// - A text equal to the one above it in its column shares its characters (GridTexts::Repeat): a
//   list repeats a document's number, date and handler on each of its lines.
// - NULL is an empty span, no characters at all.
// - The spans keep room for one row more: a grid that takes them over puts its heading row in
//   front of them in place instead of copying them (FlexGridModel::replaceRowTexts).
//
// The statement is any type with the engine statement's getters (db::Statement); the report
// library itself opens no database.

#include "platform/Decimal.h"
#include "platform/Nz.h"
#include "report/GridTexts.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace report {

// How one column of a list is read from the statement's fields.
enum class FillKind : unsigned char {
    // A text field as it is; NULL is empty.
    Text,
    // Any field as NzStr shows it: a text as it is, a whole number in digits, NULL empty.
    Shown,
    // A Decimal's units, written as Decimal::toString writes them; NULL is empty.
    Decimal,
    // Two fields of Decimal units, multiplied; NULL in either is empty.
    DecimalProduct,
};

struct FillColumn {
    FillKind kind = FillKind::Text;
    // Whether a text equal to the one above shares its characters.
    bool shareRepeats = true;
};

inline constexpr qsizetype MostExpectedRows = qsizetype(1) << 21;
inline constexpr qsizetype RateSampleRows = 1024;

// The largest rowid of `table` (a name of the program's own), 0 for an empty table, at most
// MostExpectedRows.
template <class Database> qsizetype rowBound(Database& database, const QString& table)
{
    auto query = database.prepare(QStringLiteral("SELECT max(rowid) FROM %1").arg(table));
    if (!query.step() || query.isNull(0))
        return 0;
    return qsizetype(std::clamp<qint64>(query.columnInt64(0), 0, MostExpectedRows));
}

// Appends a row of texts to `cells` for each row of `statement`, one text per column of
// `columns`, reading the fields in order (a DecimalProduct takes two). After each row
// `afterRow(first, field)` is called with the index of the row's first text and the first field
// after its columns; it may read the statement, change the row's texts or truncate them.
template <class Statement, class AfterRow>
void fillGrid(Statement& statement, const std::vector<FillColumn>& columns, qsizetype expectedRows, GridTexts& cells,
    AfterRow&& afterRow)
{
    const auto width = qsizetype(columns.size());
    cells.reserve((expectedRows + 1) * width, RateSampleRows * width * 16);
    std::vector<GridTexts::Repeat> repeats(columns.size());
    char number[std::max(platform::Decimal::MaxChars, 24)];
    qsizetype rows = 0;
    while (statement.step()) {
        if (++rows == RateSampleRows)
            cells.reserveAtRateOf(rows, expectedRows);
        const qsizetype first = cells.size();
        int field = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            GridTexts::Repeat* const repeat = columns[c].shareRepeats ? &repeats[c] : nullptr;
            const auto utf8
                = [&](std::string_view bytes) { repeat ? cells.appendUtf8(bytes, *repeat) : cells.appendUtf8(bytes); };
            const auto ascii = [&](std::string_view bytes) {
                repeat ? cells.appendAscii(bytes, *repeat) : cells.appendAscii(bytes);
            };
            switch (columns[c].kind) {
            case FillKind::Text:
                if (statement.isNull(field))
                    cells.appendSpan({});
                else
                    utf8(statement.columnUtf8(field));
                break;
            case FillKind::Shown: {
                using Type = decltype(statement.columnType(field));
                const Type type = statement.columnType(field);
                if (type == Type::Text) {
                    utf8(statement.columnUtf8(field));
                } else if (type == Type::Integer) {
                    const auto written = std::to_chars(number, number + sizeof number, statement.columnInt64(field));
                    ascii(std::string_view(number, size_t(written.ptr - number)));
                } else if (type == Type::Null) {
                    cells.appendSpan({});
                } else {
                    cells.append(NzStr(statement.columnValue(field)));
                }
                break;
            }
            case FillKind::Decimal:
                if (statement.isNull(field))
                    cells.appendSpan({});
                else
                    ascii(std::string_view(
                        number, size_t(platform::Decimal::fromUnits(statement.columnInt64(field)).toChars(number))));
                break;
            case FillKind::DecimalProduct:
                if (statement.isNull(field) || statement.isNull(field + 1))
                    cells.appendSpan({});
                else
                    ascii(std::string_view(number,
                        size_t((platform::Decimal::fromUnits(statement.columnInt64(field))
                            * platform::Decimal::fromUnits(statement.columnInt64(field + 1)))
                                   .toChars(number))));
                ++field;
                break;
            }
            ++field;
        }
        afterRow(first, field);
    }
    cells.squeeze(width);
}

} // namespace report
