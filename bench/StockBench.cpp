// The stock page with 10,000 goods in 5 warehouses (a stock row for every goods in every
// warehouse): one warehouse's list and the totals list, each from its statement into the grid,
// and the export of a 50,000-row grid to a GBK comma-separated file.

#include "platform/db/AppDatabase.h"
#include "platform/ui/Dialogs.h"
#include "report/FlexGrid.h"
#include "warehouse/WarehouseSchema.h"
#include "warehouse/stock/GridReport.h"
#include "warehouse/stock/StockQueries.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Goods = 10000;
constexpr int Warehouses = 5;
constexpr int ExportedRows = 50000;

struct StockData {
    QTemporaryDir folder;
    std::unique_ptr<db::Database> database;

    StockData()
    {
        database = std::make_unique<db::Database>(folder.path() + QStringLiteral("/stock.db"), db::databaseKey());
        warehouse::createWarehouseTables(*database);
        db::Transaction transaction(*database);
        for (int w = 1; w <= Warehouses; ++w)
            db::exec(*database, QStringLiteral("INSERT INTO 仓库 (编号, 仓库名称) VALUES (?, ?)"),
                { w, QStringLiteral("%1号库").arg(w) });
        db::Statement goods
            = database->prepare(QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称, 货物类别, 货物规格, 计量单位, "
                                               "补货点, 最低限量, 最高限量, 设置安全库存)"
                                               " VALUES (?, ?, ?, ?, ?, 100000, 50000, 10000000, 1)"));
        db::Statement stock
            = database->prepare(QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, ?, ?)"));
        for (int i = 0; i < Goods; ++i) {
            const QString code = QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'));
            goods.bind(1, code).bind(2, QStringLiteral("货物%1").arg(i)).bind(3, QStringLiteral("类别%1").arg(i % 50));
            goods.bind(4, QStringLiteral("M%1").arg(i % 1000)).bind(5, QStringLiteral("个"));
            goods.exec();
            goods.reset();
            for (int w = 1; w <= Warehouses; ++w) {
                stock.bind(1, code).bind(2, int64_t((i * 7 + w) % 1000) * 10000).bind(3, w);
                stock.exec();
                stock.reset();
            }
        }
        transaction.commit();
    }
};

StockData& stockData()
{
    static StockData instance;
    return instance;
}

void fillGrid(report::FlexGrid& grid, warehouse::StockList list)
{
    grid.setRedraw(false);
    grid.setFixedCols(0);
    grid.setCols(int(list.headers.size()));
    grid.setRows(1);
    grid.setRowTexts(0, list.headers);
    grid.replaceRows(1, std::move(list.cells));
    grid.setRedraw(true);
}

void BM_StockListOneWarehouse(benchmark::State& state)
{
    StockData& data = stockData();
    report::FlexGrid grid;
    grid.resize(1000, 400);
    for (auto _ : state) {
        fillGrid(grid, warehouse::singleWarehouseStock(*data.database, 3, {}));
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["rows"] = grid.rows() - 1;
}
BENCHMARK(BM_StockListOneWarehouse)->Unit(benchmark::kMillisecond);

void BM_StockTotals(benchmark::State& state)
{
    StockData& data = stockData();
    report::FlexGrid grid;
    grid.resize(1000, 400);
    for (auto _ : state) {
        fillGrid(grid, warehouse::stockTotals(*data.database));
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["rows"] = grid.rows() - 1;
}
BENCHMARK(BM_StockTotals)->Unit(benchmark::kMillisecond);

void BM_StockExport(benchmark::State& state)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    ui::DialogScript dialogs; // the overwrite question is answered OK, the report swallowed
    report::FlexGrid grid;
    grid.setFixedCols(0);
    grid.setCols(9);
    QStringList cells;
    for (int r = 0; r < ExportedRows; ++r)
        cells << QStringLiteral("G%1").arg(r, 6, 10, QLatin1Char('0')) << QStringLiteral("货物%1").arg(r)
              << QStringLiteral("类别%1").arg(r % 50) << QStringLiteral("M%1").arg(r % 1000) << QStringLiteral("个")
              << QString::number(r % 1000) << QStringLiteral("5") << QStringLiteral("1000") << QStringLiteral("3号库");
    grid.setRows(1);
    grid.replaceRows(1, cells);
    const warehouse::GridReportTitles titles { QString(), QStringLiteral("3号库"), 4 };
    for (auto _ : state)
        benchmark::DoNotOptimize(warehouse::ExportGridCsv(&grid, titles, nullptr));
    qputenv("QUORVELLA_HOME", savedHome);
    state.counters["rows"] = ExportedRows;
}
BENCHMARK(BM_StockExport)->Unit(benchmark::kMillisecond);

} // namespace
