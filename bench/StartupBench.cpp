// The program's start up to the login window a user sees, as a whole process started with
// --quit-after-login-shown on a data folder whose database is there already, paired in each
// iteration with a yardstick started just before it: a minimal Qt window showing one label
// (label_window, ended after its first paint as the program is), or LibreOffice's own start
// ("soffice --headless --terminate_after_init" in a profile of its own). The counter AB is the
// program's median over the yardstick's, AB_cpu the median of the paired runs' processor times
// over each other, beside both peaks; to_paint_s, paint_AB and paint_AB_cpu the same up to the
// first paint alone, without the end of the process after it, pair by pair with their ranges
// (paint_AB_min, paint_AB_max); libraries and yardstick_libraries
// the shared objects each loads before its first line runs. Measured for the installed program (installed into a
// folder of the benchmark's own, as scripts/install does: without debug information) and for the
// program in the build folder (with it). Besides: opening a second connection to the database, with the key this run
// has stretched already and, as every connection did before, stretching it again.

#include "BenchChild.h"
#include "BenchDataFolder.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/DerivedKeys.h"
#include "platform/process/ChildProcess.h"
#include "shell/Application.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

namespace {

// The program installed into a folder of its own, once per run; empty when the install failed.
QString installedProgram()
{
    static QTemporaryDir prefix;
    static const QString program = [] {
        QTemporaryDir folder;
        const benchchild::ChildRun install
            = benchchild::runChild({ QStringLiteral("cmake"), QStringLiteral("--install"),
                                       QStringLiteral(QV_BUILD_FOLDER), QStringLiteral("--prefix"), prefix.path() },
                folder.path());
        return install.ok ? prefix.filePath(QStringLiteral("lib/quorvella/quorvella")) : QString();
    }();
    return program;
}

// A data folder whose database the program made at its first start, so that each measured start
// opens an existing one, as every start but the first does.
class StartupSetting {
public:
    explicit StartupSetting(const QString& program)
        : m_savedHome(qgetenv("QUORVELLA_HOME"))
        , m_savedPlatform(qgetenv("QT_QPA_PLATFORM"))
    {
        qputenv("QUORVELLA_HOME", m_home.path().toUtf8());
        // Qt's offscreen screen is 800 x 600 unless told otherwise, and on a screen that small the
        // login window waits behind the small-screen notice.
        if (m_savedPlatform.startsWith("offscreen")) {
            const QString screen = m_scratch.filePath(QStringLiteral("screen.json"));
            QFile file(screen);
            if (file.open(QIODevice::WriteOnly))
                file.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]})");
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen));
        }
        m_ready = start(program).ok;
    }
    ~StartupSetting()
    {
        qputenv("QUORVELLA_HOME", m_savedHome);
        qputenv("QT_QPA_PLATFORM", m_savedPlatform);
    }
    bool ready() const { return m_ready; }

    // A start that does not reach its login window (a notice waiting for a click) ends after two
    // minutes as a failure.
    benchchild::ChildRun start(const QString& program) const
    {
        return benchchild::runChild(
            { QStringLiteral("/usr/bin/timeout"), QStringLiteral("120"), program, shell::QuitAfterLoginShownArgument },
            m_scratch.path());
    }

    // The minimal Qt window's start up to its first paint, in the same setting.
    benchchild::ChildRun labelWindowStart() const
    {
        return benchchild::runChild(
            { QStringLiteral("/usr/bin/timeout"), QStringLiteral("120"), QStringLiteral(QV_LABEL_WINDOW) },
            m_scratch.path());
    }

    // LibreOffice's start and end without a document, in a profile of its own made before.
    benchchild::ChildRun officeStart() const
    {
        const QString profile = QUrl::fromLocalFile(m_home.filePath(QStringLiteral("OfficeProfile"))).toString();
        return benchchild::runChild({ process::officeProgram(), QStringLiteral("-env:UserInstallation=") + profile,
                                        QStringLiteral("--headless"), QStringLiteral("--terminate_after_init") },
            m_scratch.path());
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_scratch;
    QByteArray m_savedHome;
    QByteArray m_savedPlatform;
    bool m_ready = false;
};

enum class Yardstick { LabelWindow, Office };

// A run's start up to its first paint, from the line the paint printed ("painted MONOTONIC
// PROCESSOR"): the seconds from its start and the processor seconds used by then; nothing for a
// run that printed none (LibreOffice).
struct Paint {
    double seconds = 0;
    double processorSeconds = 0;
};

std::optional<Paint> firstPaint(const benchchild::ChildRun& run)
{
    for (const QByteArray& line : run.output.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 3 && fields[0] == "painted")
            return Paint { fields[1].toDouble() - run.startedAt, fields[2].toDouble() };
    }
    return std::nullopt;
}

// How many shared objects the dynamic loader loads with `program` before its first line runs, as
// ldd lists them (the loader and the kernel's vDSO among them); 0 when ldd fails.
double librariesLoadedWith(const QString& program)
{
    QTemporaryDir folder;
    const benchchild::ChildRun ldd = benchchild::runChild({ QStringLiteral("ldd"), program }, folder.path());
    return ldd.ok ? static_cast<double>(ldd.output.trimmed().count('\n') + 1) : 0;
}

