// The Excel export of 100,000 orders as a user meets it: a fresh process (export_once) opens the
// order file, lists the orders into the query window's grid and exports them into the working copy
// of the template. Beside it, in the same run and paired with it one to one, the yardstick:
// libxlsxwriter (C, constant-memory mode) writing the same rows from the same file in a process
// of its own (xlsxwriter_export). Each pair runs in turns (ours first, then the yardstick's first),
// so that a change in the machine's load falls on both.
//
// Reported: the whole process's time (the benchmark's time), the median of the pairs' ratios
// (AB: ours over the yardstick's, under 1 is faster), the list's and the export's share of ours,
// both peaks and both file sizes.

#include "BenchChild.h"
#include "BenchOrders.h"
#include "orders/OrderQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// The orders' file, with everything the shared connection wrote moved out of its log, so that a
// second process reads the file as it is.
QString orderFile()
{
    db::Database& database = benchdata::ensureOrders();
    database.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return database.path();
}

void BM_ExportOrdersWholeProcess(benchmark::State& state)
{
    const QString file = orderFile();
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("ours"));
    QDir().mkpath(ours);
#ifdef QV_XLSXWRITER_EXPORT
    const QString anchorFile = folder.filePath(QStringLiteral("xlsxwriter.xlsx"));
    const QString select
        = orders::buildOrderQuerySql({ orders::QueryPeriod::All, {}, {}, orders::allStatusesEntry() }, {}).sql;
#endif
    std::vector<double> ratios, anchorSeconds, listSeconds, exportSeconds;
    double peak = 0, anchorPeak = 0;
    bool anchorFirst = false;
    for (auto _ : state) {
        benchchild::ChildRun run, anchor;
        const auto runOurs = [&] {
            run = benchchild::runChild({ QStringLiteral(QV_EXPORT_ONCE), file, ours }, folder.path());
        };
#ifdef QV_XLSXWRITER_EXPORT
        const auto runAnchor = [&] {
            anchor = benchchild::runChild(
                { QStringLiteral(QV_XLSXWRITER_EXPORT), file, anchorFile, select }, folder.path());
        };
        if (anchorFirst)
            runAnchor();
        runOurs();
        if (!anchorFirst)
            runAnchor();
        anchorFirst = !anchorFirst;
#else
        runOurs();
#endif
        const QList<QByteArray> figures = run.output.trimmed().split(' ');
        if (!run.ok || figures.size() != 3 || figures.at(2).toInt() != benchdata::OrderCount) {
            state.SkipWithError("export_once failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        listSeconds.push_back(figures.at(0).toDouble());
        exportSeconds.push_back(figures.at(1).toDouble());
        peak = std::max(peak, run.peakMiB);
#ifdef QV_XLSXWRITER_EXPORT
        if (!anchor.ok || anchor.output.trimmed().toInt() != benchdata::OrderCount) {
            state.SkipWithError("xlsxwriter_export failed");
            return;
        }
        ratios.push_back(run.seconds / anchor.seconds);
        anchorSeconds.push_back(anchor.seconds);
        anchorPeak = std::max(anchorPeak, anchor.peakMiB);
#endif
    }
    state.counters["list_ms"] = benchchild::median(listSeconds) * 1000;
    state.counters["export_ms"] = benchchild::median(exportSeconds) * 1000;
    state.counters["peak_MiB"] = peak;
    state.counters["file_KiB"] = double(QFileInfo(ours + QStringLiteral("/temp.xlsx")).size()) / 1024.0;
#ifdef QV_XLSXWRITER_EXPORT
    state.counters["AB"] = benchchild::median(ratios);
    state.counters["anchor_ms"] = benchchild::median(anchorSeconds) * 1000;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["anchor_file_KiB"] = double(QFileInfo(anchorFile).size()) / 1024.0;
#endif
}
BENCHMARK(BM_ExportOrdersWholeProcess)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

} // namespace
