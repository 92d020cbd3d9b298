// How long the window stops answering while an import reads a workbook: the longest gap between the
// ticks of a 1 ms timer of the window, while "打开Excel文件" reads a 100,000-row .xlsx on its worker
// under the progress dialog, beside the same read on the window's thread (the yardstick: the window
// then stops for the whole read); and while "读取全部数据" stores 100,000 rows on the window's thread,
// letting its events through between rows, beside the same run that lets none through (run_ms and
// run_without_events_ms: what the events cost). AB is the longest pause over the yardstick's.

#include "BenchChild.h"
#include "orders/OrderImport.h"
#include "orders/OrderSchema.h"
#include "orders/OrdersSampleFiles.h"
#include "platform/db/AppDatabase.h"
#include "platform/import/ColumnImportFrame.h"
#include "platform/ui/Dialogs.h"
#include "support/DialogScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int OpenedRows = 100000;
constexpr int StoredRows = 100000;

struct BenchData {
    QTemporaryDir folder;
    std::unique_ptr<db::Database> database;
    QString opened;
    QString stored;

    BenchData()
    {
        database = std::make_unique<db::Database>(folder.path() + QStringLiteral("/orders.db"), db::databaseKey());
        orders::createOrderTables(*database);
        opened = folder.path() + QStringLiteral("/opened.xlsx");
        orderstest::writeXlsx(opened, QStringLiteral("sheet1"), orderstest::sampleSheet(OpenedRows));
        stored = folder.path() + QStringLiteral("/sheet1.csv");
        orderstest::writeCsv(stored, orderstest::sampleSheet(StoredRows));
    }
};

BenchData& data()
{
    static BenchData instance;
    return instance;
}

// The longest time between two ticks of the window's 1 ms timer while it runs.
class PauseMeter {
public:
    PauseMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
        m_since.start();
    }
    // Lets the last tick in, so that a pause running to the end is counted.
    double longestMs()
    {
        QCoreApplication::processEvents();
        tick();
        return double(m_longestNs) / 1e6;
    }

private:
    void tick()
    {
        m_longestNs = std::max(m_longestNs, m_since.nsecsElapsed());
        m_since.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longestNs = 0;
};

void BM_OpenWorkbookPause(benchmark::State& state)
{
    BenchData& bench = data();
    orders::OrderImport import;
    QWidget window;
    auto* frame = new imports::ColumnImportFrame(import.columns(), QStringLiteral("sheet1"), true, &window);
    testsupport::DialogScript dialogs;
    std::vector<double> worker;
    std::vector<double> onThread;
    for (auto _ : state) {
        {
            PauseMeter meter;
            dialogs.fileName(bench.opened);
            if (frame->openWorkbook({}, true) != imports::ColumnImportFrame::OpenOutcome::Opened)
                state.SkipWithError("the workbook was not opened");
            worker.push_back(meter.longestMs());
        }
        import.columns().close();
        {
            PauseMeter meter;
            import.columns().open(bench.opened);
            onThread.push_back(meter.longestMs());
        }
        import.columns().close();
    }
    const double pause = benchchild::median(worker);
    const double yardstick = benchchild::median(onThread);
    state.counters["longest_pause_ms"] = pause;
    state.counters["on_window_thread_ms"] = yardstick;
    state.counters["AB"] = pause / yardstick;
}

void BM_ReadAllRowsPause(benchmark::State& state)
{
    BenchData& bench = data();
    orders::OrderImport import;
    QWidget window;
    auto* frame = new imports::ColumnImportFrame(import.columns(), QStringLiteral("sheet1"), true, &window);
    import.columns().open(bench.stored);
    const imports::ImportSettings settings
        = import.columns().settings(QStringLiteral("2"), QStringLiteral("sheet1"), orders::defaultOrderColumnLetters());
    orders::OrderRepository repository(*bench.database);
    std::vector<double> pauses, runs, stalls, plainRuns, lastSteps;
    // One run of "all rows": its whole time and the window's longest pause; with progress also the
    // time from its last step to its end, the one stretch the events cannot enter (the commit).
    const auto measure = [&](bool withProgress, std::vector<double>& pause, std::vector<double>& whole) {
        repository.removeAll();
        PauseMeter meter;
        QElapsedTimer run;
        run.start();
        QStringList values;
        qint64 lastStepNs = 0;
        const imports::AllRowsResult result = withProgress
            ? frame->readAllRows([&](const imports::ColumnImport::Advance& advance) {
                  return import.importAllRows(*bench.database, settings, values, [&](qint64 done, qint64 total) {
                      lastStepNs = run.nsecsElapsed();
                      return advance(done, total);
                  });
              })
            : import.importAllRows(*bench.database, settings, values);
        whole.push_back(double(run.nsecsElapsed()) / 1e6);
        if (withProgress)
            lastSteps.push_back(double(run.nsecsElapsed() - lastStepNs) / 1e6);
        pause.push_back(meter.longestMs());
        if (result.storedRows != StoredRows)
            state.SkipWithError("not every row was stored");
    };
    for (auto _ : state) {
        measure(true, pauses, runs);
        measure(false, stalls, plainRuns);
    }
    state.counters["longest_pause_ms"] = benchchild::median(pauses);
    state.counters["run_ms"] = benchchild::median(runs);
    state.counters["after_last_step_ms"] = benchchild::median(lastSteps);
    state.counters["on_window_thread_ms"] = benchchild::median(stalls);
    state.counters["run_without_events_ms"] = benchchild::median(plainRuns);
    state.counters["AB"] = benchchild::median(pauses) / benchchild::median(stalls);
}

} // namespace

BENCHMARK(BM_OpenWorkbookPause)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadAllRowsPause)->Unit(benchmark::kMillisecond)->Iterations(5);
