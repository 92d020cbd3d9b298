// hostile_file_check [--cpu-seconds N] [--memory-mb N] FILE...: puts each file through what the
// program does with a file of its kind and prints the outcome, one line each: a workbook (.xlsx,
// .xls, .csv) is opened on a worker thread, as the import window opens it, and every cell read; a
// template (.docx) is filled; a text from the site (.txt) is decoded, split into its lines and
// shown as plain text in a text box, as the announcement window and the version notice show it (a
// .txt named *.workbook.txt is a workbook, as the import opens a .txt).
// Each file is taken in a process of its own, under a limit of processor time (2 s unless set):
// a file that would freeze the window is killed by the system at the limit. Its peak memory (the
// system's count of its resident pages) must stay under the memory limit (300 MB unless set). A
// process that waits instead of working (for a reader program, a lock) is ended when it and the
// programs it started have used no processor time for ten times that limit: a clock on the wall
// would also end a file that works as it should on a machine too busy to give it the processor.
// A crash, a kill at the limit, more memory or no answer fails the check, which then exits with 1.

#include "FuzzInput.h"
#include "platform/GbkText.h"
#include "platform/office/DocxFiller.h"
#include "platform/ui/Progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QString check(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("docx")) {
        QTemporaryDir dir;
        try {
            const int replaced = office::DocxFiller({ { QStringLiteral("#收件人姓名#"), QStringLiteral("张三") } })
                                     .fill(path, dir.filePath(QStringLiteral("temp.docx")));
            return QStringLiteral("filled, %1 placeholders").arg(replaced);
        } catch (const office::DocumentError& e) {
            return e.message();
        }
    }
    // A text from the site; a file named *.workbook.txt is a workbook saved as text, opened below as
    // the import opens it.
    if (suffix == QLatin1String("txt") && !path.endsWith(QLatin1String(".workbook.txt"), Qt::CaseInsensitive)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot open");
        QStringList lines = platform::decodeGbk(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // a final line break ends the last line
        QPlainTextEdit box;
        box.setPlainText(lines.join(QLatin1Char('\n')));
        return QStringLiteral("shown as plain text, %1 lines, last: %2")
            .arg(lines.size())
            .arg(lines.value(lines.size() - 1).left(60));
    }
    try {
        // Opened on a worker thread under the progress dialog, as the import window opens it (the
        // worker's stack is no larger than a thread's), and its cells read afterwards.
        ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), path);
        const auto workbook = *progress.runOnWorker<std::unique_ptr<office::Workbook>>(
            [path](const std::atomic_bool&) { return office::Workbook::open(path); });
        fuzzing::readAllCells(*workbook);
        return QStringLiteral("read, sheets: %1").arg(workbook->sheetNames().join(QLatin1Char(',')).left(200));
    } catch (const office::WorkbookError& e) {
        return e.message();
    }
}

// The child: the file's outcome on standard output, under the processor-time limit.
[[noreturn]] void checkInChild(char* program, const char* file, long cpuSeconds)
{
    // The soft limit sends SIGXCPU, which ends the process; the hard one a second later kills it.
    const rlimit cpu { rlim_t(cpuSeconds), rlim_t(cpuSeconds + 1) };
    setrlimit(RLIMIT_CPU, &cpu);
    int argc = 1;
    char* argv[] = { program, nullptr };
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    const QString outcome = check(QString::fromLocal8Bit(file));
    std::printf("%s: %lld ms: %s", file, static_cast<long long>(clock.elapsed()), outcome.toUtf8().constData());
    std::fflush(stdout);
    std::_Exit(0);
}

