// Querying and listing 100,000 orders: the query alone, and the order query window's whole
// 条件查询 click (query, totals, filling the grid, one redraw); exporting them to the workbook
// template, with openpyxl writing the same rows as an anchor.

#include "BenchChild.h"
#include "BenchOrders.h"
#include "BenchSession.h"
#include "orders/Frm_ChaXdata.h"
#include "orders/OrderExport.h"
#include "orders/OrderQuery.h"
#include "platform/Nz.h"
#include "report/FlexGrid.h"
#include "tools/ResidentMemory.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <vector>

namespace {

using benchdata::ensureOrders;
using benchdata::OrderCount;

void BM_RunOrderQuery(benchmark::State& state)
{
    db::Database& database = ensureOrders();
    for (auto _ : state) {
        const orders::OrderQueryResult result
            = orders::runOrderQuery(database, { orders::QueryPeriod::All, {}, {}, orders::allStatusesEntry() }, {});
        if (result.rowCount() != size_t(OrderCount))
            state.SkipWithError("not every order was listed");
        benchmark::DoNotOptimize(result.totals.amount);
    }
}
BENCHMARK(BM_RunOrderQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

// The query's reading of 100,000 rows, two ways: argument 0 takes each cell as a QVariant and its
// text and the amount through the C locale's number reader; argument 1 takes each cell with the
// getter of its type (text) and the amount straight from its characters, as the query does.
void BM_ReadOrderCells(benchmark::State& state)
{
    db::Database& database = ensureOrders();
    const bool typed = state.range(0) == 1;
    const QString sql
        = orders::buildOrderQuerySql({ orders::QueryPeriod::All, {}, {}, orders::allStatusesEntry() }, {}).sql;
    for (auto _ : state) {
        db::Statement statement = database.prepare(sql);
        qint64 characters = 0;
        double amount = 0.0;
        while (statement.step()) {
            QString amountText;
            for (int column = 0; column < orders::OrderColumnCount; ++column) {
                QString text = typed ? statement.columnText(column) : NzStr(statement.columnValue(column));
                characters += text.size();
                if (column == orders::AmountColumn)
                    amountText = std::move(text);
            }
            if (typed) {
                const QByteArray latin = amountText.toLatin1();
                double value = 0.0;
                std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
                amount += value;
            } else {
                amount += QLocale::c().toDouble(amountText.trimmed());
            }
        }
        benchmark::DoNotOptimize(characters);
        benchmark::DoNotOptimize(amount);
    }
}
BENCHMARK(BM_ReadOrderCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OrderQueryWindowFill(benchmark::State& state)
{
    ensureOrders();
    orders::Frm_ChaXdata window(benchdata::session());
    window.show();
    window.XPRadioButton1[int(orders::QueryPeriod::All)]->click();
    for (auto _ : state) {
        window.Comd_ChaX->click();
        QApplication::processEvents();
        if (window.MSFGrid1->rows() != OrderCount + 1)
            state.SkipWithError("the grid does not hold every order");
    }
}
BENCHMARK(BM_OrderQueryWindowFill)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window's 条件查询 over all orders (10,000, 100,000 and a million, to show the time stays
// linear in the rows) as a user meets it first: a fresh process
// (order_query_once) opens the file, makes the window and clicks once. Beside it, in the same run,
// the engine's yardstick: the sqlcipher shell running the same SELECT on the same file with the
// program's key, page size and cache, writing its rows to /dev/null (checked once to list every
// row, written to a file, before the pairs). Both are timed as whole processes (key derivation and
// start included); the time shown is the window's whole process, `query_s` the click alone,
// `shell_s` the shell's process and `AB` the ratio of the two processes, taken run by run (median,
// with its range), `AB_cpu` the same for their processor time (cpu_s and shell_cpu_s beside), `load`
// the machine's load at the end and both peaks.
void BM_OrderQueryWindowFreshProcess(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureOrders(count);
    const QString file = benchdata::session().connectionString();
    const QString sql
        = orders::buildOrderQuerySql({ orders::QueryPeriod::All, {}, {}, orders::allStatusesEntry() }, {}).sql;
    QTemporaryDir folder;
    std::vector<double> windows;
    std::vector<double> queries;
    std::vector<double> shells;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    std::vector<double> processor;
    std::vector<double> shellProcessor;
    double peak = 0;
    double shellPeak = 0;
    if (!benchchild::shellListsRows(
            file, db::databaseKey(), db::PageSize, db::CacheSizeKiB, sql, folder.path(), count)) {
        state.SkipWithError("the sqlcipher shell did not list every row (apt-get install sqlcipher)");
        return;
    }
    for (auto _ : state) {
        const char* error = nullptr;
        const auto pair = benchchild::runBesideShell({ QStringLiteral(QV_ORDER_QUERY_ONCE), file }, count, file,
            db::databaseKey(), db::PageSize, db::CacheSizeKiB, sql, folder.path(), error, QStringLiteral("/dev/null"));
        if (!pair) {
            state.SkipWithError(error);
            return;
        }
        state.SetIterationTime(pair->program.seconds);
        windows.push_back(pair->program.seconds);
        queries.push_back(pair->ownSeconds);
        shells.push_back(pair->shell.seconds);
        ratios.push_back(pair->program.seconds / pair->shell.seconds);
        cpuRatios.push_back(pair->program.processorSeconds / pair->shell.processorSeconds);
        processor.push_back(pair->program.processorSeconds);
        shellProcessor.push_back(pair->shell.processorSeconds);
        peak = std::max(peak, pair->program.peakMiB);
        shellPeak = std::max(shellPeak, pair->shell.peakMiB);
    }
    state.counters["process_s"] = benchchild::median(windows);
    state.counters["query_s"] = benchchild::median(queries);
    state.counters["shell_s"] = benchchild::median(shells);
    state.counters["cpu_s"] = benchchild::median(processor);
    state.counters["shell_cpu_s"] = benchchild::median(shellProcessor);
    benchchild::reportSpread(state, "AB", ratios);
    benchchild::reportSpread(state, "AB_cpu", cpuRatios);
    state.counters["load"] = benchchild::loadAverage();
    state.counters["peak_MiB"] = peak;
    state.counters["shell_peak_MiB"] = shellPeak;
}
BENCHMARK(BM_OrderQueryWindowFreshProcess)
    ->Arg(10000)
    ->Arg(OrderCount)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The query's step (the 条件查询 click, as order_query_once times it) growing from 100,000 orders
// to a million: a fresh process on each file, one after the other in each of five pairs
// (reportGrowth's counters).
void BM_OrderQueryGrowth(benchmark::State& state)
{
    constexpr int LargeQuery = 1000000;
    ensureOrders(OrderCount);
    const QString small = benchdata::session().connectionString();
    ensureOrders(LargeQuery);
    const QString large = benchdata::session().connectionString();
    QTemporaryDir folder;
    benchchild::reportGrowth(state, { QStringLiteral(QV_ORDER_QUERY_ONCE), small }, OrderCount,
        { QStringLiteral(QV_ORDER_QUERY_ONCE), large }, LargeQuery, folder.path());
}
BENCHMARK(BM_OrderQueryGrowth)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

using benchmemory::residentMiB;

// Starts the peak ("VmHWM") afresh from what is resident now, so the peak that follows is the
// export's own.
void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// The Excel export of all 100,000 listed orders into the working copy of the template. Reported
// beside the time: what was resident before the export (the window and its grid of 100,000 rows)
// and the peak while it ran.
void BM_ExportOrders(benchmark::State& state)
{
    ensureOrders();
    orders::Frm_ChaXdata window(benchdata::session());
    window.XPRadioButton1[int(orders::QueryPeriod::All)]->click();
    window.Comd_ChaX->click();
    const double before = residentMiB("VmRSS");
    resetPeakResident();
    for (auto _ : state)
        benchmark::DoNotOptimize(orders::exportOrderGrid(window.MSFGrid1->grid()));
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_peak_MiB"] = residentMiB("VmHWM");
    state.counters["file_KiB"] = double(QFileInfo(orders::exportWorkingCopyPath()).size()) / 1024.0;
}
BENCHMARK(BM_ExportOrders)->Unit(benchmark::kMillisecond)->Iterations(1);

// The anchor: openpyxl (Debian's python3-openpyxl, streaming mode) writing the same 100,000 rows,
// timed by the script itself without Python's start. Skipped when Debian's Python or openpyxl is
// missing.
void BM_ExportOrdersOpenpyxlAnchor(benchmark::State& state)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString script = QStringLiteral(QV_SOURCE_DIR "/bench/openpyxl_export.py");
    QTemporaryDir folder;
    for (auto _ : state) {
        QProcess run;
        run.start(python, { script, folder.filePath(QStringLiteral("openpyxl.xlsx")), QString::number(OrderCount) });
        if (!run.waitForFinished(600000) || run.exitCode() != 0) {
            state.SkipWithError("openpyxl is not available");
            return;
        }
        // "seconds=9.553 peak_kb=32420"
        const QList<QByteArray> fields = run.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 2) {
            state.SkipWithError("unexpected output of the openpyxl script");
            return;
        }
        state.SetIterationTime(fields[0].mid(8).toDouble());
        state.counters["rss_peak_MiB"] = fields[1].mid(8).toDouble() / 1024.0;
        state.counters["file_KiB"]
            = double(QFileInfo(folder.filePath(QStringLiteral("openpyxl.xlsx"))).size()) / 1024.0;
    }
}
BENCHMARK(BM_ExportOrdersOpenpyxlAnchor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
