/*
 * Reads, previews and replaces the numbering rule of a document type, and resets the warehouse's
 * tables to a single starting user. Both writers delete before they insert, inside one
 * transaction, so the old rows stay in place until the commit.
 */
#include "warehouse/documents/WarehouseSettings.h"

#include "platform/accounts/UserTable.h"
#include "platform/db/Database.h"
#include "warehouse/DocumentTypes.h"

namespace warehouse {

NumberingRule loadNumberingRule(db::Database& database, const QString& type)
{
    return numberingRule(database, type).value_or(NumberingRule {});
}

QString previewNumbering(const NumberingRule& rule, const QDate& today) { return documentNumber(rule, 1, today); }

void saveNumberingRule(db::Database& database, const QString& type, const NumberingRule& rule)
{
    db::Transaction transaction(database);
    // Removes every row of the type, so duplicates collapse into the one inserted next; in the
    // reverse order the new row would be deleted too.
    db::exec(database, QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = ?"), { type });
    db::exec(database, QStringLiteral("INSERT INTO Basic_Bhset (单据类型, 编号规则, 是否加日期) VALUES (?, ?, ?)"),
        { type, rule.prefix, rule.withDate ? 1 : 0 });
    transaction.commit();
}

QStringList initialisedTables()
{
    // The claimed numbers and the warehouse numbers given go with the documents and warehouses.
    return documentTables()
        + QStringList { QStringLiteral("库存状况"), QStringLiteral("盘点单"), QStringLiteral("客户"),
              QStringLiteral("供应商"), QStringLiteral("货物信息"), QStringLiteral("货物类别"), QStringLiteral("仓库"),
              QStringLiteral("职员信息"), QStringLiteral("系统日志"), QStringLiteral("用户管理"),
              QStringLiteral("期初数"), QStringLiteral("单据编号登记"), QStringLiteral("编号记录") };
}

void initWarehouseData(db::Database& database)
{
    // Hashed before the transaction opens, so a failure here comes before the first delete.
    const accounts::StoredPassword emptyPassword = accounts::StoredPassword::hash(QString());
    db::Transaction transaction(database);
    for (const QString& table : initialisedTables()) {
        // A DELETE on an absent table would throw and undo the whole run, so each name is looked
        // up first.
        if (!db::scalar(
                database, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), { table }))
            continue;
        // Table names come from the list above only.
        database.execute(QStringLiteral("DELETE FROM %1").arg(table));
    }
    // Must follow the loop, which empties the user table as well.
    accounts::insertUser(database, QVariant(), QStringLiteral("admin"), emptyPassword, QStringLiteral("高级用户"));
    transaction.commit();
}

} // namespace warehouse
