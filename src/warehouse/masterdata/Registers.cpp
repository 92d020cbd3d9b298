/*
 * Describes the four registers as MasterTable values and carries out adding to and deleting from
 * them. Warehouses take their own path, because addWarehouse gives them a running number kept in
 * 编号记录; the other three share one path keyed by the typed 编号 in column 0. The lists of texts
 * passed in follow the column order of registerTable, so required boxes, key lookups and in-use
 * checks all address them by position. Every check that reads the database runs after the
 * transaction is opened and before the first write, and commit is the last step, so a Refusal
 * thrown on the way leaves nothing stored.
 */
#include "warehouse/masterdata/Registers.h"

#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"
#include "warehouse/DocumentTypes.h"

#include <algorithm>

namespace warehouse {

namespace {

    using platform::MessageIcon;
    using platform::Refusal;

    // The caption starts as the column name and the kind stays Text; a caller that needs something
    // else changes it afterwards, as warehouseTable does. `widths` must hold an entry for each
    // column, since it is indexed without a check. `lockedColumns` holds positions: { 0, 4 } locks
    // the first and the fifth column.
    MasterTable makeTable(const QString& name, const QStringList& columns, const std::vector<int>& widths,
        const std::vector<int>& lockedColumns)
    {
        MasterTable table { name, {}, 0, true };
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const bool locked = std::find(lockedColumns.begin(), lockedColumns.end(), c) != lockedColumns.end();
            table.columns.push_back({ columns[c], columns[c], widths[static_cast<size_t>(c)], locked });
        }
        return table;
    }

    // Rows are not typed into or deleted by this grid itself: addWarehouse has to assign the
    // number, and deleteWarehouse has to look after the count rows. The stored 保管员编号 is not among
    // the grid's columns.
    MasterTable warehouseTable()
    {
        MasterTable table = makeTable(QStringLiteral("仓库"),
            { QStringLiteral("编号"), QStringLiteral("仓库编号"), QStringLiteral("仓库名称"),
                QStringLiteral("仓库地点"), QStringLiteral("备注") },
            { 500, 2000, 2000, 3500, 8000 }, { 0, 4 });
        table.columns[0].caption = QStringLiteral("序号");
        table.columns[0].kind = ColumnKind::Integer;
        table.takesNewRows = false;
        return table;
    }

    // `column` is a position in the entry values, which is also the register's grid column;
    // `message` is UTF-8 and has to be decoded before it is shown.
    struct Required {
        int column;
        const char* message;
    };

    // The order matters, because addRegisterEntry reports only the first empty box. Warehouses
    // have none here: addWarehouse checks its own fields.
    std::vector<Required> requiredBoxes(Register which)
    {
        switch (which) {
        case Register::Handler:
            return { { 0, "请填写经办人编号!" }, { 1, "请填写经办人部门名称!" }, { 2, "请填写联系人!" } };
        case Register::Supplier:
            return { { 0, "请填写供应商编号!" }, { 1, "请填写供应商名称!" }, { 2, "请填写联系人姓名!" } };
        case Register::Project:
            return { { 0, "请填写新工程编号!" }, { 1, "请填写新工程名称!" } };
        case Register::Warehouse:
            break;
        }
        return {};
    }

    // Tests for a row, not for a value: a row whose first column is NULL still counts as found.
    bool anyRow(db::Database& database, const QString& sql, const QVariantList& params)
    {
        return db::scalar(database, sql, params).has_value();
    }

    // Asks one table after another and stops at the first hit. Only the table name is put into the
    // statement text; the key is bound.
    bool handlerInUse(db::Database& database, const QString& key)
    {
        for (const QString& table : documentTables()) {
            if (anyRow(database, QStringLiteral("SELECT 1 FROM %1 WHERE 经办人编号 = ? LIMIT 1").arg(table), { key }))
                return true;
        }
        return false;
    }

    // Joins the guarded types into one UNION statement, where the numbered ?1 lets a single bound
    // key serve each part. At least one type must have guardsSuppliers set, or there would be no
    // statement to run.
    bool supplierInUse(db::Database& database, const QString& key)
    {
        QStringList lookups;
        for (const DocumentTypeDefinition& type : documentTypes()) {
            if (type.guardsSuppliers)
                lookups << QStringLiteral("SELECT 1 FROM %1 WHERE 供应商编号 = ?1").arg(type.table());
        }
        return anyRow(database, lookups.join(QStringLiteral(" UNION ")), { key });
    }

    // Projects are matched by name against the whole remark: for the name "东区" a document with 备注
    // "东区" or "东区工程" counts, while "东区二期" does not. The plain ? marks take two values, hence the
    // pair of bindings.
    bool projectInUse(db::Database& database, const QString& name)
    {
        for (const DocumentTypeDefinition& type : documentTypes()) {
            if (type.guardsProjects
                && anyRow(database,
                    QStringLiteral("SELECT 1 FROM %1 WHERE 备注 = ? OR 备注 = ? LIMIT 1").arg(type.table()),
                    { name, name + QStringLiteral("工程") }))
                return true;
        }
        return false;
    }

} // namespace

