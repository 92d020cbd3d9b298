// Opening an order workbook the way the import window does (imports::openCalculatedWorkbook), with
// the formulas' results stored in the file, and the same workbook without them, which LibreOffice
// then calculates in its sandbox: cold, the first calculation in a data folder, which first makes
// the kept profile with a LibreOffice of its own that loads no workbook; warm, a later one, whose
// profile is copied from the kept one. Every calculation starts a LibreOffice of its own: warm is what a shop sees
// at every import after the first. 2,000 and 20,000 orders of six columns, the amount a formula.
//
// chosen_*: what the shop waits for from the moment the file dialog opens, the shop taking 5 s to
// choose (a sleep). The window starts the sandbox as the dialog opens, so a calculated workbook
// costs max(5 s, the sandbox's start) + loading, calculating and saving + the read; one with stored
// results costs 5 s + its read (its sandbox, started all the same, is ended unused). processor_s
// is an iteration's processor time, this program's and its sandboxes' (SandboxProcessorTime).
//
// Figures on the shared 8-core machine with other builds and tests running (load 8-10): the mean
// wall time of 3 iterations (stored_results: 21) and, for chosen_*, processor_s:
//                        2,000 rows                   20,000 rows
//   stored_results       29.3 ms                      29.9 ms     (earlier, quieter: 12.0 / 62.5 ms)
//   recalculated_warm    5,140 ms                     5,003 ms    (earlier: 5,560 / 7,617 ms)
//   recalculated_cold    7,571 ms                     10,149 ms   (earlier: 9,458 / 12,918 ms)
//   chosen_stored        5,185 ms,  3.25 s processor  5,289 ms,  3.03 s
//   chosen_warm          6,548 ms,  3.35 s            8,992 ms,  4.92 s
//   chosen_cold          10,018 ms, 8.45 s            11,748 ms, 10.40 s
// Goals, both with the shop's 5 s: chosen_warm within 3x chosen_stored at 2,000 rows (1.26x),
// chosen_cold within 10x (1.93x). The sandbox started for a workbook that turns out to hold its
// results costs about 3 s of processor time beside the dialog, and nothing of the shop's wait.

#include "BenchChild.h"
#include "platform/import/CalculatedWorkbook.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/ui/Progress.h"
#include "support/ProgressScript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zip.h>

