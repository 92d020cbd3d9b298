/*
 * Builds the count sheet of one warehouse and the totals over all warehouses, and stores counted
 * quantities in 期初数. A sheet lists the goods passing the filter, with or without a stored row, and
 * keeps the stored rows in loaded. Both kinds of write pass through writeCount: check, compare
 * with the loaded rows inside the transaction, update or insert each line, read the rows again,
 * commit. The caller's map is then replaced, so the same sheet can be written again without its
 * own changes counting as foreign ones.
 */
#include "warehouse/stock/StockCount.h"

#include "platform/Decimal.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"

#include <utility>

namespace warehouse {

namespace {

    // The two differ in what a newly inserted row gets, and only Confirm can set the warehouse's
    // 提醒日期.
    enum class CountWrite { Save, Confirm };

    // Has to be noreturn because countOf returns nothing after its catch calls this.
    [[noreturn]] void refuse(const QString& text)
    {
        throw platform::Refusal(text, {}, platform::MessageIcon::Information);
    }

    // Blank text is not refused but gives a default Decimal, so a line left empty still stores a
    // number instead of NULL.
    platform::Decimal countOf(const QString& text)
    {
        if (text.trimmed().isEmpty())
            return {};
        try {
            return platform::Decimal::fromText(text.trimmed());
        } catch (const platform::DecimalError&) {
            refuse(QStringLiteral("请输入有效数字！"));
        }
    }

    // A 期初数 row as a count sheet reads it: by its rowid, with every column, so that a rowid the
    // engine gave again to another goods' row is no row as loaded.
    const db::RowShape& countRowShape()
    {
        // countRowColumns builds the SELECT from these columns and countRowAt reads them back by
        // position, so their order here governs both.
        static const db::RowShape shape { QStringLiteral("期初数"), QStringLiteral("rowid"),
            { QStringLiteral("货物编号"), QStringLiteral("仓库编号"), QStringLiteral("期初数量"),
                QStringLiteral("实盘数量"), QStringLiteral("上次盘点时间"), QStringLiteral("现在盘点时间"),
                QStringLiteral("盘点人") } };
        return shape;
    }

    // The rowid and the shape's columns, each after `prefix`, in the order countRowAt reads them.
    QString countRowColumns(const QString& prefix)
    {
        QStringList columns { prefix + QStringLiteral("rowid") };
        for (const QString& column : countRowShape().columns)
            columns << prefix + column;
        return columns.join(QLatin1Char(','));
    }

    // The row a query read at its column `first` (the rowid, then the shape's columns).
    db::LoadedRow countRowAt(const db::Statement& query, int first)
    {
        const db::RowShape& shape = countRowShape();
        QStringList texts;
        // The rowid sits at first and shape column n at first + 1 + n: with first = 12, 货物编号 comes
        // from 13 and 盘点人 from 19.
        for (int column = 0; column < shape.columns.size(); ++column)
            texts << query.columnText(first + 1 + column);
        return db::LoadedRow(shape, QVariant::fromValue<qint64>(query.columnInt64(first)), texts);
    }

    // The rows of the sheet's lines as they are stored now.
    LoadedCountRows storedCountRows(db::Database& database, const CountSheet& sheet)
    {
        db::Statement query
            = database.prepare(QStringLiteral("SELECT %1 FROM 期初数 WHERE 货物编号 = ? AND 仓库编号 = ?")
                                   .arg(countRowColumns(QString())));
        LoadedCountRows rows;
        for (const CountLine& line : sheet.lines) {
            query.reset();
            query.bind(1, line.goods).bind(2, static_cast<int64_t>(sheet.warehouseId));
            // A line without a stored row gets no entry, which requireAsLoaded later takes as "had
            // no row".
            if (query.step())
                rows.insert_or_assign(line.goods, countRowAt(query, 0));
        }
        return rows;
    }