// The tables are built on the first call and live until the program ends, so callers may keep the
// reference. In all four, column 0 is the locked 编号 and the key.
const MasterTable& registerTable(Register which)
{
    static const MasterTable warehouses = warehouseTable();
    static const MasterTable handlers = makeTable(QStringLiteral("经办人"),
        { QStringLiteral("编号"), QStringLiteral("部门名称"), QStringLiteral("联系人"), QStringLiteral("电话号码"),
            QStringLiteral("手机"), QStringLiteral("职务"), QStringLiteral("备注") },
        { 1500, 1500, 2000, 2000, 2000, 2000, 3000 }, { 0 });
    static const MasterTable suppliers = makeTable(QStringLiteral("供应商"),
        { QStringLiteral("编号"), QStringLiteral("供应商名称"), QStringLiteral("联系人"), QStringLiteral("电话号码"),
            QStringLiteral("手机"), QStringLiteral("地址"), QStringLiteral("备注") },
        { 2000, 2500, 1500, 1500, 1500, 2000, 3000 }, { 0 });
    static const MasterTable projects = makeTable(QStringLiteral("新工程"),
        { QStringLiteral("编号"), QStringLiteral("新工程名称"), QStringLiteral("联系人"), QStringLiteral("电话号码"),
            QStringLiteral("手机"), QStringLiteral("地址"), QStringLiteral("备注") },
        { 2000, 2500, 1500, 1500, 1500, 2000, 3000 }, { 0 });
    switch (which) {
    case Register::Warehouse:
        return warehouses;
    case Register::Handler:
        return handlers;
    case Register::Supplier:
        return suppliers;
    case Register::Project:
        return projects;
    }
    // Reached only by a value outside the enumeration.
    return warehouses;
}

// Empty texts are refused before the database is touched; the keeper is looked up inside the
// transaction that also takes the number and inserts the row.
qint64 addWarehouse(db::Database& database, const NewWarehouse& warehouse)
{
    if (warehouse.name.isEmpty())
        throw Refusal(QStringLiteral("请填写仓库名称!"));
    if (warehouse.place.isEmpty())
        throw Refusal(QStringLiteral("请填写仓库地点!"));
    // Built once because an empty keeper name and a name without an account get the same message.
    const Refusal noKeeper(QStringLiteral("请选择保管员!"));
    if (warehouse.keeperName.isEmpty())
        throw noKeeper;
    db::Transaction transaction(database);
    // When several accounts share the name, the one with the lowest rowid is taken.
    const std::optional<QVariant> keeper = db::scalar(database,
        QStringLiteral("SELECT ID FROM 用户管理 WHERE 用户名 = ? ORDER BY rowid LIMIT 1"), { warehouse.keeperName });
    if (!keeper)
        throw noKeeper;
    // A number once given is never given again: rows left to a deleted warehouse by an earlier
    // version (count rows) would pass to the new one.
    const qint64 id = db::scalar(database,
        QStringLiteral("SELECT MAX(IFNULL((SELECT MAX(编号) FROM 仓库), 0), IFNULL((SELECT 最大编号 FROM 编号记录"
                       " WHERE 名称 = '仓库'), 0), IFNULL((SELECT MAX(仓库编号) FROM 期初数), 0)) + 1"))
                          ->toLongLong();
    // With warehouses up to 4, a recorded number of 6 and count rows up to 5, the new id is 6 + 1
    // = 7, and 7 is recorded here. The IFNULLs above are needed because SQLite's MAX over several
    // arguments gives NULL as soon as one of them is NULL.
    db::exec(database, QStringLiteral("INSERT OR REPLACE INTO 编号记录 (名称, 最大编号) VALUES ('仓库', ?)"), { id });
    // An account whose ID is NULL is stored as a NULL keeper, not as an empty text.
    db::exec(database,
        QStringLiteral(
            "INSERT INTO 仓库 (编号, 仓库编号, 仓库名称, 仓库地点, 保管员编号, 备注) VALUES (?, ?, ?, ?, ?, ?)"),
        { id, warehouse.code, warehouse.name, warehouse.place, keeper->isNull() ? QVariant() : keeper->toString(),
            warehouse.remark });
    transaction.commit();
    return id;
}

