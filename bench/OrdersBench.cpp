// The orders window's heavy paths: "读取全部数据" over a 10,000-row workbook (.xlsx and .csv, rows
// per second, including opening the workbook), and listing 100,000 orders into the record list
// (the statement, the rows, the model and its view), again, on a connection's first use, in files
// of the current and of the first release's page size, and in a fresh process beside the sqlcipher
// shell running the same statement.

#include "BenchChild.h"
#include "orders/OrderImport.h"
#include "orders/OrderRepository.h"
#include "orders/OrderSchema.h"
#include "orders/OrdersSampleFiles.h"
#include "platform/db/AppDatabase.h"
#include "platform/ui/RecordList.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int ImportRows = 10000;
constexpr int ListedOrders = 100000;

// A data folder of this benchmark's own, with its own connection, so it shares no state with the
// other benchmarks of the program.
struct BenchData {
    QTemporaryDir folder;
    std::unique_ptr<db::Database> database;
    QString xlsx;
    QString csv;

    BenchData()
    {
        database = std::make_unique<db::Database>(folder.path() + QStringLiteral("/orders.db"), db::databaseKey());
        orders::createOrderTables(*database);
        const auto rows = orderstest::sampleSheet(ImportRows);
        xlsx = folder.path() + QStringLiteral("/orders.xlsx");
        csv = folder.path() + QStringLiteral("/sheet1.csv");
        orderstest::writeXlsx(xlsx, QStringLiteral("sheet1"), rows);
        orderstest::writeCsv(csv, rows);
    }
};

BenchData& data()
{
    static BenchData instance;
    return instance;
}

void importAll(benchmark::State& state, const QString& file)
{
    BenchData& bench = data();
    orders::OrderRepository repository(*bench.database);
    for (auto _ : state) {
        state.PauseTiming();
        repository.removeAll();
        state.ResumeTiming();
        orders::OrderImport import;
        import.columns().open(file);
        const imports::ImportSettings settings = import.columns().settings(
            QStringLiteral("2"), QStringLiteral("sheet1"), orders::defaultOrderColumnLetters());
        QStringList values;
        const imports::AllRowsResult result = import.importAllRows(*bench.database, settings, values);
        if (result.storedRows != ImportRows)
            state.SkipWithError("not every row was stored");
    }
    state.SetItemsProcessed(state.iterations() * ImportRows);
}

void BM_ImportAllRowsXlsx(benchmark::State& state) { importAll(state, data().xlsx); }
void BM_ImportAllRowsCsv(benchmark::State& state) { importAll(state, data().csv); }

void fillOrders(db::Database& database, int count = ListedOrders)
{
    orders::OrderRepository repository(database);
    if (repository.count() == count)
        return;
    repository.removeAll();
    db::Transaction transaction(database);
    for (int i = 0; i < count; ++i) {
        const QStringList row = orderstest::sampleRow(i);
        repository.insert(orders::checkOrder({ row[12], row[15], row[16], row[13], row[1], row[2], row[3], row[6],
            row[19], row[17], row[10], QString() }));
    }
    transaction.commit();
}

void BM_ListOrders(benchmark::State& state)
{
    BenchData& bench = data();
    fillOrders(*bench.database);
    orders::OrderRepository repository(*bench.database);
    ui::RecordListView view;
    view.resize(1000, 430);
    for (auto _ : state) {
        view.records()->setRows(repository.listRows());
        benchmark::DoNotOptimize(view.records()->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * ListedOrders);
}

// The list as the window shows it first: a connection that has read nothing yet, so every page
// is read and decrypted, into a list that held nothing. The argument is the file's page size;
// opening the file and making and closing the window are not timed.
void BM_ListOrdersFirstUse(benchmark::State& state)
{
    const int pageSize = int(state.range(0));
    const QString path = data().folder.path() + QStringLiteral("/orders-%1.db").arg(pageSize);
    {
        db::Database database(path, db::databaseKey(), db::Database::Mode::ReadWrite, pageSize);
        orders::createOrderTables(database);
        fillOrders(database);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<db::Database>(path, db::databaseKey());
        orders::OrderRepository repository(*database);
        auto view = std::make_unique<ui::RecordListView>();
        view->resize(1000, 430);
        state.ResumeTiming();
        view->records()->setRows(repository.listRows());
        benchmark::DoNotOptimize(view->records()->rowCount());
        state.PauseTiming();
        view.reset();
        database.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ListedOrders);
}

// The list as a user meets it first in a session, of 100,000 orders and of a million (the time stays
// linear in the rows): a fresh process (list_once) with a cold heap and a
// connection that has read nothing, on a file of the current page size, each run paired with the
// engine's own yardstick: the sqlcipher shell, a fresh process too, running the list's statement
// over the same file with the program's key, page size and page cache. Both are timed as whole
// processes (key derivation, start and end included); the time shown is the program's. Counters,
// medians over the runs: whole_ms and list_ms (the list alone, as list_once times it) of the
// program, shell_ms of the shell, AB the program's whole process over the shell's (paired runs, with
// its range), AB_cpu the same for their processor time, the machine's load at the end and the peaks
// of both.
void BM_ListOrdersFreshProcess(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = data().folder.path() + QStringLiteral("/orders-fresh-%1.db").arg(count);
    {
        db::Database database(path, db::databaseKey());
        orders::createOrderTables(database);
        fillOrders(database, count);
    }
    std::vector<double> whole;
    std::vector<double> listOnly;
    std::vector<double> shell;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    double peak = 0;
    double shellPeak = 0;
    for (auto _ : state) {
        const char* error = nullptr;
        const auto pair = benchchild::runBesideShell({ QStringLiteral(QV_LIST_ONCE), path }, count, path,
            db::databaseKey(), db::PageSize, db::CacheSizeKiB, orders::orderListSelect(), data().folder.path(), error);
        if (!pair) {
            state.SkipWithError(error);
            return;
        }
        state.SetIterationTime(pair->program.seconds);
        whole.push_back(pair->program.seconds * 1e3);
        listOnly.push_back(pair->ownSeconds * 1e3);
        shell.push_back(pair->shell.seconds * 1e3);
        ratios.push_back(pair->program.seconds / pair->shell.seconds);
        cpuRatios.push_back(pair->program.processorSeconds / pair->shell.processorSeconds);
        peak = std::max(peak, pair->program.peakMiB);
        shellPeak = std::max(shellPeak, pair->shell.peakMiB);
    }
    state.counters["whole_ms"] = benchchild::median(whole);
    state.counters["list_ms"] = benchchild::median(listOnly);
    state.counters["shell_ms"] = benchchild::median(shell);
    benchchild::reportSpread(state, "AB", ratios);
    benchchild::reportSpread(state, "AB_cpu", cpuRatios);
    state.counters["load"] = benchchild::loadAverage();
    state.counters["peak_MiB"] = peak;
    state.counters["shell_peak_MiB"] = shellPeak;
    state.SetItemsProcessed(state.iterations() * count);
}

// The first list's growth from 100,000 orders to a million: list_once on each file, one after the
// other in each of five pairs (reportGrowth's counters), the list alone as list_once times it.
void BM_ListOrdersGrowth(benchmark::State& state)
{
    constexpr int LargeList = 1000000;
    QStringList paths;
    for (const int count : { ListedOrders, LargeList }) {
        const QString path = data().folder.path() + QStringLiteral("/orders-fresh-%1.db").arg(count);
        db::Database database(path, db::databaseKey());
        orders::createOrderTables(database);
        fillOrders(database, count);
        paths << path;
    }
    benchchild::reportGrowth(state, { QStringLiteral(QV_LIST_ONCE), paths.at(0) }, ListedOrders,
        { QStringLiteral(QV_LIST_ONCE), paths.at(1) }, LargeList, data().folder.path());
}

} // namespace

BENCHMARK(BM_ImportAllRowsXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAllRowsCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOrders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOrdersFreshProcess)
    ->Arg(ListedOrders)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseManualTime();
BENCHMARK(BM_ListOrdersGrowth)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_ListOrdersFirstUse)->Arg(db::LegacyPageSize)->Arg(db::PageSize)->Unit(benchmark::kMillisecond);