void timeStartBeside(benchmark::State& state, const QString& program, Yardstick yardstick)
{
    if (program.isEmpty() || !QFile::exists(program)) {
        state.SkipWithError("the program is not there (cmake --install failed)");
        return;
    }
    if (yardstick == Yardstick::Office && process::officeProgram().isEmpty()) {
        state.SkipWithError("soffice is missing");
        return;
    }
    StartupSetting setting(program);
    const auto startYardstick
        = [&] { return yardstick == Yardstick::Office ? setting.officeStart() : setting.labelWindowStart(); };
    if (!setting.ready() || !startYardstick().ok) {
        state.SkipWithError("the first start failed");
        return;
    }
    std::vector<double> started;
    std::vector<double> yardsticks;
    std::vector<double> cpuRatios;
    std::vector<double> loads;
    double peak = 0;
    double yardstickPeak = 0;
    std::vector<double> painted;
    std::vector<double> paintRatios;
    std::vector<double> paintCpuRatios;
    for (auto _ : state) {
        const benchchild::ChildRun other = startYardstick();
        const benchchild::ChildRun run = setting.start(program);
        if (!other.ok || !run.ok) {
            state.SkipWithError(other.ok ? "the program's start failed" : "the yardstick's start failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        started.push_back(run.seconds);
        yardsticks.push_back(other.seconds);
        cpuRatios.push_back(run.processorSeconds / other.processorSeconds);
        peak = std::max(peak, run.peakMiB);
        if (const auto paint = firstPaint(run)) {
            painted.push_back(paint->seconds);
            if (const auto otherPaint = firstPaint(other)) {
                paintRatios.push_back(paint->seconds / otherPaint->seconds);
                paintCpuRatios.push_back(paint->processorSeconds / otherPaint->processorSeconds);
            }
        }
        yardstickPeak = std::max(yardstickPeak, other.peakMiB);
        loads.push_back(benchchild::loadAverage());
    }
    const double yardstickMedian = benchchild::median(yardsticks);
    state.counters[yardstick == Yardstick::Office ? "soffice_s" : "label_window_s"] = yardstickMedian;
    state.counters["start_s"] = benchchild::median(started);
    state.counters["AB"] = benchchild::median(started) / yardstickMedian;
    state.counters["AB_cpu"] = benchchild::median(cpuRatios);
    if (!painted.empty())
        state.counters["to_paint_s"] = benchchild::median(painted);
    benchchild::reportSpread(state, "paint_AB", paintRatios);
    benchchild::reportSpread(state, "paint_AB_cpu", paintCpuRatios);
    state.counters["peak_MiB"] = peak;
    state.counters["yardstick_peak_MiB"] = yardstickPeak;
    state.counters["load"] = benchchild::median(loads);
    state.counters["libraries"] = librariesLoadedWith(program);
    if (yardstick == Yardstick::LabelWindow)
        state.counters["yardstick_libraries"] = librariesLoadedWith(QStringLiteral(QV_LABEL_WINDOW));
}

void BM_StartupToLoginBesideLabelWindow_Installed(benchmark::State& state)
{
    timeStartBeside(state, installedProgram(), Yardstick::LabelWindow);
}
BENCHMARK(BM_StartupToLoginBesideLabelWindow_Installed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartupToLoginBesideLabelWindow_BuildFolder(benchmark::State& state)
{
    timeStartBeside(state, QStringLiteral(QV_PROGRAM_IN_BUILD), Yardstick::LabelWindow);
}
BENCHMARK(BM_StartupToLoginBesideLabelWindow_BuildFolder)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

void BM_StartupToLoginBesideOffice_Installed(benchmark::State& state)
{
    timeStartBeside(state, installedProgram(), Yardstick::Office);
}
BENCHMARK(BM_StartupToLoginBesideOffice_Installed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartupToLoginBesideOffice_BuildFolder(benchmark::State& state)
{
    timeStartBeside(state, QStringLiteral(QV_PROGRAM_IN_BUILD), Yardstick::Office);
}
BENCHMARK(BM_StartupToLoginBesideOffice_BuildFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// A connection of a window of its own (a selection dialog, a history database) opened on the
// database the shared connection has open; `stretchEachTime` forgets the key before each open, as
// every connection stretched it before this run kept it. The counter: stretches per open.
void timeSecondConnection(benchmark::State& state, bool stretchEachTime)
{
    static QTemporaryDir folder;
    benchdata::useDataFolder(folder);
    const QString path = db::databasePath();
    const int before = db::keyDerivations();
    for (auto _ : state) {
        if (stretchEachTime) {
            state.PauseTiming();
            db::forgetDerivedKeys();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(db::openOtherConnection(path, db::Database::Mode::ReadOnly));
    }
    state.counters["stretches_per_open"] = double(db::keyDerivations() - before) / double(state.iterations());
}

void BM_SecondConnectionOpen_KeptKey(benchmark::State& state) { timeSecondConnection(state, false); }
BENCHMARK(BM_SecondConnectionOpen_KeptKey)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SecondConnectionOpen_StretchedEachTime(benchmark::State& state) { timeSecondConnection(state, true); }
BENCHMARK(BM_SecondConnectionOpen_StretchedEachTime)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
