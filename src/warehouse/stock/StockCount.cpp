#include "warehouse/stock/StockCount.h"

#include "platform/Decimal.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"

namespace warehouse {

namespace {

    enum class CountWrite { Save, Confirm };

    [[noreturn]] void refuse(const QString& text)
    {
        throw platform::Refusal(text, {}, platform::MessageIcon::Information);
    }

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

    void writeCount(db::Database& database, const CountSheet& sheet, CountWrite kind)
    {
        // Refused in both writes, whatever filter the sheet was built with: a confirmed count names
        // its counter.
        if (sheet.counter.isEmpty())
            refuse(QStringLiteral("请选择盘点人"));
        if (sheet.warehouseName.isEmpty())
            refuse(QStringLiteral("请选择仓库名称"));
        db::Transaction transaction(database);
        db::Statement update = database.prepare(QStringLiteral(
            "UPDATE 期初数 SET 实盘数量 = ?, 现在盘点时间 = ?, 盘点人 = ? WHERE 货物编号 = ? AND 仓库编号 = ?"));
        db::Statement insert = database.prepare(
            QStringLiteral("INSERT INTO 期初数 (货物编号, 仓库编号, 期初数量, 实盘数量, 现在盘点时间, 盘点人)"
                           " VALUES (?, ?, ?, ?, ?, ?)"));
        const auto warehouseId = static_cast<int64_t>(sheet.warehouseId);
        for (const CountLine& line : sheet.lines) {
            const int64_t count = countOf(line.count).units();
            update.reset();
            update.bind(1, count)
                .bind(2, line.countDate)
                .bind(3, line.counter)
                .bind(4, line.goods)
                .bind(5, warehouseId);
            if (update.exec() > 0)
                continue;
            insert.reset();
            insert.bind(1, line.goods).bind(2, warehouseId);
            if (kind == CountWrite::Confirm)
                insert.bind(3, int64_t(0));
            else
                insert.bindNull(3);
            insert.bind(4, count).bind(5, line.countDate);
            insert.bind(6, kind == CountWrite::Confirm ? sheet.counter : line.counter);
            insert.exec();
        }
        if (kind == CountWrite::Confirm && sheet.wholeWarehouse && sheet.period) {
            db::Statement period = database.prepare(QStringLiteral("UPDATE 仓库 SET 提醒日期 = ? WHERE 编号 = ?"));
            period.bind(1, *sheet.period).bind(2, warehouseId);
            period.exec();
        }
        transaction.commit();
    }

} // namespace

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

QString confirmCountQuestion()
{
    return QStringLiteral("一旦点击“确定”，则在本盘点周期内将不能修改仓库物料数据，即在本周期内！");
}

QString saveStockCount(db::Database& database, const CountSheet& sheet)
{
    writeCount(database, sheet, CountWrite::Save);
    return QStringLiteral("暂存实盘数据成功！");
}

QString confirmStockCount(db::Database& database, const CountSheet& sheet)
{
    writeCount(database, sheet, CountWrite::Confirm);
    return QStringLiteral("您所选的 ") + sheet.warehouseName + QStringLiteral(" 仓库，本期已实盘完成！");
}

} // namespace warehouse
