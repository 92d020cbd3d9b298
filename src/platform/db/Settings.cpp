/*
 * Stores settings as text rows found by Uid, in a table picked by enum. Reads and writes put the
 * table's name into the SQL, as a name cannot be bound, while ids and values are bound. The colour
 * read parses the text that the plain read returns.
 */
#include "platform/db/Settings.h"

namespace db {

namespace {
    QString tableName(SettingsTable table)
    {
        switch (table) {
        case SettingsTable::Basic_beiyong:
            return QStringLiteral("Basic_beiyong");
        case SettingsTable::Basic_Basic:
            return QStringLiteral("Basic_Basic");
        case SettingsTable::Basic_User:
            return QStringLiteral("Basic_User");
        }
        return {};
    }
} // namespace

void createSettingsTables(Database& db)
{
    db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Basic_beiyong (Uid TEXT, 备用1 INTEGER, 备用2 INTEGER, 备用3 INTEGER, 背景色 TEXT);"
        "CREATE TABLE IF NOT EXISTS Basic_User (Uid TEXT, 备用1 INTEGER, 备用2 INTEGER, 备用3 INTEGER, 背景色 TEXT);"
        "CREATE TABLE IF NOT EXISTS Basic_Basic (Uid TEXT, 备用1 INTEGER, 备用2 INTEGER, 备用3 INTEGER, 备用4 INTEGER,"
        " 背景色 TEXT);"));
}

std::optional<QString> readSetting(Database& db, SettingsTable table, const QString& uid)
{
    Statement st = db.prepare(QStringLiteral("SELECT 背景色 FROM %1 WHERE Uid = ?").arg(tableName(table)));
    st.bind(1, uid);
    if (!st.step())
        return std::nullopt;
    // A NULL value gives an empty string, so the caller can still tell it from a missing row.
    return st.isNull(0) ? QString() : st.columnText(0);
}

void replaceSetting(Database& db, SettingsTable table, const QString& uid, const QString& value)
{
    const QString name = tableName(table);
    Transaction tx(db);
    // Uid has no unique constraint, so this also clears duplicates.
    db::exec(db, QStringLiteral("DELETE FROM %1 WHERE Uid = ?").arg(name), { uid });
    // The inserts name no columns, so the value count must match the table: six here, five for the
    // others.
    if (table == SettingsTable::Basic_Basic) {
        db::exec(db, QStringLiteral("INSERT INTO Basic_Basic VALUES (?, 9, 9, 0, 0, ?)"), { uid, value });
    } else {
        db::exec(db, QStringLiteral("INSERT INTO %1 VALUES (?, 9, 9, 0, ?)").arg(name), { uid, value });
    }
    tx.commit();
}

qint64 readColorSetting(Database& db, SettingsTable table, const QString& uid, qint64 defaultColor)
{
    const std::optional<QString> value = readSetting(db, table, uid);
    if (!value)
        return defaultColor;
    // Text that is not a whole number parses as 0: " 255 " gives 255, "12a" the default.
    const qint64 number = value->trimmed().toLongLong();
    return number == 0 ? defaultColor : number;
}

} // namespace db
