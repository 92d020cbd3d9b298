// Rows the warehouse tests put into the master and document tables.
#pragma once

// Rows the warehouse tests put into the master and document tables.

#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"

#include <functional>

#include <QString>

namespace warehousetest {

// The builders below write into the database they are handed (the data folder's own or a backup's).

// A warehouse with its name (and its count reminder date, where it matters).
inline void addWarehouseRow(db::Database& database, qint64 id, const QString& name, const QString& period = {})
{
    db::exec(database, QStringLiteral("INSERT INTO 仓库 (编号, 仓库名称, 提醒日期) VALUES (?, ?, ?)"),
        { id, name, period.isNull() ? QVariant() : QVariant(period) });
}

// A goods with its code and name (and its specification and unit where they matter; Null without).
inline void addNamedGoods(db::Database& database, const QString& code, const QString& name,
    const QString& specification = {}, const QString& unit = {})
{
    db::exec(database, QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称, 货物规格, 计量单位) VALUES (?, ?, ?, ?)"),
        { code, name, specification.isNull() ? QVariant() : QVariant(specification),
            unit.isNull() ? QVariant() : QVariant(unit) });
}

// A handler with its number, name and (where it matters) department.
inline void addHandler(db::Database& database, const QVariant& id, const QString& name, const QString& department = {})
{
    db::exec(database, QStringLiteral("INSERT INTO 经办人 (编号, 联系人, 部门名称) VALUES (?, ?, ?)"),
        { id, name, department.isNull() ? QVariant() : QVariant(department) });
}

// A supplier with its number and name.
inline void addSupplier(db::Database& database, const QString& id, const QString& name)
{
    db::exec(database, QStringLiteral("INSERT INTO 供应商 (编号, 供应商名称) VALUES (?, ?)"), { id, name });
}

// A requisition line of document `number`: goods, handler, warehouse and status, nothing else.
inline void addRequisitionRow(db::Database& database, const QString& number, const QString& goods,
    const QString& handler, qint64 warehouseId, const QString& status)
{
    db::exec(database,
        QStringLiteral(
            "INSERT INTO 领料单 (单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况) VALUES (?, ?, ?, ?, ?)"),
        { number, goods, handler, warehouseId, status });
}

// A row of the count sheet (期初数): quantities in units (Null where the count left none), the
// dates as stored text (empty where there is none). Every member has its initializer, so a test
// names only the fields it sets (-Wmissing-field-initializers).
struct OpeningRow {
    QString goods {};
    qint64 warehouse = 1;
    QVariant opening {};
    QVariant counted {};
    QString lastCount {};
    QString thisCount {};
    QString counter {};
};

inline void addOpeningRow(db::Database& database, const OpeningRow& row)
{
    db::exec(database,
        QStringLiteral("INSERT INTO 期初数 (货物编号, 仓库编号, 期初数量, 实盘数量, 上次盘点时间, 现在盘点时间, 盘点人)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { row.goods, row.warehouse, row.opening, row.counted, row.lastCount, row.thisCount, row.counter });
}

// One document line naming the goods, handler, warehouse (and supplier where the table has one).
inline void addDocumentLine(db::Database& database, const QString& table, const QString& goods, const QString& handler,
    qint64 warehouseId, const QString& supplier = {})
{
    if (table == QStringLiteral("调拔单")) {
        db::exec(database,
            QStringLiteral("INSERT INTO 调拔单 (货物编号, 经办人编号, 原仓库编号, 目标仓库编号) VALUES (?, ?, ?, ?)"),
            { goods, handler, warehouseId, warehouseId + 100 });
        return;
    }
    if (!supplier.isEmpty()) {
        db::exec(database,
            QStringLiteral("INSERT INTO %1 (货物编号, 经办人编号, 仓库编号, 供应商编号) VALUES (?, ?, ?, ?)")
                .arg(table),
            { goods, handler, warehouseId, supplier });
        return;
    }
    db::exec(database, QStringLiteral("INSERT INTO %1 (货物编号, 经办人编号, 仓库编号) VALUES (?, ?, ?)").arg(table),
        { goods, handler, warehouseId });
}

// The text of the refusal `request` throws, or "<accepted>".
inline QString refusalOf(const std::function<void()>& request)
{
    try {
        request();
    } catch (const platform::Refusal& refusal) {
        return refusal.text();
    }
    return QStringLiteral("<accepted>");
}

inline qint64 count(db::Database& database, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(database, sql, params)->toLongLong();
}

} // namespace warehousetest
