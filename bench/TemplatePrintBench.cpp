// Template printing of one 圆通速递 waybill, filled and handed over until LibreOffice has turned it
// into the printer's file (the PDF stand-in printer; no carrier wait), two ways in the same run:
// through the LibreOffice the program keeps running (today's way) and through a LibreOffice started
// for each print (the earlier way, "soffice --convert-to" in the same private profile). Measured:
// a print while LibreOffice runs (the second and later prints), the first print after the program
// started (the profile made already), and a batch of ten. The first print and the batch from the
// start are paired with LibreOffice's own start in the same profile ("soffice --headless
// --terminate_after_init", the yardstick): the counter AB is the print's median over the
// yardstick's. A print after the engine was started ahead (as a waybill window in template mode
// does, its template laid out once) is measured too. Beside the wall clock, the processor time of
// the kept LibreOffice and its helper (office_cpu_s), and of LibreOffice's own start (soffice_cpu_s).
// The floor of the first print is measured beside the yardstick too: LibreOffice alone, in the
// engine's profile and settings, starting, loading the filled waybill and writing its PDF; and the
// first print from cold is paired with that floor itself.

#include "BenchChild.h"
#include "BenchWaybill.h"
#include "platform/DataFolder.h"
#include "platform/RunFolder.h"
#include "platform/libreoffice/OfficeEngine.h"
#include "platform/office/DocxFiller.h"
#include "platform/process/ChildProcess.h"
#include "platform/ui/Desktop.h"
#include "report/PrinterSource.h"
#include "waybill/WaybillDocumentPrint.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/Carriers.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A data folder and a PDF stand-in printer of the benchmark's own for as long as it runs.
class TemplatePrintSetting {
public:
    TemplatePrintSetting()
        : m_savedHome(qgetenv("QUORVELLA_HOME"))
    {
        qputenv("QUORVELLA_HOME", m_home.path().toUtf8());
        QDir().mkpath(m_home.filePath(QStringLiteral("printed")));
        report::setPrinterSource(std::make_shared<report::PdfPrinterSource>(
            m_home.filePath(QStringLiteral("printed")), QStringList { QStringLiteral("PDF") }));
    }
    ~TemplatePrintSetting()
    {
        ui::OfficeEngine::instance().stop();
        report::setPrinterSource(nullptr);
        qputenv("QUORVELLA_HOME", m_savedHome);
    }
    QString printed() const { return m_home.filePath(QStringLiteral("printed")); }

private:
    QTemporaryDir m_home;
    QByteArray m_savedHome;
};

const waybill::CarrierDefinition& carrier() { return waybill::carriers::圆通速递(); }

// One print through the kept LibreOffice; false when it failed.
bool keptPrint(waybill::WaybillDocumentPrint& print)
{
    bool printed = false;
    QEventLoop loop;
    QObject::connect(&print, &waybill::WaybillDocumentPrint::finished, &loop, [&](bool ok, const QString&) {
        printed = ok;
        loop.quit();
    });
    if (!print.print(benchwaybill::fullWaybillTexts(), 300s))
        return false;
    loop.exec();
    return printed;
}

// The first print of a benchmark, untimed: it makes the engine's profile (its font setting and
// certificate store) as the program's first ever print does. False, the benchmark skipped, when it
// failed.
bool firstPrintMade(benchmark::State& state, waybill::WaybillDocumentPrint& print)
{
    if (keptPrint(print))
        return true;
    state.SkipWithError("the first print failed");
    return false;
}

// One print as the program made it before: the working copy filled, then a LibreOffice of its own
// converting it.
bool oneShotPrint(const QString& outdir)
{
    const QString document = waybill::waybillWorkingCopyPath();
    office::DocxFiller(waybill::waybillReplacements(carrier(), benchwaybill::fullWaybillTexts()))
        .fill(waybill::ensureWaybillTemplate(carrier()), document);
    const QString profile = QUrl::fromLocalFile(platform::accountSubFolder(QStringLiteral("OfficeProfile"))).toString();
    return benchchild::runChild(
        { process::officeProgram(), QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
            QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), outdir, document },
        outdir)
        .ok;
}

