// The stock fixture: three warehouses and four goods with stock at and around each limit.
#pragma once

// The stock fixture: three warehouses and four goods, in no, one and three warehouses, with and
// without safety stock, stock standing exactly at each limit, and a goods without specification.
//
//   goods                         limits (reorder/min/max)  safety   一号库(1)  二号库(2)  三号库(3)
//   A001 螺丝刀 工具 10mm 把       5 / 3 / 20                 on       3          20         5
//   A002 扳手   工具 NULL 个       4 / 2 / 10                 off      2
//   B001 胶带   耗材 50%宽 卷      1 / 1 / 100                on
//   B002 O'Brien胶 耗材 5_m 支     2 / 1 / 8                  on       9

#include "platform/Decimal.h"
#include "platform/db/Database.h"
#include "warehouse/WarehouseTestData.h"

namespace stocktest {

inline qint64 units(const char* number) { return platform::Decimal::fromText(QString::fromUtf8(number)).units(); }

inline void addGoods(db::Database& database, const QString& code, const QString& name, const QString& category,
    const QVariant& specification, const QString& unit, const char* reorder, const char* minimum, const char* maximum,
    bool safety, const QString& remark = {})
{
    db::exec(database,
        QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称, 货物类别, 货物规格, 计量单位, 补货点, 最低限量, 最高限量,"
                       " 设置安全库存, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { code, name, category, specification, unit, units(reorder), units(minimum), units(maximum), safety ? 1 : 0,
            remark });
}

inline void addStock(db::Database& database, const QString& goods, qint64 warehouseId, const char* quantity)
{
    db::exec(database, QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, ?, ?)"),
        { goods, units(quantity), warehouseId });
}

inline void addWarehouse(db::Database& database, qint64 id, const QString& name)
{
    db::exec(database, QStringLiteral("INSERT INTO 仓库 (编号, 仓库名称) VALUES (?, ?)"), { id, name });
}

inline void fillStock(db::Database& database)
{
    addWarehouse(database, 1, QStringLiteral("一号库"));
    addWarehouse(database, 2, QStringLiteral("二号库"));
    addWarehouse(database, 3, QStringLiteral("三号库"));
    addGoods(database, QStringLiteral("A001"), QStringLiteral("螺丝刀"), QStringLiteral("工具"), QStringLiteral("10mm"),
        QStringLiteral("把"), "5", "3", "20", true, QStringLiteral("常用"));
    addGoods(database, QStringLiteral("A002"), QStringLiteral("扳手"), QStringLiteral("工具"), QVariant(),
        QStringLiteral("个"), "4", "2", "10", false);
    addGoods(database, QStringLiteral("B001"), QStringLiteral("胶带"), QStringLiteral("耗材"), QStringLiteral("50%宽"),
        QStringLiteral("卷"), "1", "1", "100", true);
    addGoods(database, QStringLiteral("B002"), QStringLiteral("O'Brien胶"), QStringLiteral("耗材"),
        QStringLiteral("5_m"), QStringLiteral("支"), "2", "1", "8", true);
    addStock(database, QStringLiteral("A001"), 1, "3");
    addStock(database, QStringLiteral("A001"), 2, "20");
    addStock(database, QStringLiteral("A001"), 3, "5");
    addStock(database, QStringLiteral("A002"), 1, "2");
    addStock(database, QStringLiteral("B002"), 1, "9");
}

} // namespace stocktest
