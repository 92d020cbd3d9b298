/*
 * Builds the SQL of the stock lists, runs it and turns the rows into one flat run of grid texts. A
 * list function starts from its layout, runs a select and lets fill append the cells, so headings,
 * select columns and cell kinds must agree in number and order. Quantities are read as integer
 * units and become text only in cellText. Typed filter texts are bound as parameters, while the
 * signs and column names put into the SQL come from fixed choices in this code.
 */
#include "warehouse/stock/StockQueries.h"

#include "platform/Decimal.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "platform/db/Settings.h"

namespace warehouse {

namespace {

    const QStringList Comparisons
        = { QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<=") };
    const QString NoLimit = QStringLiteral("无限制");

    // How each column of a result shows: as stored text, or as a quantity (NULL as "" or "0").
    enum class Cell { Text, Quantity, QuantityOrZero };

    // NULL is tested before the kind, so a missing quantity stays distinct from a stored 0:
    // Quantity shows it as empty text, QuantityOrZero as "0".
    QString cellText(const db::Statement& query, int column, Cell kind)
    {
        if (query.isNull(column))
            return kind == Cell::QuantityOrZero ? QStringLiteral("0") : QString();
        if (kind == Cell::Text)
            return query.columnText(column);
        return platform::Decimal::fromUnits(query.columnInt64(column)).toString();
    }

    // Each row must add as many cells as the list has headings, because StockList::row cuts the
    // flat list by that number. With 9 headings, row 2 starts at cell 18; one kind too few would
    // shift every later row.
    void fill(StockList& list, db::Statement& query, const std::vector<Cell>& kinds)
    {
        while (query.step()) {
            for (int column = 0; column < int(kinds.size()); ++column)
                list.cells << cellText(query, column, kinds[size_t(column)]);
        }
    }

    // The select of the three limit lists; `limit` names the column the stock is compared with.
    const char* const LimitSelect
        = "SELECT s.货物编号, g.货物名称, g.货物类别, g.货物规格, g.计量单位, s.库存数量, g.%1, w.仓库名称, g.备注"
          " FROM 库存状况 s JOIN 货物信息 g ON g.编号 = s.货物编号 JOIN 仓库 w ON w.编号 = s.仓库编号"
          " WHERE s.仓库编号 = ? AND g.设置安全库存 <> 0 AND s.库存数量 %2 g.%1 ORDER BY s.rowid";

    // The name serves both as SQL column and as heading. The default branch serves AtReorderPoint;
    // both callers deal with ZeroStock before they get here.
    QString limitColumn(StockAlert alert)
    {
        switch (alert) {
        case StockAlert::AtMinimum:
            return QStringLiteral("最低限量");
        case StockAlert::AtMaximum:
            return QStringLiteral("最高限量");
        default:
            return QStringLiteral("补货点");
        }
    }

} // namespace

std::optional<QuantityCondition> quantityCondition(const StockFilter& filter)
{
    return comparisonCondition(filter.comparison, filter.quantity, QStringLiteral("存放数量"));
}

// The sign decides first: an unknown one is refused even when the value is empty, and with 无限制 or
// no sign the value is not looked at, so text that is no number passes there. For ">=" and " 5 "
// the result is ">=" with the units of 5.
std::optional<QuantityCondition> comparisonCondition(const QString& text, const QString& typed, const QString& what)
{
    const QString comparison = text.trimmed();
    const bool known = Comparisons.contains(comparison);
    if (!known && comparison != NoLimit && !comparison.isEmpty())
        throw platform::Refusal(
            QStringLiteral("%1的比较只能选 >、<、=、>=、<= 或 无限制!").arg(what), StockNoticeTitle);
    const QString value = typed.trimmed();
    if (!known || value.isEmpty())
        return std::nullopt;
    try {
        return QuantityCondition { comparison, platform::Decimal::fromText(value).units() };
    } catch (const platform::DecimalError&) {
        throw platform::Refusal(QStringLiteral("%1必须是数字!").arg(what), StockNoticeTitle);
    }
}

std::vector<WarehouseEntry> warehouseEntries(db::Database& database)
{
    std::vector<WarehouseEntry> entries;
    db::Statement query = database.prepare(QStringLiteral("SELECT 编号, 仓库名称 FROM 仓库 ORDER BY rowid"));
    while (query.step())
        entries.push_back({ query.columnInt64(0), query.columnText(1) });
    return entries;
}

std::optional<qint64> warehouseIdByName(db::Database& database, const QString& name, std::optional<qint64> chosen)
{
    // 编号 IS ? gives 1 for the chosen warehouse and 0 for the others, so DESC puts it first and the
    // lowest 编号 comes next. If 3 and 7 share the name, chosen 7 gives 7, while 9 or no choice
    // gives 3.
    const std::optional<QVariant> id
        = db::scalar(database, QStringLiteral("SELECT 编号 FROM 仓库 WHERE 仓库名称 = ? ORDER BY 编号 IS ? DESC, 编号"),
            { name, chosen ? QVariant(*chosen) : QVariant() });
    if (!id || id->isNull())
        return std::nullopt;
    return id->toLongLong();
}

StockList singleWarehouseStock(db::Database& database, qint64 warehouseId, const StockFilter& filter)
{
    const std::optional<QuantityCondition> quantity = quantityCondition(filter);
    StockList list = singleWarehouseLayout();

    QString sql
        = QStringLiteral("SELECT s.货物编号, g.货物名称, g.货物类别, g.货物规格, g.计量单位, s.库存数量, g.最低限量, "
                         "g.最高限量, w.仓库名称"
                         " FROM 库存状况 s JOIN 货物信息 g ON g.编号 = s.货物编号 JOIN 仓库 w ON w.编号 = s.仓库编号"
                         " WHERE s.仓库编号 = ?");
    // Values are bound by position, so each condition added below must append its value in the
    // same step: warehouse, then the filled texts, then the quantity.
    QVariantList params { warehouseId };
    const std::pair<const char*, const QString*> texts[] = { { "g.货物名称", &filter.name },
        { "g.货物类别", &filter.category }, { "g.货物规格", &filter.specification } };
    for (const auto& [column, text] : texts) {
        // Leaving the condition out is not the same as matching everything: LIKE '%%' is not true
        // for NULL, so it would drop goods whose column is NULL.
        if (text->isEmpty())
            continue;
        sql += QStringLiteral(" AND %1 LIKE '%' || ? || '%'").arg(QString::fromUtf8(column));
        params << *text;
    }
    if (quantity) {
        // The sign is one of the five known ones, so it is safe in the statement's text.
        sql += QStringLiteral(" AND s.库存数量 %1 ?").arg(quantity->comparison);
        params << quantity->units;
    }
    sql += QStringLiteral(" ORDER BY s.rowid");

    db::Statement query = database.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        query.bind(i + 1, params[i]);
    fill(list, query,
        { Cell::Text, Cell::Text, Cell::Text, Cell::Text, Cell::Text, Cell::Quantity, Cell::Quantity, Cell::Quantity,
            Cell::Text });
    return list;
}

StockList stockTotals(db::Database& database)
{
    StockList list = totalsLayout();
    // The LEFT JOIN on the grouped sums keeps goods without stock: their 总量 is NULL and shows as
    // "0", while an unset limit stays empty.
    db::Statement query = database.prepare(QStringLiteral(
        "SELECT g.编号, g.货物名称, g.货物类别, g.货物规格, g.计量单位, t.总量, g.最低限量, g.最高限量"
        " FROM 货物信息 g LEFT JOIN (SELECT 货物编号, SUM(库存数量) AS 总量 FROM 库存状况 GROUP BY 货物编号) t"
        " ON t.货物编号 = g.编号 ORDER BY g.编号"));
    fill(list, query,
        { Cell::Text, Cell::Text, Cell::Text, Cell::Text, Cell::Text, Cell::QuantityOrZero, Cell::Quantity,
            Cell::Quantity });
    return list;
}

StockList singleWarehouseLayout()
{
    StockList list;
    list.headers = { QStringLiteral("货物编号"), QStringLiteral("货物名称"), QStringLiteral("货物类别"),
        QStringLiteral("货物规格"), QStringLiteral("计量单位"), QStringLiteral("库存数量"), QStringLiteral("最低限量"),
        QStringLiteral("最高限量"), QStringLiteral("存放仓库") };
    list.widths = { 1800, 2000, 1400, 1400, 900, 1000, 900, 900, 3500 };
    list.centred = true;
    return list;
}

StockList totalsLayout()
{
    StockList list;
    list.headers = { QStringLiteral("货物编号"), QStringLiteral("货物名称"), QStringLiteral("货物类别"),
        QStringLiteral("货物规格"), QStringLiteral("计量单位"), QStringLiteral("库存总量"), QStringLiteral("最低限量"),
        QStringLiteral("最高限量") };
    list.widths = { 1800, 2000, 1400, 1400, 900, 1000, 900, 900 };
    list.centred = true;
    return list;
}

StockList alertLayout(StockAlert alert)
{
    StockList list;
    if (alert == StockAlert::ZeroStock) {
        list.headers = { QStringLiteral("编号"), QStringLiteral("货物名称"), QStringLiteral("货物类别"),
            QStringLiteral("货物规格"), QStringLiteral("计量单位"), QStringLiteral("最低限量"),
            QStringLiteral("最高限量"), QStringLiteral("备注") };
        list.widths = { 2000, 2400, 1500, 1500, 900, 900, 900, 4300 };
        return list;
    }
    list.headers = { QStringLiteral("编号"), QStringLiteral("货物名称"), QStringLiteral("货物类别"),
        QStringLiteral("货物规格"), QStringLiteral("计量单位"), QStringLiteral("库存数量"), limitColumn(alert),
        QStringLiteral("存放仓库"), QStringLiteral("备注") };
    list.widths = { 2000, alert == StockAlert::AtMinimum ? 2300 : 2400, 1500, 1500, 900, 900, 900, 2000, 2200 };
    return list;
}

StockList stockAlerts(db::Database& database, qint64 warehouseId, StockAlert alert)
{
    StockList list = alertLayout(alert);
    if (alert == StockAlert::ZeroStock) {
        // NOT IN gives NULL instead of true once its list holds a NULL, which would empty the
        // result; hence the IS NOT NULL. The test is for a row, not a quantity, so a row holding 0
        // keeps its goods off this list.
        db::Statement query = database.prepare(QStringLiteral(
            "SELECT 编号, 货物名称, 货物类别, 货物规格, 计量单位, 最低限量, 最高限量, 备注 FROM 货物信息"
            " WHERE 编号 NOT IN (SELECT 货物编号 FROM 库存状况 WHERE 仓库编号 = ? AND 货物编号 IS NOT NULL)"
            " ORDER BY rowid"));
        query.bind(1, int64_t(warehouseId));
        fill(list, query,
            { Cell::Text, Cell::Text, Cell::Text, Cell::Text, Cell::Text, Cell::Quantity, Cell::Quantity, Cell::Text });
        return list;
    }
    const QString sign = alert == StockAlert::AtMaximum ? QStringLiteral(">=") : QStringLiteral("<=");
    // LimitSelect uses %1 twice, for the limit shown and the limit compared, and arg fills both. A
    // NULL limit makes the comparison NULL, so such goods are not listed. With a minimum of 5,
    // stock of 5 is listed and 6 is not.
    db::Statement query = database.prepare(QString::fromUtf8(LimitSelect).arg(limitColumn(alert), sign));
    query.bind(1, int64_t(warehouseId));
    fill(list, query,
        { Cell::Text, Cell::Text, Cell::Text, Cell::Text, Cell::Text, Cell::Quantity, Cell::Quantity, Cell::Text,
            Cell::Text });
    return list;
}

void setDefaultWarehouse(db::Database& database, const QString& name)
{
    // Refused before the write, so the former default stays. The setting holds the name, not the
    // 编号.
    if (name.isEmpty())
        throw platform::Refusal(NoWarehouseNameText);
    db::replaceSetting(database, db::SettingsTable::Basic_User, QStringLiteral("98"), name);
}

} // namespace warehouse