// Times `prints` prints an iteration, after one untimed print that starts LibreOffice or makes
// the profile; `beforeIteration` runs untimed before each iteration.
template <typename Print, typename Before>
void timePrints(benchmark::State& state, Print print, int prints, Before beforeIteration)
{
    if (!print()) {
        state.SkipWithError("the first print failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        beforeIteration();
        state.ResumeTiming();
        for (int i = 0; i < prints; ++i) {
            if (!print()) {
                state.SkipWithError("a print failed");
                return;
            }
        }
    }
}

// The processor time a process has used so far, its children not counted, and its parent; zeros
// when it is gone.
struct ProcessUse {
    double seconds = 0;
    qint64 parent = 0;
};

ProcessUse processUse(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    // The fields after the program's name, which may hold spaces: state, ppid, ... utime, stime.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double tick = double(::sysconf(_SC_CLK_TCK));
    return { (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick, fields.value(1).toLongLong() };
}

// The processor time of the kept LibreOffice and of the helper that started it, so far.
double officeProcessorSeconds()
{
    const ProcessUse office = processUse(ui::officeEngineProcessId());
    return office.seconds + processUse(office.parent).seconds;
}

void nothing() { }
void stopLibreOffice() { ui::OfficeEngine::instance().stop(ui::OfficeEngine::Stop::Graceful); }

// LibreOffice's own start and end, without a document, in the engine's profile: not ok when it
// failed.
benchchild::ChildRun officeStart()
{
    const QString soffice = process::officeProgram();
    if (soffice.isEmpty())
        return {};
    const QString profile = QUrl::fromLocalFile(platform::accountSubFolder(QStringLiteral("OfficeProfile"))).toString();
    QTemporaryDir folder;
    const benchchild::ChildRun run
        = benchchild::runChild({ soffice, QStringLiteral("-env:UserInstallation=") + profile,
                                   QStringLiteral("--headless"), QStringLiteral("--terminate_after_init") },
            folder.path());
    return run;
}

// `prints` prints from a program start (LibreOffice not running), each iteration paired with
// LibreOffice's own start in the same profile just before it.
void timeFromStartBesideOffice(benchmark::State& state, int prints)
{
    TemplatePrintSetting setting;
    waybill::WaybillDocumentPrint print(carrier());
    if (!firstPrintMade(state, print))
        return;
    std::vector<double> printed;
    std::vector<double> yardstick;
    std::vector<double> printedProcessor;
    std::vector<double> yardstickProcessor;
    for (auto _ : state) {
        stopLibreOffice();
        const benchchild::ChildRun office = officeStart();
        if (!office.ok) {
            state.SkipWithError("soffice --terminate_after_init failed");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < prints; ++i) {
            if (!keptPrint(print)) {
                state.SkipWithError("a print failed");
                return;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        printed.push_back(seconds);
        yardstick.push_back(office.seconds);
        // Started in this iteration: all it used went to these prints.
        printedProcessor.push_back(officeProcessorSeconds());
        yardstickProcessor.push_back(office.processorSeconds);
    }
    const double officeMedian = benchchild::median(yardstick);
    state.counters["soffice_s"] = officeMedian;
    state.counters["AB"] = benchchild::median(printed) / officeMedian;
    state.counters["office_cpu_s"] = benchchild::median(printedProcessor);
    state.counters["soffice_cpu_s"] = benchchild::median(yardstickProcessor);
}

void timeKeptPrints(benchmark::State& state, int prints, void (*beforeIteration)())
{
    TemplatePrintSetting setting;
    waybill::WaybillDocumentPrint print(carrier());
    timePrints(
        state, [&] { return keptPrint(print); }, prints, beforeIteration);
}

// A LibreOffice of its own for every print, so the first print after start costs what any other does.
void timeOneShotPrints(benchmark::State& state, int prints)
{
    TemplatePrintSetting setting;
    QTemporaryDir outdir;
    timePrints(
        state, [&] { return oneShotPrint(outdir.path()); }, prints, nothing);
}

void BM_TemplatePrintWhileLibreOfficeRuns_Kept(benchmark::State& state) { timeKeptPrints(state, 1, nothing); }
BENCHMARK(BM_TemplatePrintWhileLibreOfficeRuns_Kept)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TemplatePrintWhileLibreOfficeRuns_OneShot(benchmark::State& state) { timeOneShotPrints(state, 1); }
BENCHMARK(BM_TemplatePrintWhileLibreOfficeRuns_OneShot)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first print after the program started: the profile is there, LibreOffice is not running.
void BM_TemplateFirstPrintAfterStart_Kept(benchmark::State& state) { timeKeptPrints(state, 1, stopLibreOffice); }
BENCHMARK(BM_TemplateFirstPrintAfterStart_Kept)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TemplateFirstPrintAfterStart_OneShot(benchmark::State& state) { timeOneShotPrints(state, 1); }
BENCHMARK(BM_TemplateFirstPrintAfterStart_OneShot)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TemplateFirstPrintBesideOfficeStart(benchmark::State& state) { timeFromStartBesideOffice(state, 1); }
BENCHMARK(BM_TemplateFirstPrintBesideOfficeStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_TemplateTenPrintsFromStartBesideOfficeStart(benchmark::State& state) { timeFromStartBesideOffice(state, 10); }
BENCHMARK(BM_TemplateTenPrintsFromStartBesideOfficeStart)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// LibreOffice alone turning the filled waybill `document` into its PDF in `outdir`: soffice.bin itself,
// as the engine starts it, in the engine's profile, with the engine's two variables (its fonts and
// certificate store) and its search path (LibreOffice's own folder).
QStringList officeAloneCommand(const QString& document, const QString& outdir)
{
    const QString profile = platform::accountSubFolder(QStringLiteral("OfficeProfile"));
    return { QStringLiteral("/usr/bin/env"),
        QStringLiteral("PATH=") + QFileInfo(process::officeBinary()).absolutePath(),
        QStringLiteral("FONTCONFIG_FILE=") + profile + QStringLiteral("/fonts.conf"),
        QStringLiteral("MOZILLA_CERTIFICATE_FOLDER=") + profile + QStringLiteral("/certificates"),
        process::officeBinary(), QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
        QStringLiteral("pdf"), QStringLiteral("--outdir"), outdir, document };
}

// The floor of the first print from cold: LibreOffice alone doing what that print asks of it (its
// start, the first .docx load, the PDF export: "--convert-to pdf" of the filled waybill) in the
// engine's profile with the engine's fonts and certificate store, each run paired with its own
// start in the same profile. AB is the floor's median over the yardstick's; the first print's own
// AB (BM_TemplateFirstPrintBesideOfficeStart) less this one is what the program adds.
void BM_TemplateFirstPrintFloorBesideOfficeStart(benchmark::State& state)
{
    TemplatePrintSetting setting;
    waybill::WaybillDocumentPrint print(carrier());
    if (!firstPrintMade(state, print))
        return;
    stopLibreOffice();
    const QString document = waybill::waybillWorkingCopyPath();
    office::DocxFiller(waybill::waybillReplacements(carrier(), benchwaybill::fullWaybillTexts()))
        .fill(waybill::ensureWaybillTemplate(carrier()), document);
    QTemporaryDir outdir;
    std::vector<double> alone;
    std::vector<double> yardstick;
    const QStringList command = officeAloneCommand(document, outdir.path());
    for (auto _ : state) {
        const benchchild::ChildRun office = officeStart();
        const benchchild::ChildRun converted = benchchild::runChild(command, outdir.path());
        if (!office.ok || !converted.ok) {
            state.SkipWithError("LibreOffice alone failed");
            return;
        }
        state.SetIterationTime(converted.seconds);
        alone.push_back(converted.seconds);
        yardstick.push_back(office.seconds);
    }
    const double officeMedian = benchchild::median(yardstick);
    state.counters["soffice_s"] = officeMedian;
    state.counters["AB"] = benchchild::median(alone) / officeMedian;
}
BENCHMARK(BM_TemplateFirstPrintFloorBesideOfficeStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The first print from cold beside LibreOffice alone doing the same (its start, loading the filled
// waybill, writing its PDF, in the engine's profile), pair by pair: AB is the print's time over
// LibreOffice alone's, with its range; AB_cpu the same of their processor times (the kept
// LibreOffice and its helper against LibreOffice alone).
void BM_TemplateFirstPrintBesideOfficeAlone(benchmark::State& state)
{
    TemplatePrintSetting setting;
    waybill::WaybillDocumentPrint print(carrier());
    if (!firstPrintMade(state, print))
        return;
    QTemporaryDir outdir;
    std::vector<double> printed, alone, ratios, cpuRatios, printedProcessor, aloneProcessor;
    for (auto _ : state) {
        stopLibreOffice();
        const QString document = waybill::waybillWorkingCopyPath();
        office::DocxFiller(waybill::waybillReplacements(carrier(), benchwaybill::fullWaybillTexts()))
            .fill(waybill::ensureWaybillTemplate(carrier()), document);
        const benchchild::ChildRun converted
            = benchchild::runChild(officeAloneCommand(document, outdir.path()), outdir.path());
        if (!converted.ok) {
            state.SkipWithError("LibreOffice alone failed");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        if (!keptPrint(print)) {
            state.SkipWithError("a print failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Started in this iteration: all it used went to this print.
        const double processor = officeProcessorSeconds();
        state.SetIterationTime(seconds);
        printed.push_back(seconds * 1000);
        alone.push_back(converted.seconds * 1000);
        ratios.push_back(seconds / converted.seconds);
        printedProcessor.push_back(processor);
        aloneProcessor.push_back(converted.processorSeconds);
        cpuRatios.push_back(processor / converted.processorSeconds);
    }
    state.counters["print_ms"] = benchchild::median(printed);
    state.counters["alone_ms"] = benchchild::median(alone);
    state.counters["office_cpu_s"] = benchchild::median(printedProcessor);
    state.counters["alone_cpu_s"] = benchchild::median(aloneProcessor);
    benchchild::reportSpread(state, "AB", ratios);
    benchchild::reportSpread(state, "AB_cpu", cpuRatios);
    state.counters["load"] = benchchild::loadAverage();
}
BENCHMARK(BM_TemplateFirstPrintBesideOfficeAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The first print after the engine was started ahead and has had the time to get ready, as a
// waybill window opened in template mode starts it, with the carrier's template.
void BM_TemplateFirstPrintAfterEngineStartedAhead(benchmark::State& state)
{
    TemplatePrintSetting setting;
    waybill::WaybillDocumentPrint print(carrier());
    if (!firstPrintMade(state, print))
        return;
    QObject context;
    std::vector<double> processor;
    for (auto _ : state) {
        state.PauseTiming();
        stopLibreOffice();
        QEventLoop loop;
        if (ui::startOfficeEngine(
                &context, [&loop] { loop.quit(); }, waybill::ensureWaybillTemplate(carrier())))
            loop.exec();
        const double before = officeProcessorSeconds();
        state.ResumeTiming();
        if (!keptPrint(print)) {
            state.SkipWithError("a print failed");
            return;
        }
        state.PauseTiming();
        processor.push_back(officeProcessorSeconds() - before);
        state.ResumeTiming();
    }
    state.counters["office_cpu_s"] = benchchild::median(processor);
}
BENCHMARK(BM_TemplateFirstPrintAfterEngineStartedAhead)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ten waybills one after another: with the argument 1 from the program's start (LibreOffice not
// running yet), with 0 while it runs.
void BM_TemplateBatchOfTen_Kept(benchmark::State& state)
{
    const bool fromStart = state.range(0) == 1;
    state.SetLabel(fromStart ? "from the start" : "LibreOffice running");
    timeKeptPrints(state, 10, fromStart ? stopLibreOffice : nothing);
}
BENCHMARK(BM_TemplateBatchOfTen_Kept)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TemplateBatchOfTen_OneShot(benchmark::State& state) { timeOneShotPrints(state, 10); }
BENCHMARK(BM_TemplateBatchOfTen_OneShot)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