// The recorded number only ever rises here: deleting warehouse 7 while 5 is recorded writes 7,
// deleting 3 while 7 is recorded leaves 7.
void deleteWarehouse(db::Database& database, qint64 id, const QStringList& listed)
{
    db::Transaction transaction(database);
    if (!listed.isEmpty())
        listedRow(registerTable(Register::Warehouse), listed).require(database);
    // The warehouse's count rows are its own and go with it; its number is never given again.
    QStringList lookups = { QStringLiteral("SELECT 1 FROM 库存状况 WHERE 仓库编号 = ?1") };
    // A type with two warehouse columns a and b gives "WHERE a = ?1 OR b = ?1", so one bound id
    // covers both. Each type must list at least one column, as the condition is made of nothing
    // else.
    for (const DocumentTypeDefinition& type : documentTypes()) {
        QStringList named;
        for (const QString& column : type.warehouseColumns)
            named << column + QStringLiteral(" = ?1");
        lookups << QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(type.table(), named.join(QStringLiteral(" OR ")));
    }
    // All lookups have to come back empty before the first DELETE. A row in 库存状况 blocks the
    // deletion whatever quantity it holds.
    for (const QString& lookup : lookups) {
        if (anyRow(database, lookup + QStringLiteral(" LIMIT 1"), { id }))
            throw Refusal(QStringLiteral("其它表单用了此仓库信息,不能删除!"), {}, MessageIcon::Exclamation);
    }
    db::exec(database, QStringLiteral("DELETE FROM 仓库 WHERE 编号 = ?"), { id });
    db::exec(database, QStringLiteral("DELETE FROM 期初数 WHERE 仓库编号 = ?"), { id });
    // With its count rows gone, nothing else would keep the number from being given again.
    db::exec(database,
        QStringLiteral("INSERT OR REPLACE INTO 编号记录 (名称, 最大编号) VALUES ('仓库',"
                       " MAX(?1, IFNULL((SELECT 最大编号 FROM 编号记录 WHERE 名称 = '仓库'), 0)))"),
        { id });
    transaction.commit();
}

void addRegisterEntry(db::Database& database, Register which, const QStringList& values)
{
    for (const Required& box : requiredBoxes(which)) {
        // value() gives an empty text past the end, so a list that is too short is refused like an
        // empty box.
        if (values.value(box.column).isEmpty())
            throw Refusal(QString::fromUtf8(box.message), {}, MessageIcon::Information);
    }
    const MasterTable& table = registerTable(which);
    db::Transaction transaction(database);
    // The key is checked here because storeRow, called below with an empty key, treats the values
    // as a new row.
    if (anyRow(database, QStringLiteral("SELECT 1 FROM %1 WHERE 编号 = ?").arg(table.table), { values.value(0) }))
        throw Refusal(QStringLiteral("编号 %1 已经登记过了!").arg(values.value(0)), {}, MessageIcon::Information);
    storeRow(database, table, {}, values);
    transaction.commit();
}

QString addedText(Register which)
{
    return which == Register::Handler ? QStringLiteral("经办人信息保存成功!") : QStringLiteral("保存成功");
}

QString addedTitle(Register which) { return which == Register::Handler ? QStringLiteral("操作报告") : QString(); }

// Handlers and suppliers are looked up by their 编号 in column 0, projects by their name in column
// 1, since documents carry the project's name in the remark. A warehouse passes unchecked here;
// deleteWarehouse has its own lookups.
void checkRegisterEntryUnused(db::Database& database, Register which, const QStringList& values)
{
    switch (which) {
    case Register::Handler:
        if (handlerInUse(database, values.value(0)))
            throw Refusal(QStringLiteral("其它表单用了此客户信息,不能删除!"), {}, MessageIcon::Exclamation);
        break;
    case Register::Supplier:
        if (supplierInUse(database, values.value(0)))
            throw Refusal(QStringLiteral("其它表单用了此供应商信息,不能删除!"), {}, MessageIcon::Exclamation);
        break;
    case Register::Project:
        if (projectInUse(database, values.value(1)))
            throw Refusal(QStringLiteral("其它表单用了此新工程信息,不能删除!"), {}, MessageIcon::Exclamation);
        break;
    case Register::Warehouse:
        break;
    }
}

// The comparison with `listed` comes first, so a row changed meanwhile is reported as changed
// before it can be reported as in use. The count from deleteRow is not looked at: without
// `listed`, a row already gone counts as deleted.
void deleteRegisterEntry(db::Database& database, Register which, const QStringList& values, const QStringList& listed)
{
    db::Transaction transaction(database);
    if (!listed.isEmpty())
        listedRow(registerTable(which), listed).require(database);
    checkRegisterEntryUnused(database, which, values);
    deleteRow(database, registerTable(which), values.value(0));
    transaction.commit();
}

// The rowid order is also the one addWarehouse uses to settle a name that occurs twice.
QStringList keeperNames(db::Database& database)
{
    QStringList names;
    db::Statement query = database.prepare(QStringLiteral("SELECT 用户名 FROM 用户管理 ORDER BY rowid"));
    while (query.step())
        names << query.columnText(0);
    return names;
}

} // namespace warehouse
