/*
 * Runs one bound statement per call and copies the whole result out, so the rows outlive the
 * statement that gave them. select() collects the column names once, and value() later looks a
 * column up by that name. text() and numberText() build on value() and differ only in what a NULL
 * becomes.
 */
#include "warehouse/CheckAdo.h"

#include "platform/DateText.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <stdexcept>

namespace warehouse {

const QVariant& QueryRows::value(qint64 row, const QString& column) const
{
    // The first match counts, so two selected columns of the same name need aliases to be told
    // apart.
    const qsizetype index = columns.indexOf(column);
    if (index < 0)
        throw std::out_of_range("column not selected: " + column.toStdString());
    // A negative row turns into a huge size_t, so at() throws for it as for one past the end.
    return rows.at(static_cast<size_t>(row)).at(index);
}

QString QueryRows::text(qint64 row, const QString& column) const
{
    const QVariant& v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

QString QueryRows::numberText(qint64 row, const QString& column) const
{
    const QVariant& v = value(row, column);
    return v.isNull() ? QStringLiteral("0") : v.toString();
}

QueryRows CheckAdo::select(const QString& sql, const QVariantList& params) const
{
    db::Statement query = m_database->prepare(sql);
    // Parameters are bound from 1, while the list counts from 0.
    for (int i = 0; i < params.size(); ++i)
        query.bind(i + 1, params.at(i));
    QueryRows result;
    for (int c = 0; c < query.columnCount(); ++c)
        result.columns << query.columnName(c);
    while (query.step()) {
        QVariantList row;
        row.reserve(result.columns.size());
        for (int c = 0; c < result.columns.size(); ++c)
            row << query.columnValue(c);
        result.rows.push_back(std::move(row));
    }
    return result;
}

int CheckAdo::write(const QString& sql, const QVariantList& params) const { return db::exec(*m_database, sql, params); }

void writeLog(db::Database& database, const QString& userName, const QString& text, const QDateTime& now)
{
    try {
        db::exec(database, QStringLiteral("INSERT INTO 系统日志 (用户名, 操作时间, 操作内容) VALUES (?, ?, ?)"),
            { userName, platform::storedDateTimeText(now), text });
    } catch (const std::exception&) {
        // The log is a courtesy: a change that was made stays made when its log line cannot be written.
    }
}

} // namespace warehouse