namespace {

void addEntry(zip_t* archive, const char* name, const QByteArray& bytes)
{
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
}

// Orders with inline texts and numbers; E is C*D, with its result stored or left out, as a
// script-written workbook leaves it.
QString orderWorkbook(const QString& folder, int rows, bool storedResults)
{
    const QString path
        = QDir(folder).filePath(QStringLiteral("orders-%1-%2.xlsx").arg(rows).arg(storedResults ? "stored" : "none"));
    QByteArray sheet
        = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
          R"(<row r="1"><c r="A1" t="inlineStr"><is><t>订单号</t></is></c><c r="B1" t="inlineStr"><is><t>名称</t></is></c>)"
          R"(<c r="C1" t="inlineStr"><is><t>单价</t></is></c><c r="D1" t="inlineStr"><is><t>数量</t></is></c>)"
          R"(<c r="E1" t="inlineStr"><is><t>金额</t></is></c><c r="F1" t="inlineStr"><is><t>收件人</t></is></c></row>)";
    for (int row = 2; row <= rows + 1; ++row) {
        const QByteArray r = QByteArray::number(row);
        const double price = 10.5 + row % 100;
        const int quantity = 1 + row % 7;
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>S" + r + "</t></is></c><c r=\"B" + r
            + "\" t=\"inlineStr\"><is><t>螺丝" + QByteArray::number(row % 97) + "</t></is></c><c r=\"C" + r + "\"><v>"
            + QByteArray::number(price) + "</v></c><c r=\"D" + r + "\"><v>" + QByteArray::number(quantity)
            + "</v></c><c r=\"E" + r + "\"><f>C" + r + "*D" + r + "</f>"
            + (storedResults ? "<v>" + QByteArray::number(price * quantity) + "</v>" : QByteArray()) + "</c><c r=\"F"
            + r + "\" t=\"inlineStr\"><is><t>张三" + QByteArray::number(row % 13) + "</t></is></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const QByteArray types
        = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
          R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
          R"(</Types>)";
    const QByteArray rootRels
        = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type=")"
        + rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    const QByteArray workbook
        = R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")"
        + rel + R"("><sheets><sheet name="订单" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray workbookRels
        = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type=")"
        + rel + R"(/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
    addEntry(archive, "[Content_Types].xml", types);
    addEntry(archive, "_rels/.rels", rootRels);
    addEntry(archive, "xl/workbook.xml", workbook);
    addEntry(archive, "xl/_rels/workbook.xml.rels", workbookRels);
    addEntry(archive, "xl/worksheets/sheet1.xml", sheet);
    zip_close(archive);
    return path;
}

QString workbooks()
{
    static QTemporaryDir dir;
    return dir.path();
}

// Opens the workbook as the import window does; fails the benchmark when it is not read.
void openAsTheImportDoes(
    benchmark::State& state, const QString& file, std::unique_ptr<office::StartedCalculation> startedAhead = nullptr)
{
    testsupport::ProgressScript progressScript;
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    try {
        const auto opened
            = imports::openCalculatedWorkbook(progress, file, QStringLiteral("订单"), std::move(startedAhead));
        if (!opened || !*opened)
            state.SkipWithError("not read");
        else
            benchmark::DoNotOptimize((*opened)->sheet(QStringLiteral("订单"))->cellText(2, 5));
    } catch (const office::WorkbookError& error) {
        // Kept past the call: the benchmark reports the text at the end of the run.
        static std::string message;
        message = error.message().toStdString();
        state.SkipWithError(message.c_str());
    }
}

enum class Kind { Stored, Cold, Warm };

void BM_OpenOrderWorkbook(benchmark::State& state, Kind kind)
{
    const int rows = int(state.range(0));
    const QString file = orderWorkbook(workbooks(), rows, kind == Kind::Stored);
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    QTemporaryDir home;
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    if (kind == Kind::Warm)
        openAsTheImportDoes(state, file); // makes the template profile
    for (auto _ : state) {
        if (kind == Kind::Cold) {
            state.PauseTiming();
            QDir(home.filePath(QStringLiteral("CalculationProfile"))).removeRecursively();
            state.ResumeTiming();
        }
        openAsTheImportDoes(state, file);
    }
    qputenv("QUORVELLA_HOME", savedHome);
}

// Processor seconds of this program so far.
double ownProcessorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time of the sandboxes this program starts, LibreOffice and all. bubblewrap does not
// wait for the processes of its namespace, so what they used never reaches this program's own
// accounts: their times are read from /proc while they run, every few hundredths of a second, and
// each process's last reading counts (what it used in its last moments is missed).
class SandboxProcessorTime {
public:
    SandboxProcessorTime()
        : m_sampler([this] {
            while (!m_stop) {
                sample();
                rusage usage {};
                getrusage(RUSAGE_THREAD, &usage);
                m_samplerSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                    + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    ~SandboxProcessorTime()
    {
        m_stop = true;
        m_sampler.join();
    }
    SandboxProcessorTime(const SandboxProcessorTime&) = delete;
    SandboxProcessorTime& operator=(const SandboxProcessorTime&) = delete;

    // The sandboxes' seconds so far, less what the sampling itself took of this program.
    double seconds() const
    {
        const std::lock_guard lock(m_mutex);
        double ticks = 0;
        for (const auto& [process, used] : m_used)
            ticks += double(used);
        return ticks / double(sysconf(_SC_CLK_TCK)) - m_samplerSeconds;
    }

private:
    // Every process below this one, by its pid and start time, with the ticks it has used.
    void sample()
    {
        struct Process {
            long parent = 0;
            unsigned long long started = 0;
            unsigned long long used = 0;
        };
        std::map<long, Process> processes;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const long pid = entry.toLong(&number);
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!number || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // After "pid (name) ": state, ppid, …, utime (12th), stime, …, starttime (20th).
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 19)
                processes[pid] = { fields.at(1).toLong(), fields.at(19).toULongLong(),
                    fields.at(11).toULongLong() + fields.at(12).toULongLong() };
        }
        const long self = long(getpid());
        const std::lock_guard lock(m_mutex);
        for (const auto& [pid, process] : processes) {
            long up = process.parent;
            for (int depth = 0; depth < 32 && up > 1 && up != self; ++depth)
                up = processes.count(up) ? processes.at(up).parent : 0;
            if (up == self)
                m_used[{ pid, process.started }] = process.used;
        }
    }

    mutable std::mutex m_mutex;
    std::map<std::pair<long, unsigned long long>, unsigned long long> m_used;
    std::atomic_bool m_stop = false;
    std::atomic<double> m_samplerSeconds = 0;
    std::thread m_sampler;
};

// How long the shop takes to choose the file in the dialog.
constexpr auto ChoosingTime = std::chrono::seconds(5);

// One choice and open as the shop makes it: the file dialog opens, the sandbox starts; the shop
// chooses; the workbook is opened. Returns the seconds from the dialog's opening and from the
// choice on.
struct ChosenOpen {
    double seconds = 0;
    double afterChoiceSeconds = 0;
};

ChosenOpen chooseAndOpen(benchmark::State& state, const QString& file)
{
    const auto opened = std::chrono::steady_clock::now();
    auto startedAhead = std::make_unique<office::StartedCalculation>();
    std::this_thread::sleep_for(ChoosingTime);
    const auto chosen = std::chrono::steady_clock::now();
    openAsTheImportDoes(state, file, std::move(startedAhead));
    const auto done = std::chrono::steady_clock::now();
    return { std::chrono::duration<double>(done - opened).count(),
        std::chrono::duration<double>(done - chosen).count() };
}

// after_choice_ms: the median of the iterations' times from the choice on, with its range.
void BM_ChooseAndOpenOrderWorkbook(benchmark::State& state, Kind kind)
{
    const int rows = int(state.range(0));
    const QString file = orderWorkbook(workbooks(), rows, kind == Kind::Stored);
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    QTemporaryDir home;
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    if (kind == Kind::Warm)
        openAsTheImportDoes(state, file); // makes the template profile
    double processor = 0;
    std::vector<double> afterChoice;
    const SandboxProcessorTime sandboxes;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == Kind::Cold)
            QDir(home.filePath(QStringLiteral("CalculationProfile"))).removeRecursively();
        const double before = ownProcessorSeconds() + sandboxes.seconds();
        state.ResumeTiming();
        afterChoice.push_back(chooseAndOpen(state, file).afterChoiceSeconds * 1000);
        // The unused sandbox's last readings, taken before the next iteration starts.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        processor += ownProcessorSeconds() + sandboxes.seconds() - before;
        state.ResumeTiming();
    }
    state.counters["processor_s"] = benchmark::Counter(processor / double(state.iterations()));
    benchchild::reportSpread(state, "after_choice_ms", afterChoice);
    qputenv("QUORVELLA_HOME", savedHome);
}

// The recalculated import beside the stored one, pair by pair in the same data folder (its
// calculation profile made before, as at every import after the first): AB is the recalculated
// choice-and-open over the stored one with the shop's 5 s on both sides, AB_after_choice the same
// from the choice on, which the 5 s no longer dilutes, AB_cpu of their processor times (this program's
// and its sandboxes'); each with its range.
void BM_ChosenRecalculatedBesideStored(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString stored = orderWorkbook(workbooks(), rows, true);
    const QString recalculated = orderWorkbook(workbooks(), rows, false);
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    QTemporaryDir home;
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    openAsTheImportDoes(state, recalculated); // makes the template profile
    std::vector<double> storedMs, recalculatedMs, ratios, afterChoiceRatios, storedAfter, recalculatedAfter;
    std::vector<double> storedCpu, recalculatedCpu, cpuRatios;
    const SandboxProcessorTime sandboxes;
    // The processor time of one choice and open, this program's and its sandboxes', the unused
    // sandbox's last readings taken before the next starts.
    const auto timedOpen = [&](const QString& file, std::vector<double>& processor) {
        const double before = ownProcessorSeconds() + sandboxes.seconds();
        const ChosenOpen open = chooseAndOpen(state, file);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        processor.push_back(ownProcessorSeconds() + sandboxes.seconds() - before);
        return open;
    };
    for (auto _ : state) {
        const ChosenOpen a = timedOpen(stored, storedCpu);
        const ChosenOpen b = timedOpen(recalculated, recalculatedCpu);
        cpuRatios.push_back(recalculatedCpu.back() / storedCpu.back());
        state.SetIterationTime(b.seconds);
        storedMs.push_back(a.seconds * 1000);
        recalculatedMs.push_back(b.seconds * 1000);
        storedAfter.push_back(a.afterChoiceSeconds * 1000);
        recalculatedAfter.push_back(b.afterChoiceSeconds * 1000);
        ratios.push_back(b.seconds / a.seconds);
        afterChoiceRatios.push_back(b.afterChoiceSeconds / a.afterChoiceSeconds);
    }
    state.counters["stored_ms"] = benchchild::median(storedMs);
    state.counters["recalculated_ms"] = benchchild::median(recalculatedMs);
    benchchild::reportSpread(state, "stored_after_choice_ms", storedAfter);
    benchchild::reportSpread(state, "recalculated_after_choice_ms", recalculatedAfter);
    benchchild::reportSpread(state, "AB", ratios);
    benchchild::reportSpread(state, "AB_after_choice", afterChoiceRatios);
    state.counters["stored_cpu_s"] = benchchild::median(storedCpu);
    state.counters["recalculated_cpu_s"] = benchchild::median(recalculatedCpu);
    benchchild::reportSpread(state, "AB_cpu", cpuRatios);
    state.counters["load"] = benchchild::loadAverage();
    qputenv("QUORVELLA_HOME", savedHome);
}
BENCHMARK(BM_ChosenRecalculatedBesideStored)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_CAPTURE(BM_OpenOrderWorkbook, stored_results, Kind::Stored)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenOrderWorkbook, recalculated_cold, Kind::Cold)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenOrderWorkbook, recalculated_warm, Kind::Warm)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_ChooseAndOpenOrderWorkbook, chosen_stored, Kind::Stored)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ChooseAndOpenOrderWorkbook, chosen_cold, Kind::Cold)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ChooseAndOpenOrderWorkbook, chosen_warm, Kind::Warm)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
