// The selection dialog opening on 100,000 orders with the receiver picker's statement: reading
// the list on the dialog's own connection, sizing the columns, showing the window and its first
// paint; and a header click sorting those rows. The write-off's goods picker (the stock view) opens
// it over 100,000 and 1,000,000 stock rows. Each opening is also measured as the first list in a
// fresh process (pick_once), with its cold heap and peak memory.

#include "BenchChild.h"
#include "BenchOrders.h"
#include "BenchWarehouse.h"
#include "platform/select/PickListModel.h"
#include "platform/select/SelectionDialog.h"
#include "warehouse/documents/DocumentLists.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <vector>

namespace {

const QString ReceiverStatement = QStringLiteral("SELECT  收货人姓名,联系手机,收货地址 FROM Basic_Khgl");

void BM_SelectionDialogOpen(benchmark::State& state)
{
    benchdata::ensureOrders();
    for (auto _ : state) {
        selection::SelectionDialog dialog;
        dialog.setStatement(benchdata::session().connectionString(), ReceiverStatement);
        dialog.title = QStringLiteral("请选择收货人");
        dialog.load();
        dialog.show();
        QApplication::processEvents();
        if (dialog.listModel()->rowCount() != benchdata::OrderCount)
            state.SkipWithError("the list does not hold every order");
    }
    state.SetItemsProcessed(state.iterations() * benchdata::OrderCount);
}
BENCHMARK(BM_SelectionDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The dialog's opening in a process of its own (pick_once, after a warm-up dialog) on `file`;
// only the opening is timed.
void openInFreshProcess(benchmark::State& state, const QString& file, const QString& statement, int rows)
{
    const QString folder = QFileInfo(file).path();
    double peak = 0;
    for (auto _ : state) {
        const benchchild::ChildRun run
            = benchchild::runChild({ QStringLiteral(QV_PICK_ONCE), file, statement, QStringLiteral("warm") }, folder);
        const QList<QByteArray> figures = run.output.trimmed().split(' ');
        if (!run.ok || figures.size() != 2 || figures.at(1).toInt() != rows) {
            state.SkipWithError("pick_once failed");
            return;
        }
        state.SetIterationTime(figures.at(0).toDouble());
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_SelectionDialogOpenFreshProcess(benchmark::State& state)
{
    benchdata::ensureOrders();
    openInFreshProcess(state, benchdata::session().connectionString(), ReceiverStatement, benchdata::OrderCount);
}
BENCHMARK(BM_SelectionDialogOpenFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The first 数据选择 of a session as a user meets it: the dialog is the first window of a fresh
// process (pick_once first), so making it, its connection (key derivation included), the list,
// the table view's and the fonts' first use and the first paint are all in the time shown. Beside
// it in the same run, the engine's yardstick: the sqlcipher shell running the same SELECT on the
// same file with the program's key, page size and cache, timed as a whole process (key derivation
// included). Counters, medians over paired runs: `shell_ms`, and `AB` the dialog's time over the
// shell's.
void BM_SelectionDialogFirstOfSession(benchmark::State& state)
{
    benchdata::ensureOrders();
    const QString file = benchdata::session().connectionString();
    const QString folder = QFileInfo(file).path();
    std::vector<double> shells;
    std::vector<double> ratios;
    double peak = 0;
    for (auto _ : state) {
        const char* error = nullptr;
        const auto pair = benchchild::runBesideShell(
            { QStringLiteral(QV_PICK_ONCE), file, ReceiverStatement, QStringLiteral("first") }, benchdata::OrderCount,
            file, db::databaseKey(), db::PageSize, db::CacheSizeKiB, ReceiverStatement, folder, error);
        if (!pair) {
            state.SkipWithError(error);
            return;
        }
        state.SetIterationTime(pair->ownSeconds);
        shells.push_back(pair->shell.seconds * 1e3);
        ratios.push_back(pair->ownSeconds / pair->shell.seconds);
        peak = std::max(peak, pair->program.peakMiB);
    }
    state.counters["shell_ms"] = benchchild::median(shells);
    state.counters["AB"] = benchchild::median(ratios);
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(state.iterations() * benchdata::OrderCount);
}
BENCHMARK(BM_SelectionDialogFirstOfSession)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_SelectionDialogSort(benchmark::State& state)
{
    benchdata::ensureOrders();
    selection::SelectionDialog dialog;
    dialog.setStatement(benchdata::session().connectionString(), ReceiverStatement);
    dialog.load();
    dialog.show();
    QApplication::processEvents();
    int column = 0;
    for (auto _ : state) {
        // Alternating columns, so every click reorders the rows.
        dialog.DataGrid1_HeadClick(column);
        column = 2 - column;
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * benchdata::OrderCount);
}
BENCHMARK(BM_SelectionDialogSort)->Unit(benchmark::kMillisecond)->Iterations(5);

// A warehouse file whose stock view has `rows` rows: rows / 5 goods, each stocked in 5 warehouses.
struct StockViewFile : benchwarehouse::WarehouseFile {
    explicit StockViewFile(int rows)
        : WarehouseFile(QStringLiteral("stock-view.db"))
    {
        constexpr int Warehouses = 5;
        db::Transaction transaction(*database);
        benchwarehouse::addWarehouses(*database, Warehouses);
        benchwarehouse::addGoods(*database, rows / Warehouses);
        db::Statement stock
            = database->prepare(QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, ?, ?)"));
        for (int i = 0; i < rows / Warehouses; ++i) {
            const QString code = benchwarehouse::goodsCode(i);
            for (int w = 1; w <= Warehouses; ++w) {
                stock.bind(1, code).bind(2, int64_t((i * 7 + w) % 1000) * 10000).bind(3, w);
                stock.exec();
                stock.reset();
            }
        }
        transaction.commit();
    }
    QString path() const { return folder.path() + QStringLiteral("/stock-view.db"); }
};

StockViewFile& stockViewFile(int rows)
{
    static std::map<int, std::unique_ptr<StockViewFile>> files;
    std::unique_ptr<StockViewFile>& file = files[rows];
    if (!file)
        file = std::make_unique<StockViewFile>(rows);
    return *file;
}

void BM_SelectionDialogOpenStockView(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const StockViewFile& file = stockViewFile(rows);
    for (auto _ : state) {
        selection::SelectionDialog dialog;
        dialog.setStatement(file.path(), warehouse::lists::StockView);
        dialog.title = QStringLiteral("请选择报损货物");
        dialog.load();
        dialog.show();
        QApplication::processEvents();
        if (dialog.listModel()->rowCount() != rows)
            state.SkipWithError("the list does not hold every stock row");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SelectionDialogOpenStockView)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectionDialogOpenStockViewFreshProcess(benchmark::State& state)
{
    const int rows = int(state.range(0));
    openInFreshProcess(state, stockViewFile(rows).path(), warehouse::lists::StockView, rows);
}
BENCHMARK(BM_SelectionDialogOpenStockViewFreshProcess)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace
