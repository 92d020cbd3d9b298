// The goods page with 100,000 goods: listing them into the editable grid (the statement, the
// rows and the grid's model and view) and re-sorting them by a header click on 货物规格; each also
// as the first list in a fresh process (goods_page_once), with its cold heap and peak memory.

#include "BenchChild.h"
#include "platform/db/AppDatabase.h"
#include "warehouse/WarehouseSchema.h"
#include "warehouse/masterdata/Goods.h"
#include "warehouse/masterdata/MasterTable.h"
#include "warehouse/pages/EditableGrid.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int ListedGoods = 100000;

struct GoodsData {
    QTemporaryDir folder;
    std::unique_ptr<db::Database> database;

    GoodsData()
    {
        database = std::make_unique<db::Database>(folder.path() + QStringLiteral("/goods.db"), db::databaseKey());
        warehouse::createWarehouseTables(*database);
        db::Transaction transaction(*database);
        db::Statement insert = database->prepare(QStringLiteral(
            "INSERT INTO 货物信息 (编号, 货物名称, 货物类别, 货物规格, 计量单位, 补货点, 最低限量, 最高限量, 备注,"
            " 设置安全库存) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < ListedGoods; ++i) {
            insert.bind(1, QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
            insert.bind(2, QStringLiteral("货物%1").arg(i));
            insert.bind(3, QStringLiteral("类别%1").arg(i % 50));
            insert.bind(4, QStringLiteral("M%1").arg((i * 7919) % 1000));
            insert.bind(5, QStringLiteral("个"));
            insert.bind(6, int64_t(100000));
            insert.bind(7, int64_t(50000));
            insert.bind(8, int64_t(10000000));
            insert.bind(9, QStringLiteral("备注%1").arg(i));
            insert.bind(10, i % 2);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }
};

GoodsData& goodsData()
{
    static GoodsData instance;
    return instance;
}

void BM_GoodsPageList(benchmark::State& state)
{
    GoodsData& data = goodsData();
    warehouse::EditableGrid grid(warehouse::goodsTable());
    grid.resize(1000, 400);
    for (auto _ : state) {
        grid.setRows(warehouse::listGoods(*data.database));
        benchmark::DoNotOptimize(grid.rows()->rowCount());
    }
    state.counters["goods"] = ListedGoods;
}
BENCHMARK(BM_GoodsPageList)->Unit(benchmark::kMillisecond);

// A header click on 货物规格, ascending and descending in turn: as the page sorts (the rows it holds
// reordered in memory), or as it did before and still does where they cannot be (an edited row, a
// column the engine orders by an index): listed again, ordered.
void goodsHeaderSort(benchmark::State& state, bool inMemory)
{
    GoodsData& data = goodsData();
    warehouse::EditableGrid grid(warehouse::goodsTable());
    grid.resize(1000, 400);
    warehouse::HeaderSortAscending flags;
    grid.setRows(warehouse::listGoods(*data.database));
    for (auto _ : state) {
        const warehouse::MasterOrder order { 3, flags.flip(3) };
        grid.sortRows(
            [&](warehouse::MasterRows& rows) {
                return inMemory && warehouse::sortListedRows(*data.database, warehouse::goodsTable(), rows, order);
            },
            [&] { return warehouse::listGoods(*data.database, order); });
        benchmark::DoNotOptimize(grid.rows()->rowCount());
    }
    state.counters["goods"] = ListedGoods;
}

void BM_GoodsPageHeaderSort(benchmark::State& state) { goodsHeaderSort(state, true); }
BENCHMARK(BM_GoodsPageHeaderSort)->Unit(benchmark::kMillisecond);

void BM_GoodsPageHeaderSortListedAgain(benchmark::State& state) { goodsHeaderSort(state, false); }
BENCHMARK(BM_GoodsPageHeaderSortListedAgain)->Unit(benchmark::kMillisecond);

// The list (figure 0) or the header sort after it (figure 1) as a user meets them first in a
// session: goods_page_once in a process of its own. Only the step is timed; the peak is the whole
// small process's.
void goodsPageFreshProcess(benchmark::State& state, int figure)
{
    GoodsData& data = goodsData();
    const QString path = data.folder.path() + QStringLiteral("/goods.db");
    double peak = 0;
    for (auto _ : state) {
        const benchchild::ChildRun run
            = benchchild::runChild({ QStringLiteral(QV_GOODS_PAGE_ONCE), path }, data.folder.path());
        const QList<QByteArray> figures = run.output.trimmed().split(' ');
        if (!run.ok || figures.size() != 3 || figures.at(2).toInt() != ListedGoods) {
            state.SkipWithError("goods_page_once failed");
            return;
        }
        state.SetIterationTime(figures.at(figure).toDouble());
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["goods"] = ListedGoods;
}

void BM_GoodsPageListFreshProcess(benchmark::State& state) { goodsPageFreshProcess(state, 0); }
BENCHMARK(BM_GoodsPageListFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_GoodsPageHeaderSortFreshProcess(benchmark::State& state) { goodsPageFreshProcess(state, 1); }
BENCHMARK(BM_GoodsPageHeaderSortFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace
