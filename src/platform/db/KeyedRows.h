#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace db {

// The connection a list that lives in the database reads its rows from, asked for at each read:
// the shared connection is closed around a restore, and a history database lives as long as its
// list.
using DatabaseAccess = std::function<Database&()>;

// The database `connection` reads as it stands now, held until the last copy of the access
// returned has gone: a read transaction on the connection, which the access owns, keeps the moment
// of its first read, so that rows read by key later (scrolled to, printed, exported) are the rows
// a query listed, whatever other programs change or delete meanwhile. When the program takes the
// file to itself (a compaction, a restore) the snapshot gives way and the rows are read through
// `afterRelease` (HeldSnapshot). Throws DbError.
DatabaseAccess readSnapshot(std::unique_ptr<Database> connection, DatabaseAccess afterRelease);

// What a list reads by key: the fields selected, the table (with any joins) they come from and the
// key's expression there, an integer that tells the rows apart (a rowid or an AUTOINCREMENT key).
// Only the program's own texts, never typed text.
struct KeyedSelect {
    QString columns;
    QString from;
    QString key;
    // The field of `columns` that holds the key.
    int keyField = 0;
};

// The rows of a KeyedSelect with some keys, in the keys' order, read as one statement that steps
// through them (with the engine statement's getters, so report::fillGrid reads it as any other).
// A key no longer stored gives a row of NULLs, so a list read by key keeps its shape. Keys that
// rise closely are read in one pass over their range, any others one lookup each. The keys must
// outlive the reader. Throws DbError.
class KeyedRows {
public:
    KeyedRows(Database& database, const KeyedSelect& select, const qint64* keys, qsizetype count);

    bool step();
    // Whether the row of the last key stepped to is stored.
    bool found() const { return m_found; }
    bool isNull(int field) const { return !m_found || m_statement->isNull(field); }
    ColumnType columnType(int field) const { return m_found ? m_statement->columnType(field) : ColumnType::Null; }
    std::string_view columnUtf8(int field) const
    {
        return m_found ? m_statement->columnUtf8(field) : std::string_view();
    }
    int64_t columnInt64(int field) const { return m_found ? m_statement->columnInt64(field) : 0; }
    QVariant columnValue(int field) const { return m_found ? m_statement->columnValue(field) : QVariant(); }

private:
    std::optional<Statement> m_statement;
    const qint64* m_keys;
    qsizetype m_count;
    int m_keyField;
    qsizetype m_next = 0;
    bool m_range = false;
    bool m_found = false;
    bool m_onRow = false;
    bool m_ended = false;
    qint64 m_key = 0;
};

} // namespace db
