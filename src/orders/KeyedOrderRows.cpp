#include "orders/KeyedOrderRows.h"

#include <algorithm>

namespace orders {

KeyedOrderRows::KeyedOrderRows(db::Database& database, const QString& columns, const qint64* keys, qsizetype count)
    : m_keys(keys)
    , m_count(count)
{
    const bool rising = count > 0 && std::is_sorted(keys, keys + count);
    // A range up to four times as wide as the keys in it costs less than a lookup each.
    m_range = rising && (keys[count - 1] - keys[0]) / 4 < count;
    const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Basic_Khgl");
    if (m_range) {
        m_statement = database.prepare(select + QStringLiteral(" WHERE 用户编号 BETWEEN ? AND ? ORDER BY 用户编号"));
        m_statement->bind(1, int64_t(keys[0]));
        m_statement->bind(2, int64_t(keys[count - 1]));
    } else {
        m_statement = database.prepare(select + QStringLiteral(" WHERE 用户编号 = ?"));
    }
}

bool KeyedOrderRows::step()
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
                m_key = m_statement->columnInt64(0);
        }
        m_found = m_onRow && m_key == wanted;
    } else {
        m_statement->reset();
        m_statement->bind(1, int64_t(wanted));
        m_found = m_statement->step();
    }
    return true;
}

} // namespace orders
