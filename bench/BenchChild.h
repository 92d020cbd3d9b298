#pragma once

// A program run as a process of its own, for the benchmarks that measure a first use after start
// and the peak memory of one job.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchchild {

struct ChildRun {
    bool ok = false;
    double seconds = 0; // wall time of the whole process
    double peakMiB = 0;
    QByteArray output;
};

// Runs a program to its end, with its standard output caught (in `folder`), and takes its peak
// memory. The
// program runs under GNU time, which starts it from its own small process: the peak of a process
// started straight from this one would count this process's memory too.
inline ChildRun runChild(const QStringList& command, const QString& folder)
{
    ChildRun run;
    const QString outputFile = folder + QStringLiteral("/child-output.txt");
    const QString usageFile = folder + QStringLiteral("/child-usage.txt");
    std::vector<QByteArray> arguments { "/usr/bin/time", "-f", "%M", "-o", QFile::encodeName(usageFile) };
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
    const auto start = std::chrono::steady_clock::now();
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
    if (usageText.open(QIODevice::ReadOnly))
        run.peakMiB = usageText.readAll().trimmed().split('\n').last().toDouble() / 1024.0;
    QFile output(outputFile);
    if (output.open(QIODevice::ReadOnly))
        run.output = output.readAll();
    return run;
}

} // namespace benchchild
