#pragma once

// The warehouse windows' shared statement runner: one bound statement in, all its rows out, or one
// bound write. Nothing stays open between calls, so no caller can hold on to another caller's
// result. Throws db::DbError when the statement cannot run. No widgets here.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QDateTime;

namespace db {
class Database;
}

namespace warehouse {

// The rows of one select, each value with its stored type (a null QVariant for NULL).
struct QueryRows {
    QStringList columns;
    std::vector<QVariantList> rows;

    qint64 count() const { return static_cast<qint64>(rows.size()); }
    bool isEmpty() const { return rows.empty(); }
    // The value of the named column in `row`; throws std::out_of_range for a name not selected.
    const QVariant& value(qint64 row, const QString& column) const;
    // The value as text: NULL reads as "" (text) or "0" (number) as the warehouse lists show it.
    QString text(qint64 row, const QString& column) const;
    QString numberText(qint64 row, const QString& column) const;
};

class CheckAdo {
public:
    explicit CheckAdo(db::Database& database)
        : m_database(&database)
    {
    }

    // Runs a select with positional parameters and returns every row.
    QueryRows select(const QString& sql, const QVariantList& params = {}) const;
    // Runs one write with positional parameters; returns the number of changed rows.
    int write(const QString& sql, const QVariantList& params = {}) const;

    db::Database& database() const { return *m_database; }

private:
    db::Database* m_database;
};

// Appends one row to the operation log 系统日志: `userName`, `now` to the second, `text`. A log that
// cannot be written (no table, a locked file) is passed over: callers are not told.
void writeLog(db::Database& database, const QString& userName, const QString& text, const QDateTime& now);

} // namespace warehouse
