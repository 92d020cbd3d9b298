#include "warehouse/masterdata/Goods.h"

#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"
#include "warehouse/DocumentTypes.h"

namespace warehouse {

namespace {

    using platform::MessageIcon;
    using platform::Refusal;

    MasterTable makeGoodsTable()
    {
        MasterTable table { QStringLiteral("货物信息"), {}, 0, true };
        const struct {
            const char* name;
            int width;
            bool locked;
            ColumnKind kind;
        } columns[] = {
            { "编号", 2000, true, ColumnKind::Text },
            { "货物名称", 2500, false, ColumnKind::Text },
            { "货物类别", 1500, true, ColumnKind::Text },
            { "货物规格", 1500, false, ColumnKind::Text },
            { "计量单位", 900, false, ColumnKind::Text },
            { "补货点", 900, false, ColumnKind::Decimal },
            { "最低限量", 900, false, ColumnKind::Decimal },
            { "最高限量", 900, false, ColumnKind::Decimal },
            { "备注", 3800, false, ColumnKind::Text },
            { "设置安全库存", 1800, false, ColumnKind::Flag },
        };
        for (const auto& c : columns) {
            const QString name = QString::fromUtf8(c.name);
            table.columns.push_back({ name, name, c.width, c.locked, c.kind });
        }
        return table;
    }

    Refusal information(const char* text) { return Refusal(QString::fromUtf8(text), {}, MessageIcon::Information); }

    bool anyRow(db::Database& database, const QString& sql, const QVariantList& params)
    {
        return db::scalar(database, sql, params).has_value();
    }

} // namespace

const MasterTable& goodsTable()
{
    static const MasterTable table = makeGoodsTable();
    return table;
}

const MasterTable& categoryTable()
{
    static const MasterTable table { QStringLiteral("货物类别"),
        { { QStringLiteral("类别名称"), QStringLiteral("类别名称"), 2000, true },
            { QStringLiteral("备注"), QStringLiteral("备注"), 1200, false } },
        0, true };
    return table;
}

MasterRows listGoods(db::Database& database, const MasterOrder& order)
{
    return listRows(database, goodsTable(), order, QStringLiteral("编号"));
}

MasterRows listCategories(db::Database& database) { return listRows(database, categoryTable(), {}); }

void addGoods(db::Database& database, const NewGoods& goods)
{
    if (goods.code.isEmpty())
        throw information("请填写货物编号!");
    if (goods.name.isEmpty())
        throw information("请填写货物名称!");
    if (goods.unit.isEmpty())
        throw information("请填写计量单位!");
    if (goods.safetyStock) {
        if (goods.minimum.isEmpty())
            throw information("请填写最低限量!");
        if (goods.maximum.isEmpty())
            throw information("请填写最高限量!");
        if (goods.reorderPoint.isEmpty())
            throw information("请填写补货点数据!");
    }
    const QStringList row
        = { goods.code, goods.name, goods.category, goods.specification, goods.unit, goods.reorderPoint, goods.minimum,
              goods.maximum, goods.remark, goods.safetyStock ? QStringLiteral("-1") : QStringLiteral("0") };
    db::Transaction transaction(database);
    if (anyRow(database, QStringLiteral("SELECT 1 FROM 货物信息 WHERE 编号 = ?"), { goods.code }))
        throw Refusal(QStringLiteral("货物编号 %1 已经登记过了!").arg(goods.code), {}, MessageIcon::Information);
    storeRow(database, goodsTable(), {}, row);
    transaction.commit();
}

void addGoodsCategory(db::Database& database, const QString& name, const QString& remark)
{
    if (name.isEmpty())
        throw information("请填写类别名称!");
    db::Transaction transaction(database);
    if (anyRow(database, QStringLiteral("SELECT 1 FROM 货物类别 WHERE 类别名称 = ?"), { name }))
        throw Refusal(QStringLiteral("类别 %1 已经登记过了!").arg(name), {}, MessageIcon::Information);
    storeRow(database, categoryTable(), {}, { name, remark });
    transaction.commit();
}

void changeGoodsCategory(
    db::Database& database, const QString& code, const QString& category, const QStringList& listed)
{
    db::Transaction transaction(database);
    if (!listed.isEmpty())
        listedRow(goodsTable(), listed).require(database);
    db::exec(database, QStringLiteral("UPDATE 货物信息 SET 货物类别 = ? WHERE 编号 = ?"), { category, code });
    transaction.commit();
}

bool deleteGoods(db::Database& database, const QString& code, const QStringList& listed)
{
    db::Transaction transaction(database);
    if (!listed.isEmpty())
        listedRow(goodsTable(), listed).require(database);
    // Every document kind is looked at, requests (请购单, 领料单) and returns (退库单) too: the
    // document lists and the re-opened document find a line through its goods, so a line whose
    // goods is gone drops out of them, and a pending request could then no longer be found,
    // approved or cancelled; a goods registered again under the code would take its lines over.
    // Bill-of-materials lines refer to a goods the same way. Its count rows (written for every
    // goods of a counted sheet) are its own: they go with it, so that a goods registered later
    // under the same code starts without a count.
    QStringList lookups = { QStringLiteral("SELECT 1 FROM 库存状况 WHERE 货物编号 = ? LIMIT 1"),
        QStringLiteral("SELECT 1 FROM 配料产品 WHERE 编号 = ? LIMIT 1") };
    for (const QString& table : documentTables())
        lookups << QStringLiteral("SELECT 1 FROM %1 WHERE 货物编号 = ? LIMIT 1").arg(table);
    for (const QString& lookup : lookups) {
        if (anyRow(database, lookup, { code }))
            throw Refusal(QStringLiteral("其它表单用了此货物信息,不能删除!"), {}, MessageIcon::Exclamation);
    }
    const bool deleted = deleteRow(database, goodsTable(), code) > 0;
    if (deleted)
        db::exec(database, QStringLiteral("DELETE FROM 期初数 WHERE 货物编号 = ?"), { code });
    transaction.commit();
    return deleted;
}

void checkCategoryUnused(db::Database& database, const QString& name)
{
    if (anyRow(database, QStringLiteral("SELECT 1 FROM 货物信息 WHERE 货物类别 = ? LIMIT 1"), { name }))
        throw Refusal(QStringLiteral("其它表单用了此货物类别信息,不能删除!"), {}, MessageIcon::Exclamation);
}

void deleteGoodsCategory(db::Database& database, const QString& name, const QStringList& listed)
{
    db::Transaction transaction(database);
    if (!listed.isEmpty())
        listedRow(categoryTable(), listed).require(database);
    checkCategoryUnused(database, name);
    deleteRow(database, categoryTable(), name);
    transaction.commit();
}

} // namespace warehouse