    // Inside the write's transaction: throws db::RecordChanged unless the sheet's warehouse and
    // rows are as the sheet read them.
    void requireAsLoaded(db::Database& database, const CountSheet& sheet, const LoadedCountRows& loaded)
    {
        // Deleting a warehouse deletes its rows: none is written for it again.
        db::LoadedRow(db::RowShape { QStringLiteral("仓库"), QStringLiteral("编号"), {} },
            QVariant::fromValue<qint64>(sheet.warehouseId), {})
            .require(database);
        // A line that had no row: its goods deleted, or a count stored for it by another program.
        db::Statement changed = database.prepare(
            QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM 货物信息 WHERE 编号 = ?1)"
                           " OR EXISTS (SELECT 1 FROM 期初数 WHERE 货物编号 = ?1 AND 仓库编号 = ?2)"));
        for (const CountLine& line : sheet.lines) {
            if (const auto row = loaded.find(line.goods); row != loaded.end()) {
                row->second.require(database);
                continue;
            }
            changed.reset();
            changed.bind(1, line.goods).bind(2, static_cast<int64_t>(sheet.warehouseId));
            // The query gives 1 when the goods are gone or a row has appeared since loading; ?1
            // occurs several times but is bound once.
            if (changed.step() && changed.columnInt64(0) != 0)
                throw db::RecordChanged();
        }
    }

    // Without loaded no comparison is made and the write goes over whatever is stored. An
    // exception leaves before the caller's map is touched.
    void writeCount(db::Database& database, const CountSheet& sheet, CountWrite kind, LoadedCountRows* loaded)
    {
        checkCountSheet(sheet);
        db::Transaction transaction(database);
        if (loaded)
            requireAsLoaded(database, sheet, *loaded);
        db::Statement update = database.prepare(QStringLiteral(
            "UPDATE 期初数 SET 实盘数量 = ?, 现在盘点时间 = ?, 盘点人 = ? WHERE 货物编号 = ? AND 仓库编号 = ?"));
        db::Statement insert = database.prepare(
            QStringLiteral("INSERT INTO 期初数 (货物编号, 仓库编号, 期初数量, 实盘数量, 现在盘点时间, 盘点人)"
                           " VALUES (?, ?, ?, ?, ?, ?)"));
        const auto warehouseId = static_cast<int64_t>(sheet.warehouseId);
        for (const CountLine& line : sheet.lines) {
            // A bad number on a later line throws here after earlier lines were executed, but
            // still ahead of the commit.
            const int64_t count = countOf(line.count).units();
            update.reset();
            update.bind(1, count)
                .bind(2, line.countDate)
                .bind(3, line.counter)
                .bind(4, line.goods)
                .bind(5, warehouseId);
            // A changed row means the goods already had one; its 期初数量 and 上次盘点时间 stay as they
            // were. An insert follows only when nothing matched, so goods listed twice update the
            // row their first line made instead of adding a second.
            if (update.exec() > 0)
                continue;
            insert.reset();
            insert.bind(1, line.goods).bind(2, warehouseId);
            // Save leaves the opening quantity NULL and Confirm sets it to 0; countSheetList shows
            // both as "0", because a row exists.
            if (kind == CountWrite::Confirm)
                insert.bind(3, int64_t(0));
            else
                insert.bindNull(3);
            insert.bind(4, count).bind(5, line.countDate);
            insert.bind(6, kind == CountWrite::Confirm ? sheet.counter : line.counter);
            insert.exec();
        }
        // A count that is only saved, not of the whole warehouse or without a period leaves 提醒日期
        // alone.
        if (kind == CountWrite::Confirm && sheet.wholeWarehouse && sheet.period) {
            db::Statement period = database.prepare(QStringLiteral("UPDATE 仓库 SET 提醒日期 = ? WHERE 编号 = ?"));
            period.bind(1, *sheet.period).bind(2, warehouseId);
            period.exec();
        }
        // Read before the commit, so the map holds what this write left and not a later change by
        // another program; handed over after it, so a failed commit keeps the old map.
        LoadedCountRows stored;
        if (loaded)
            stored = storedCountRows(database, sheet);
        transaction.commit();
        if (loaded)
            *loaded = std::move(stored);
    }

    QString quantityText(const db::Statement& query, int column, const QString& forNull)
    {
        return query.isNull(column) ? forNull : platform::Decimal::fromUnits(query.columnInt64(column)).toString();
    }

    // The goods filters as conditions on 货物信息 g, bound in the order name, category,
    // specification.
    QString goodsConditions(const StockFilter& filter, QVariantList& params)
    {
        // Conditions and params grow in step: an empty filter text adds neither, so the ? marks
        // and values stay aligned. With only category "钢" the result is WHERE g.货物类别 LIKE '%' || ?
        // || '%' and one value, which matches the text anywhere in the column.
        QStringList conditions;
        const std::pair<const char*, const QString*> texts[] = { { "g.货物名称", &filter.name },
            { "g.货物类别", &filter.category }, { "g.货物规格", &filter.specification } };
        for (const auto& [column, text] : texts) {
            if (text->isEmpty())
                continue;
            conditions << QStringLiteral("%1 LIKE '%' || ? || '%'").arg(QString::fromUtf8(column));
            params << *text;
        }
        return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }

    db::Statement bound(db::Database& database, const QString& sql, const QVariantList& params)
    {
        db::Statement query = database.prepare(sql);
        // Statement parameters count from 1, the list from 0.
        for (int i = 0; i < params.size(); ++i)
            query.bind(i + 1, params[i]);
        return query;
    }

} // namespace

CountSheetList countSheetList(db::Database& database, qint64 warehouseId, const StockFilter& filter)
{
    CountSheetList sheet;
    sheet.list.headers = { QStringLiteral("货物编号"), QStringLiteral("货物名称"), QStringLiteral("货物类别"),
        QStringLiteral("货物规格"), QStringLiteral("单位"), QStringLiteral("期初数量"), QStringLiteral("实盘数量"),
        QStringLiteral("最低限量"), QStringLiteral("最高限量"), QStringLiteral("上次盘点时间"),
        QStringLiteral("最近实盘时间"), QStringLiteral("盘点人") };
    sheet.list.widths = { 1800, 1900, 1400, 1400, 600, 1000, 1000, 900, 900, 1200, 1200, 900 };
    sheet.list.centred = true;
    // The join's ? stands before those of the WHERE clause, so the warehouse id has to come first.
    QVariantList params { warehouseId };
    const QString where = goodsConditions(filter, params);
    db::Statement query = bound(database,
        QStringLiteral("SELECT g.编号, g.货物名称, g.货物类别, g.货物规格, g.计量单位, o.期初数量, o.实盘数量,"
                       " g.最低限量, g.最高限量, o.上次盘点时间, o.现在盘点时间, o.盘点人, %1"
                       " FROM 货物信息 g LEFT JOIN 期初数 o ON o.货物编号 = g.编号 AND o.仓库编号 = ?")
                .arg(countRowColumns(QStringLiteral("o.")))
            + where + QStringLiteral(" ORDER BY g.编号"),
        params);
    while (query.step()) {
        // Columns 0 to 11 are shown; 12 is o.rowid, which a stored row always has, so NULL here
        // means the left join found none.
        const bool hasRow = !query.isNull(12);
        // Without a row the two quantities stay blank; with one, a NULL shows "0". The limits come
        // from 货物信息 and show "0" for NULL either way.
        const QString rowQuantity = hasRow ? QStringLiteral("0") : QString();
        sheet.list.cells << query.columnText(0) << query.columnText(1) << query.columnText(2) << query.columnText(3)
                         << query.columnText(4) << quantityText(query, 5, rowQuantity)
                         << quantityText(query, 6, rowQuantity) << quantityText(query, 7, QStringLiteral("0"))
                         << quantityText(query, 8, QStringLiteral("0")) << query.columnText(9) << query.columnText(10)
                         << query.columnText(11);
        sheet.hasOpeningRow.push_back(hasRow);
        if (hasRow)
            sheet.loaded.insert_or_assign(query.columnText(0), countRowAt(query, 12));
    }
    return sheet;
}

