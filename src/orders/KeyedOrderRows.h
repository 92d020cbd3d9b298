#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <string_view>

namespace orders {

// The connection a list that lives in the database reads its rows from, asked for at each read:
// the shared connection is closed around a restore, and a history database lives as long as its
// list.
using DatabaseAccess = std::function<db::Database&()>;

// The orders of Basic_Khgl with some keys, in the keys' order, read as one statement that steps
// through them (with the engine statement's getters, so report::fillGrid reads it as any other).
// A key no longer stored gives a row of NULLs, so a list read by key keeps its shape. Keys that
// rise closely are read in one pass over their range, any others one lookup each. `columns` are
// the fields selected (a fixed list of the program's, never typed text), the key first. Throws
// db::DbError.
class KeyedOrderRows {
public:
    KeyedOrderRows(db::Database& database, const QString& columns, const qint64* keys, qsizetype count);

    bool step();
    // Whether the row of the last key stepped to is stored.
    bool found() const { return m_found; }
    bool isNull(int field) const { return !m_found || m_statement->isNull(field); }
    db::ColumnType columnType(int field) const
    {
        return m_found ? m_statement->columnType(field) : db::ColumnType::Null;
    }
    std::string_view columnUtf8(int field) const
    {
        return m_found ? m_statement->columnUtf8(field) : std::string_view();
    }
    int64_t columnInt64(int field) const { return m_found ? m_statement->columnInt64(field) : 0; }
    QVariant columnValue(int field) const { return m_found ? m_statement->columnValue(field) : QVariant(); }

private:
    std::optional<db::Statement> m_statement;
    const qint64* m_keys;
    qsizetype m_count;
    qsizetype m_next = 0;
    bool m_range = false;
    bool m_found = false;
    bool m_onRow = false;
    bool m_ended = false;
    qint64 m_key = 0;
};

} // namespace orders
