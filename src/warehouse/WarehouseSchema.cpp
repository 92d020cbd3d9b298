#include "warehouse/WarehouseSchema.h"

#include "warehouse/DocumentTypes.h"

#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"

#include <QStringList>

namespace warehouse {

namespace {

    const QString DocumentHead
        = QStringLiteral(" 编号 INTEGER, 单据编号 TEXT COLLATE NOCASE, 货物编号 TEXT COLLATE NOCASE,"
                         " 经办人编号 TEXT COLLATE NOCASE,");

    // The balance sheet sums each goods' quantities in one warehouse, by date, over the documents
    // that count; these indexes hold every column those sums read, so a sum reads the goods' own
    // index entries and never the table's rows. A transfer counts for both of its warehouses.
    void createBalanceIndexes(db::Database& database)
    {
        for (const DocumentTypeDefinition& type : documentTypes()) {
            for (const BalanceFlow& flow : type.balance) {
                const QString status = flow.status ? QStringLiteral("定单状况, ") : QString();
                database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2_平衡 ON %1 (货物编号, %2, %3%4, %5)")
                                     .arg(type.table(), QString::fromUtf8(flow.warehouseColumn), status,
                                         QString::fromUtf8(type.dateColumn), QString::fromUtf8(type.quantityColumn)));
            }
        }
    }

    void createDocumentTables(db::Database& database)
    {
        // 单据编号 and 编号 are looked up by every save that claims a number and by every re-open; the
        // goods, handler and warehouse columns by the master data's deletion checks.
        for (const DocumentTypeDefinition& type : documentTypes()) {
            const QString name = type.table();
            database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2%3)")
                                 .arg(name, DocumentHead, QString::fromUtf8(type.tableColumns)));
            const QStringList indexed = QStringList { QStringLiteral("货物编号"), QStringLiteral("经办人编号") }
                + type.warehouseColumns + QStringList { QStringLiteral("单据编号"), QStringLiteral("编号") }
                + type.indexed;
            for (const QString& column : indexed)
                database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1 (%2)").arg(name, column));
        }
        createBalanceIndexes(database);
    }

    // The stock-taking rows: one per goods and warehouse, holding the opening of the count period,
    // the count typed so far, and the dates that close and stamp the period.
    void createOpeningTable(db::Database& database)
    {
        database.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS 期初数 (货物编号 TEXT NOT NULL COLLATE NOCASE, 仓库编号 INTEGER NOT NULL,"
            " 期初数量 INTEGER, 实盘数量 INTEGER, 上次盘点时间 TEXT, 现在盘点时间 TEXT, 盘点人 TEXT,"
            " UNIQUE (货物编号, 仓库编号));"
            "CREATE INDEX IF NOT EXISTS 期初数_仓库编号 ON 期初数 (仓库编号);"));
    }

    // The claimed numbers, and the highest number each numbered register ever gave (仓库), so that a
    // deleted warehouse's number is never given again.
    void createNumberTables(db::Database& database)
    {
        database.execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (单据类型 TEXT NOT NULL, 单据编号 TEXT NOT NULL"
                           " COLLATE NOCASE, PRIMARY KEY (单据类型, 单据编号));"
                           "CREATE TABLE IF NOT EXISTS 编号记录 (名称 TEXT PRIMARY KEY, 最大编号 INTEGER NOT NULL);")
                .arg(QString::fromUtf8(NumberClaimsTable)));
    }

    void claimStoredNumbers(db::Database& database)
    {
        for (const QString& table : documentTables()) {
            db::exec(database,
                QStringLiteral("INSERT OR IGNORE INTO %1 (单据类型, 单据编号) SELECT DISTINCT ?, 单据编号 FROM %2"
                               " WHERE 单据编号 IS NOT NULL AND 单据编号 <> ''")
                    .arg(QString::fromUtf8(NumberClaimsTable), table),
                { table });
        }
    }

} // namespace

