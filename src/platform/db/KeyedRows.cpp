#include "platform/db/KeyedRows.h"

#include "platform/db/HeldSnapshot.h"

#include <algorithm>

namespace db {

DatabaseAccess readSnapshot(std::unique_ptr<Database> connection, DatabaseAccess afterRelease)
{
    auto held = std::make_shared<HeldSnapshot>(std::move(connection), std::move(afterRelease));
    return [held]() -> Database& { return held->database(); };
}

KeyedRows::KeyedRows(Database& database, const KeyedSelect& select, const qint64* keys, qsizetype count)
    : m_keys(keys)
    , m_count(count)
    , m_keyField(select.keyField)
{
    const bool rising = count > 0 && std::is_sorted(keys, keys + count);
    // A range up to four times as wide as the keys in it costs less than a lookup each.
    m_range = rising && (keys[count - 1] - keys[0]) / 4 < count;
    const QString statement = QStringLiteral("SELECT ") + select.columns + QStringLiteral(" FROM ") + select.from
        + QStringLiteral(" WHERE ") + select.key;
    if (m_range) {
        m_statement = database.prepare(statement + QStringLiteral(" BETWEEN ? AND ? ORDER BY ") + select.key);
        m_statement->bind(1, int64_t(keys[0]));
        m_statement->bind(2, int64_t(keys[count - 1]));
    } else {
        m_statement = database.prepare(statement + QStringLiteral(" = ?"));
    }
}

bool KeyedRows::step()
{
    if (m_next == m_count)
        return false;
    const qint64 wanted = m_keys[m_next++];
    if (m_range) {
        // The range's rows come in key order: those of keys not asked for are passed over.
        while (!m_ended && (!m_onRow || m_key < wanted)) {
            m_onRow = m_statement->step();
            m_ended = !m_onRow;
            if (m_onRow)
                m_key = m_statement->columnInt64(m_keyField);
        }
        m_found = m_onRow && m_key == wanted;
    } else {
        m_statement->reset();
        m_statement->bind(1, int64_t(wanted));
        m_found = m_statement->step();
    }
    return true;
}

} // namespace db
