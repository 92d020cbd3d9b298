#pragma once

// Warehouse files for the stock benchmarks: a fresh file of a benchmark's own with the warehouse
// tables, its warehouses and goods, and the file with 10,000 goods in 5 warehouses that the stock
// page and the count sheet both list.

#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "warehouse/WarehouseSchema.h"

#include <QTemporaryDir>
#include <memory>

namespace benchwarehouse {

// A warehouse file in a folder of its own, with its own connection, so it shares no state with the
// other benchmarks of the program.
struct WarehouseFile {
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<db::Database> database;

    explicit WarehouseFile(const QString& name)
        : path(folder.path() + QLatin1Char('/') + name)
    {
        database = std::make_unique<db::Database>(path, db::databaseKey());
        warehouse::createWarehouseTables(*database);
    }
};

inline QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }

// Warehouses 1 to `count`, named "1号库" onwards.
inline void addWarehouses(db::Database& database, int count)
{
    db::Statement insert = database.prepare(QStringLiteral("INSERT INTO 仓库 (编号, 仓库名称) VALUES (?, ?)"));
    for (int w = 1; w <= count; ++w) {
        insert.bind(1, int64_t(w)).bind(2, QStringLiteral("%1号库").arg(w));
        insert.exec();
        insert.reset();
    }
}

// Goods goodsCode(0) to goodsCode(count - 1) in 50 categories and 1,000 specifications, with safety
// stock.
inline void addGoods(db::Database& database, int count)
{
    db::Statement insert
        = database.prepare(QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称, 货物类别, 货物规格, 计量单位, "
                                          "补货点, 最低限量, 最高限量, 设置安全库存)"
                                          " VALUES (?, ?, ?, ?, ?, 100000, 50000, 10000000, 1)"));
    for (int i = 0; i < count; ++i) {
        insert.bind(1, goodsCode(i)).bind(2, QStringLiteral("货物%1").arg(i));
        insert.bind(3, QStringLiteral("类别%1").arg(i % 50)).bind(4, QStringLiteral("M%1").arg(i % 1000));
        insert.bind(5, QStringLiteral("个"));
        insert.exec();
        insert.reset();
    }
}

constexpr int StockGoods = 10000;
constexpr int StockWarehouses = 5;
// The warehouse whose goods have stock-taking rows.
constexpr qint64 CountedWarehouse = 3;

// 10,000 goods with a stock row in each of 5 warehouses. In warehouse 3 two goods in three have a
// 期初数 row: a third of those counted, a third saved without a count (Null quantities), the rest
// closed by an earlier balance.
struct StockFile : WarehouseFile {
    StockFile()
        : WarehouseFile(QStringLiteral("stock.db"))
    {
        db::Transaction transaction(*database);
        addWarehouses(*database, StockWarehouses);
        addGoods(*database, StockGoods);
        db::Statement stock
            = database->prepare(QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, ?, ?)"));
        db::Statement opening = database->prepare(
            QStringLiteral("INSERT INTO 期初数 (货物编号, 仓库编号, 期初数量, 实盘数量, 上次盘点时间, 现在盘点时间,"
                           " 盘点人) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < StockGoods; ++i) {
            for (int w = 1; w <= StockWarehouses; ++w) {
                stock.bind(1, goodsCode(i)).bind(2, int64_t((i * 7 + w) % 1000) * 10000).bind(3, w);
                stock.exec();
                stock.reset();
            }
            if (i % 3 == 2)
                continue;
            opening.bind(1, goodsCode(i)).bind(2, int64_t(CountedWarehouse));
            if (i % 9 < 3) {
                opening.bind(3, int64_t(i % 100) * 10000).bind(4, int64_t(i % 90) * 10000);
                opening.bind(5, QStringLiteral("2026-03-31")).bind(6, QStringLiteral("2026-06-30"));
                opening.bind(7, QStringLiteral("张三"));
            } else if (i % 9 < 6) {
                opening.bindNull(3).bindNull(4).bind(5, QString()).bind(6, QString()).bind(7, QString());
            } else {
                opening.bind(3, int64_t(i % 100) * 10000).bind(4, int64_t(0));
                opening.bind(5, QStringLiteral("2026-03-31")).bind(6, QString()).bind(7, QString());
            }
            opening.exec();
            opening.reset();
        }
        transaction.commit();
    }
};

inline StockFile& stockFile()
{
    static StockFile instance;
    return instance;
}

} // namespace benchwarehouse