void createWarehouseTables(db::Database& database)
{
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS 货物信息 (编号 TEXT NOT NULL COLLATE NOCASE UNIQUE, 货物名称 TEXT, 货物类别 TEXT"
        " COLLATE NOCASE, 货物规格 TEXT, 计量单位 TEXT, 补货点 INTEGER, 最低限量 INTEGER, 最高限量 INTEGER, 备注 TEXT,"
        " 设置安全库存 INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX IF NOT EXISTS 货物信息_货物类别 ON 货物信息 (货物类别);"
        "CREATE TABLE IF NOT EXISTS 货物类别 (类别名称 TEXT NOT NULL COLLATE NOCASE UNIQUE, 备注 TEXT);"
        "CREATE TABLE IF NOT EXISTS 仓库 (编号 INTEGER PRIMARY KEY, 仓库编号 TEXT COLLATE NOCASE, 仓库名称 TEXT"
        " COLLATE NOCASE, 仓库地点 TEXT, 保管员编号 TEXT, 备注 TEXT, 提醒日期 TEXT);"
        "CREATE TABLE IF NOT EXISTS 经办人 (编号 TEXT NOT NULL COLLATE NOCASE UNIQUE, 部门名称 TEXT, 联系人 TEXT"
        " COLLATE NOCASE, 电话号码 TEXT, 手机 TEXT, 职务 TEXT, 备注 TEXT);"
        "CREATE TABLE IF NOT EXISTS 供应商 (编号 TEXT NOT NULL COLLATE NOCASE UNIQUE, 供应商名称 TEXT COLLATE NOCASE,"
        " 联系人 TEXT, 电话号码 TEXT, 手机 TEXT, 地址 TEXT, 备注 TEXT);"
        "CREATE TABLE IF NOT EXISTS 新工程 (编号 TEXT NOT NULL COLLATE NOCASE UNIQUE, 新工程名称 TEXT COLLATE NOCASE,"
        " 联系人 TEXT, 电话号码 TEXT, 手机 TEXT, 地址 TEXT, 备注 TEXT);"
        "CREATE TABLE IF NOT EXISTS 产品半成品 (产品半成品名称 TEXT NOT NULL COLLATE NOCASE UNIQUE);"
        "CREATE TABLE IF NOT EXISTS 配料产品 (编号 TEXT NOT NULL COLLATE NOCASE, 产品半成品名称 TEXT NOT NULL COLLATE"
        " NOCASE, 物料名称 TEXT, 物料类别 TEXT, 物料规格 TEXT, 计量单位 TEXT, 所需量 INTEGER, 备注 TEXT,"
        " PRIMARY KEY (产品半成品名称, 编号));"
        "CREATE TABLE IF NOT EXISTS 系统日志 (用户名 TEXT, 操作时间 TEXT, 操作内容 TEXT);"
        "CREATE TABLE IF NOT EXISTS 库存状况 (编号 INTEGER, 货物编号 TEXT COLLATE NOCASE, 库存数量 INTEGER,"
        " 仓库编号 INTEGER, UNIQUE (货物编号, 仓库编号));"
        "CREATE TABLE IF NOT EXISTS Basic_Bhset (单据类型 TEXT NOT NULL COLLATE NOCASE UNIQUE, 编号规则 TEXT,"
        " 是否加日期 INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX IF NOT EXISTS 库存状况_货物编号 ON 库存状况 (货物编号);"
        "CREATE INDEX IF NOT EXISTS 库存状况_仓库编号 ON 库存状况 (仓库编号);"));
    createOpeningTable(database);
    createDocumentTables(database);
    createNumberTables(database);
}

void addMissingNumberingRules(db::Database& database)
{
    for (const DocumentTypeDefinition& type : documentTypes())
        db::exec(database,
            QStringLiteral("INSERT INTO Basic_Bhset (单据类型, 编号规则, 是否加日期) SELECT ?, ?, 1"
                           " WHERE NOT EXISTS (SELECT 1 FROM Basic_Bhset WHERE 单据类型 = ?)"),
            { type.table(), QString::fromUtf8(type.prefix), type.table() });
}

void seedWarehouseTables(db::Database& database) { addMissingNumberingRules(database); }

std::vector<db::SchemaUpgrade> warehouseUpgrades()
{
    return { { StockPairsUniqueVersion,
                 [](db::Database& database) {
                     // Files made before one row per goods and warehouse was enforced: a pair stored
                     // twice becomes one row holding the sum, then the index keeps it so.
                     database.execute(QStringLiteral(
                         "CREATE TEMP TABLE 库存合并 AS SELECT MIN(编号) AS 编号, 货物编号, SUM(库存数量) AS 库存数量, "
                         "仓库编号"
                         " FROM 库存状况 GROUP BY 货物编号, 仓库编号;"
                         "DELETE FROM 库存状况;"
                         "INSERT INTO 库存状况 (编号, 货物编号, 库存数量, 仓库编号) SELECT 编号, 货物编号, 库存数量, "
                         "仓库编号"
                         " FROM 库存合并;"
                         "DROP TABLE 库存合并;"
                         "CREATE UNIQUE INDEX IF NOT EXISTS 库存状况_货物仓库 ON 库存状况 (货物编号, 仓库编号);"));
                     addMissingNumberingRules(database);
                 } },
        { ReturnSupplierColumnVersion,
            [](db::Database& database) {
                // Files whose return table was made without the supplier column the document query reads.
                db::Statement columns = database.prepare(QStringLiteral("PRAGMA table_info(退库单)"));
                bool present = false;
                while (columns.step())
                    present = present || columns.columnText(1) == QStringLiteral("供应商编号");
                if (!present)
                    database.execute(QStringLiteral("ALTER TABLE 退库单 ADD COLUMN 供应商编号 TEXT COLLATE NOCASE"));
            } },
        { OpeningTableVersion, [](db::Database& database) { createOpeningTable(database); } },
        { NumberClaimsVersion, [](db::Database& database) { claimStoredNumbers(database); } },
        { BalanceIndexesVersion, [](db::Database& database) { createBalanceIndexes(database); } },
        // A type is added with its table, which every open makes; what a file made before it lacks
        // is the type's numbering rule, without which no document of the type can be stored.
        { DocumentNumberingRulesVersion, addMissingNumberingRules } };
}

} // namespace warehouse
