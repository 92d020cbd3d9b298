#include "platform/db/LoadedRow.h"

#include <stdexcept>
#include <utility>

namespace db {

RecordChanged::RecordChanged()
    : platform::Refusal(QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改"), QStringLiteral("提示"),
        platform::MessageIcon::Exclamation)
{
}

LoadedRow::LoadedRow(RowShape shape, QVariant key, QStringList texts)
    : m_shape(std::move(shape))
    , m_key(std::move(key))
    , m_texts(std::move(texts))
{
    if (m_texts.size() != m_shape.columns.size())
        throw std::logic_error("LoadedRow: one text per column of the row's shape");
}

bool LoadedRow::isCurrent(Database& db) const
{
    // A row known by its key alone is current while the key is there.
    const QString columns = m_shape.columns.isEmpty() ? QStringLiteral("1") : m_shape.columns.join(QLatin1Char(','));
    Statement statement
        = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns, m_shape.table, m_shape.keyColumn));
    statement.bind(1, m_key);
    if (!statement.step())
        return false;
    for (int column = 0; column < m_texts.size(); ++column) {
        // columnText gives "" for NULL, as the lists show it.
        const QString text
            = m_shape.shown ? m_shape.shown(column, statement.columnValue(column)) : statement.columnText(column);
        if (text != m_texts.at(column))
            return false;
    }
    return true;
}

void LoadedRow::require(Database& db) const
{
    // Outside a transaction another program could change the row between the check and the write.
    if (!db.inTransaction())
        throw std::logic_error("LoadedRow::require outside a transaction");
    if (!isCurrent(db))
        throw RecordChanged();
}

void LoadedRow::remove(Database& db) const
{
    require(db);
    exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_shape.table, m_shape.keyColumn), { m_key });
}

void removeLoadedRows(Database& db, const std::vector<LoadedRow>& rows)
{
    Transaction transaction(db);
    for (const LoadedRow& row : rows)
        row.remove(db);
    transaction.commit();
}

} // namespace db
