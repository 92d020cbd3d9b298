#pragma once

// A program run as a process of its own, for the benchmarks that measure a first use after start
// and the peak memory of one job.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchchild {

// The middle of a few paired runs' figures (0 for none): one slow run on a loaded machine moves it
// less than it moves the mean.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A figure of paired runs as counters: its median as `name`, and the least and the most of the runs
// as `name`_min and `name`_max, so that a reader sees how far one run moves from the next.
inline void reportSpread(benchmark::State& state, const std::string& name, const std::vector<double>& values)
{
    if (values.empty())
        return;
    state.counters[name] = median(values);
    state.counters[name + "_min"] = *std::min_element(values.begin(), values.end());
    state.counters[name + "_max"] = *std::max_element(values.begin(), values.end());
}

// The machine's load over the last minute, as /proc/loadavg gives it.
inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().split(' ').first().toDouble();
}

struct ChildRun {
    bool ok = false;
    double seconds = 0; // wall time of the whole process
    double startedAt = 0; // when it was started, in seconds on the system's monotonic clock
    double peakMiB = 0;
    double processorSeconds = 0; // user and system time of the process and the children it waited for
    QByteArray output;
};

// Runs a program to its end, with its standard output caught (in `folder`, or written to `outputTo`
// when one is named, and then not read back) and its standard input read from `inputFile` when one
// is named, and takes its peak memory and processor time. The
// program runs under GNU time, which starts it from its own small process: the peak of a process
// started straight from this one would count this process's memory too.
inline ChildRun runChild(
    const QStringList& command, const QString& folder, const QString& inputFile = {}, const QString& outputTo = {})
{
    ChildRun run;
    const QString outputFile = outputTo.isEmpty() ? folder + QStringLiteral("/child-output.txt") : outputTo;
    const QString usageFile = folder + QStringLiteral("/child-usage.txt");
    std::vector<QByteArray> arguments { "/usr/bin/time", "-f", "%M %U %S", "-o", QFile::encodeName(usageFile) };
    for (const QString& argument : command)
        arguments.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, STDOUT_FILENO, QFile::encodeName(outputFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray input = QFile::encodeName(inputFile.isEmpty() ? QStringLiteral("/dev/null") : inputFile);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.constData(), O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    run.startedAt = std::chrono::duration<double>(start.time_since_epoch()).count();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile usageText(usageFile);
    if (usageText.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> usage = usageText.readAll().trimmed().split('\n').last().split(' ');
        run.peakMiB = usage.value(0).toDouble() / 1024.0;
        run.processorSeconds = usage.value(1).toDouble() + usage.value(2).toDouble();
    }
    QFile output(outputFile);
    if (outputTo.isEmpty() && output.open(QIODevice::ReadOnly))
        run.output = output.readAll();
    return run;
}

// The engine alone, as the yardstick of a list or query: the sqlcipher shell (Debian package
// sqlcipher) opens the program's database file `file` with the program's key, page size and page
// cache, and runs `select`, its rows printed to a file (to `outputTo` when one is named: /dev/null
// leaves the engine and the shell's printing alone). The whole process is timed, key derivation
// included, as a fresh process of the program is. Not ok when the shell is missing or refuses.
inline ChildRun runSqlcipherShell(const QString& file, const QByteArray& key, int pageSize, int cacheKiB,
    const QString& select, const QString& folder, const QString& outputTo = {})
{
    const QString script = folder + QStringLiteral("/sqlcipher-script.sql");
    QFile text(script);
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    text.write("PRAGMA key = '" + key + "';\n");
    text.write("PRAGMA cipher_page_size = " + QByteArray::number(pageSize) + ";\n");
    text.write("PRAGMA cache_size = -" + QByteArray::number(cacheKiB) + ";\n");
    text.write(select.toUtf8() + ";\n");
    text.close();
    return runChild({ QStringLiteral("/usr/bin/sqlcipher"), file }, folder, script, outputTo);
}

// Whether the shell lists every one of `rows` rows of `select` (its rows counted in a file): what a
// pair whose shell writes to /dev/null checks once, before its runs.
inline bool shellListsRows(const QString& file, const QByteArray& key, int pageSize, int cacheKiB,
    const QString& select, const QString& folder, int rows)
{
    const ChildRun run = runSqlcipherShell(file, key, pageSize, cacheKiB, select, folder);
    return run.ok && run.output.count('\n') >= rows;
}

// A fresh process of the program's list or query tool beside its yardstick, the shell running
// the same `select` on the same `file` with the program's key, page size and cache.
struct ShellPair {
    ChildRun program;
    double ownSeconds = 0; // the figure the tool prints first: the part of its run it times itself
    ChildRun shell;
};

// Runs `command` (a tool that prints its own seconds first and the rows it listed last) and then
// the shell, its rows written to `shellOutputTo` when one is named (its rows then not counted: see
// shellListsRows), else to a file. Empty, with `error` set, when either fails or lists fewer than
// `rows` rows.
inline std::optional<ShellPair> runBesideShell(const QStringList& command, int rows, const QString& file,
    const QByteArray& key, int pageSize, int cacheKiB, const QString& select, const QString& folder, const char*& error,
    const QString& shellOutputTo = {})
{
    ShellPair pair;
    pair.program = runChild(command, folder);
    const QList<QByteArray> figures = pair.program.output.trimmed().split(' ');
    if (!pair.program.ok || figures.size() < 2 || figures.last().toInt() != rows) {
        error = "the program's process failed";
        return std::nullopt;
    }
    pair.ownSeconds = figures.first().toDouble();
    pair.shell = runSqlcipherShell(file, key, pageSize, cacheKiB, select, folder, shellOutputTo);
    if (!pair.shell.ok || (shellOutputTo.isEmpty() && pair.shell.output.count('\n') < rows)) {
        error = "the sqlcipher shell did not list every row (apt-get install sqlcipher)";
        return std::nullopt;
    }
    return pair;
}

// How a tool's step grows with its rows: `small` and `large` (tools that print their own step's
// seconds first and the rows they listed last, of `smallRows` and `largeRows`) run one after the
// other in each iteration, so that each pair meets the same load. Counters: growth, the large
// step's seconds over the small one's, pair by pair (median, with its range), against the rows'
// own growth as rows_growth; cpu_growth the same of the whole processes' processor time (start
// included); small_ms and large_ms the steps' medians, and the machine's load at the end.
inline void reportGrowth(benchmark::State& state, const QStringList& small, int smallRows, const QStringList& large,
    int largeRows, const QString& folder)
{
    std::vector<double> smallSteps;
    std::vector<double> largeSteps;
    std::vector<double> growth;
    std::vector<double> cpuGrowth;
    const auto step = [&](const QStringList& command, int rows, ChildRun& run) {
        run = runChild(command, folder);
        const QList<QByteArray> figures = run.output.trimmed().split(' ');
        if (!run.ok || figures.size() < 2 || figures.last().toInt() != rows)
            return -1.0;
        return figures.first().toDouble();
    };
    for (auto _ : state) {
        ChildRun smallRun;
        ChildRun largeRun;
        const double smallSeconds = step(small, smallRows, smallRun);
        const double largeSeconds = step(large, largeRows, largeRun);
        if (smallSeconds <= 0 || largeSeconds <= 0) {
            state.SkipWithError("the tool failed or did not list every row");
            return;
        }
        state.SetIterationTime(largeRun.seconds);
        smallSteps.push_back(smallSeconds * 1000);
        largeSteps.push_back(largeSeconds * 1000);
        growth.push_back(largeSeconds / smallSeconds);
        cpuGrowth.push_back(smallRun.processorSeconds > 0 ? largeRun.processorSeconds / smallRun.processorSeconds : 0);
    }
    state.counters["small_ms"] = median(smallSteps);
    state.counters["large_ms"] = median(largeSteps);
    reportSpread(state, "growth", growth);
    reportSpread(state, "cpu_growth", cpuGrowth);
    state.counters["rows_growth"] = double(largeRows) / double(smallRows);
    state.counters["load"] = loadAverage();
}

} // namespace benchchild
