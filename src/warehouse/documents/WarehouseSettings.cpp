#include "warehouse/documents/WarehouseSettings.h"

#include "platform/accounts/UserTable.h"
#include "platform/db/Database.h"
#include "platform/db/Settings.h"

namespace warehouse {

NumberingRule loadNumberingRule(db::Database& database, const QString& type)
{
    return numberingRule(database, type).value_or(NumberingRule {});
}

QString previewNumbering(const NumberingRule& rule, const QDate& today) { return documentNumber(rule, 1, today); }

void saveNumberingRule(db::Database& database, const QString& type, const NumberingRule& rule)
{
    db::Transaction transaction(database);
    db::exec(database, QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = ?"), { type });
    db::exec(database, QStringLiteral("INSERT INTO Basic_Bhset (单据类型, 编号规则, 是否加日期) VALUES (?, ?, ?)"),
        { type, rule.prefix, rule.withDate ? 1 : 0 });
    transaction.commit();
}

void saveDocBackColor(db::Database& database, qint64 colour)
{
    db::replaceSetting(database, db::SettingsTable::Basic_User, QStringLiteral("999"), QString::number(colour));
}

void initWarehouseData(db::Database& database)
{
    const accounts::StoredPassword emptyPassword = accounts::StoredPassword::hash(QString());
    db::Transaction transaction(database);
    for (const char* name : InitialisedTables) {
        const QString table = QString::fromUtf8(name);
        if (!db::scalar(
                database, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), { table }))
            continue;
        // Table names come from the fixed list only.
        database.execute(QStringLiteral("DELETE FROM %1").arg(table));
    }
    accounts::insertUser(database, QVariant(), QStringLiteral("admin"), emptyPassword, QStringLiteral("高级用户"));
    transaction.commit();
}

} // namespace warehouse