// The processor time used so far by every process of `group` (the child and the reader programs it
// starts), with what they have waited for of their own children, in clock ticks.
long long groupTicks(pid_t group)
{
    long long ticks = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/stat";
        FILE* file = std::fopen(path.c_str(), "r");
        if (!file)
            continue;
        char line[1024] = {};
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        // The fields after the command's closing parenthesis: state, ppid, pgrp, ... utime (the
        // 12th), stime, cutime, cstime.
        const char* fields = read ? std::strrchr(line, ')') : nullptr;
        if (!fields)
            continue;
        char state = 0;
        long parent = 0, processGroup = 0;
        unsigned long long utime = 0, stime = 0;
        long long cutime = 0, cstime = 0;
        if (std::sscanf(fields + 1, " %c %ld %ld %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld", &state, &parent,
                &processGroup, &utime, &stime, &cutime, &cstime)
                == 7
            && processGroup == group)
            ticks += static_cast<long long>(utime + stime) + cutime + cstime;
    }
    closedir(proc);
    return ticks;
}

long numberAfter(const char* option, const char* value)
{
    char* end = nullptr;
    const long number = value ? std::strtol(value, &end, 10) : 0;
    if (!value || *end || number <= 0) {
        std::fprintf(stderr, "hostile_file_check: %s takes a whole number above 0\n", option);
        std::exit(2);
    }
    return number;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    long cpuSeconds = 2;
    long memoryMb = 300;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(option, "--cpu-seconds") == 0) {
            cpuSeconds = numberAfter(option, value);
            ++i;
        } else if (std::strcmp(option, "--memory-mb") == 0) {
            memoryMb = numberAfter(option, value);
            ++i;
        } else {
            files.push_back(option);
        }
    }
    int failed = 0;
    for (const char* file : files) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("hostile_file_check: fork");
            return 1;
        }
        if (child == 0) {
            // A group of its own, which the reader programs it starts join.
            setpgid(0, 0);
            checkInChild(argv[0], file, cpuSeconds);
        }
        setpgid(child, child);
        int status = 0;
        rusage usage {};
        // Watched every tenth of a second: ended when it has used no processor time for the idle limit.
        const long idleLimitMs = cpuSeconds * 10 * 1000;
        long long ticks = -1;
        long idleMs = 0;
        bool idle = false;
        for (;;) {
            const pid_t ended = wait4(child, &status, WNOHANG, &usage);
            if (ended == child)
                break;
            if (ended < 0 && errno != EINTR) {
                std::perror("hostile_file_check: wait");
                return 1;
            }
            const long long now = groupTicks(child);
            idleMs = now == ticks ? idleMs + 100 : 0;
            ticks = now;
            if (idleMs >= idleLimitMs && !idle) {
                idle = true;
                kill(-child, SIGKILL);
            }
            usleep(100000);
        }
        kill(-child, SIGKILL); // whatever it started and left running
        const long cpuMs = usage.ru_utime.tv_sec * 1000 + usage.ru_utime.tv_usec / 1000 + usage.ru_stime.tv_sec * 1000
            + usage.ru_stime.tv_usec / 1000;
        const long peakMb = usage.ru_maxrss / 1024;
        std::string verdict;
        if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            if (signal == SIGXCPU || (signal == SIGKILL && cpuMs >= cpuSeconds * 1000))
                verdict = "FAILED: not done within " + std::to_string(cpuSeconds) + " s of processor time";
            else if (idle)
                verdict = "FAILED: no answer, " + std::to_string(cpuSeconds * 10) + " s without using the processor";
            else
                verdict = std::string("FAILED: ended by signal ") + strsignal(signal);
            std::printf("%s: ", file);
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            verdict = "FAILED: exit status " + std::to_string(WEXITSTATUS(status));
        } else if (cpuMs > cpuSeconds * 1000) {
            // Ended between the system's looks at the limit, past it.
            verdict = "FAILED: not done within " + std::to_string(cpuSeconds) + " s of processor time";
        } else if (peakMb > memoryMb) {
            verdict = "FAILED: peak memory above " + std::to_string(memoryMb) + " MB";
        }
        std::printf(
            " (%ld ms processor time, peak %ld MB)%s%s\n", cpuMs, peakMb, verdict.empty() ? "" : " ", verdict.c_str());
        std::fflush(stdout);
        if (!verdict.empty())
            failed = 1;
    }
    return failed;
}