// Sums are made per goods before the join, so several warehouses do not multiply the lines, and
// goods without rows are still listed. SUM skips NULL: counts 30, NULL and 12 in three warehouses
// give 42. Goods without any count show "0", not the blank of countSheetList.
StockList countTotalsList(db::Database& database, const StockFilter& filter)
{
    StockList list;
    list.headers = { QStringLiteral("货物编号"), QStringLiteral("货物名称"), QStringLiteral("货物类别"),
        QStringLiteral("货物规格"), QStringLiteral("计量单位"), QStringLiteral("期初总量"), QStringLiteral("实盘总量"),
        QStringLiteral("最低限量"), QStringLiteral("最高限量") };
    list.widths = { 1800, 2000, 1400, 1400, 900, 1000, 1000, 900, 900 };
    list.centred = true;
    QVariantList params;
    const QString where = goodsConditions(filter, params);
    db::Statement query = bound(database,
        QStringLiteral("SELECT g.编号, g.货物名称, g.货物类别, g.货物规格, g.计量单位, t.期初总量, t.实盘总量,"
                       " g.最低限量, g.最高限量 FROM 货物信息 g LEFT JOIN (SELECT 货物编号, SUM(期初数量) AS 期初总量,"
                       " SUM(实盘数量) AS 实盘总量 FROM 期初数 GROUP BY 货物编号) t ON t.货物编号 = g.编号")
            + where + QStringLiteral(" ORDER BY g.编号"),
        params);
    const QString zero = QStringLiteral("0");
    while (query.step()) {
        list.cells << query.columnText(0) << query.columnText(1) << query.columnText(2) << query.columnText(3)
                   << query.columnText(4) << quantityText(query, 5, zero) << quantityText(query, 6, zero)
                   << quantityText(query, 7, zero) << quantityText(query, 8, zero);
    }
    return list;
}

void checkCountSheet(const CountSheet& sheet)
{
    // Refused in both writes, whatever filter the sheet was built with: a confirmed count names its
    // counter.
    if (sheet.counter.isEmpty())
        refuse(QStringLiteral("请选择盘点人"));
    if (sheet.warehouseName.isEmpty())
        refuse(QStringLiteral("请选择仓库名称"));
}

// An index outside 0 to 3 counts as random: 4 as well as -1, which Qt gives for no selection.
QString countPeriod(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("按月");
    case 1:
        return QStringLiteral("按季");
    case 2:
        return QStringLiteral("按半年");
    case 3:
        return QStringLiteral("按每年");
    default:
        return QStringLiteral("随机");
    }
}

// Only supplies the wording: confirmStockCount asks nothing itself, so the question has to be put
// before calling it.
QString confirmCountQuestion()
{
    return QStringLiteral("一旦点击“确定”，则在本盘点周期内将不能修改仓库物料数据，即在本周期内！");
}

// The success text is returned only after the commit; a refusal or db::RecordChanged passes
// through to the caller.
QString saveStockCount(db::Database& database, const CountSheet& sheet, LoadedCountRows* loaded)
{
    writeCount(database, sheet, CountWrite::Save, loaded);
    return QStringLiteral("暂存实盘数据成功！");
}

QString confirmStockCount(db::Database& database, const CountSheet& sheet, LoadedCountRows* loaded)
{
    writeCount(database, sheet, CountWrite::Confirm, loaded);
    return QStringLiteral("您所选的 ") + sheet.warehouseName + QStringLiteral(" 仓库，本期已实盘完成！");
}

} // namespace warehouse
