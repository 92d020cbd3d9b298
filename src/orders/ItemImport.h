#pragma once

// The workbook import of shipping items, on the shared column-letter import: four fields
// (物品编号, 物品名称, 物品数量, 备注), every one read from the sheet. Read numbers are brought to
// five characters with leading zeros; with automatic numbering each row gets the number after the
// highest numeric one stored, so an automatic number never meets a stored item. A row is stored
// in one transaction (replace: delete, then insert). "All rows" runs in one transaction: a failure
// stores none of its rows, while the operator's Cancel keeps the rows stored before it.
// The session holds the open workbook; the database is passed to each read, so a connection
// reopened meanwhile is the one used. Throws what imports::ColumnImport, ItemRepository and the
// database throw.

#include "orders/ItemRepository.h"
#include "platform/import/ColumnImport.h"

#include <functional>

namespace db {
class Database;
}

namespace orders {

// The operator's answer when "all rows" meets a number that is stored already.
enum class OverwriteAnswer { Replace, Skip, Stop };

class ItemImportSession {
public:
    // Asked with the number (already trimmed) of a row whose item is stored already.
    using AskOverwrite = std::function<OverwriteAnswer(const QString& number)>;
    // Told of every row as it is read (before the question) and of every row stored.
    using RowSeen = std::function<void(const QStringList& values)>;

    ItemImportSession();

    imports::ColumnImport& columns() { return m_columns; }
    const imports::ColumnImport& columns() const { return m_columns; }

    // The import's letters per field and defaults.
    static QStringList defaultLetters();

    // "读取下一条并保存", first half: reads the start row into `values` (fields the sheet does not
    // give keep their text; cell texts untrimmed) and numbers it. Returns the row to read next.
    qint64 readNextRow(
        db::Database& db, const imports::ImportSettings& settings, bool autoNumber, QStringList& values) const;
    // Second half: stores the row read, trimmed, replacing an item of the same number.
    static void saveRow(db::Database& db, const QStringList& values);

    // "读取全部数据" stores by number, so the number needs a letter: an empty one is refused
    // (platform::Refusal "读取的用户编号不能为空,请输入此处的列标号！").
    static void checkNumberLetter(const QString& numberLetter);

    // "读取全部数据": every row from the start row to the end of the sheet, cell texts trimmed, each
    // from empty values. `values` is the work row: after a failure it holds the row that failed.
    // `advance` may cancel the run, which then stores nothing (unlike the operator's Stop).
    imports::AllRowsResult readAllRows(db::Database& db, const imports::ImportSettings& settings, bool autoNumber,
        QStringList& values, const AskOverwrite& ask, const RowSeen& seen, const RowSeen& stored,
        const imports::ColumnImport::Advance& advance = {});

private:
    imports::ColumnImport m_columns;
};

} // namespace orders
