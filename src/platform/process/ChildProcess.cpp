#include "platform/process/ChildProcess.h"

#include "platform/process/Interrupted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace process {

namespace {

    // A wrapper script is read this far for the launchers it names.
    constexpr qint64 MostWrapperBytes = 64 * 1024;

    // Every descriptor above the standard streams is marked close-on-exec rather than closed: Qt's
    // own pipe, which tells the parent whether the program could be started, must stay open up to
    // the exec (it is close-on-exec already). Runs between fork and exec: system calls only.
    void closeOnExecAboveStandardStreams()
    {
        if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
            return;
        // A kernel before 5.11: each descriptor the limit allows.
        rlimit limit {};
        const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            ? std::min<rlim_t>(limit.rlim_cur, rlim_t(1) << 20)
            : rlim_t(1) << 16;
        for (rlim_t fd = 3; fd < most; ++fd)
            ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    }

    // soffice.bin beside `launcher` once its links are resolved; empty when there is none.
    QString programBeside(const QString& launcher)
    {
        const QString canonical = QFileInfo(launcher).canonicalFilePath();
        if (canonical.isEmpty())
            return {};
        const QString beside = QFileInfo(canonical).absolutePath() + QStringLiteral("/soffice.bin");
        return QFileInfo(beside).isExecutable() ? beside : QString();
    }

    // The launchers a wrapper script names: each path it holds that ends in soffice or soffice.bin,
    // and, where it runs soffice by name, every other soffice on PATH in turn. Read, never run.
    QStringList launchersNamedBy(const QString& wrapper)
    {
        QFile file(wrapper);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray text = file.read(MostWrapperBytes);
        if (!text.startsWith("#!"))
            return {};
        static const QRegularExpression Apart(QStringLiteral(R"([\s"'`;&|()=<>]+)"));
        QStringList named;
        bool byName = false;
        for (const QString& word : QString::fromLocal8Bit(text).split(Apart, Qt::SkipEmptyParts)) {
            const QString name = word.section(QLatin1Char('/'), -1);
            if (name != QLatin1String("soffice") && name != QLatin1String("soffice.bin"))
                continue;
            if (word.startsWith(QLatin1Char('/')))
                named << word;
            else if (word == name)
                byName = true;
        }
        if (byName) {
            const QString self = QFileInfo(wrapper).canonicalFilePath();
            for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
                const QString other = QDir(folder).filePath(QStringLiteral("soffice"));
                if (QFileInfo(other).isExecutable() && QFileInfo(other).canonicalFilePath() != self)
                    named << other;
            }
        }
        return named;
    }

    void privateChild()
    {
        closeOnExecAboveStandardStreams();
        ::umask(077);
    }

} // namespace

QString officeProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

QString officeBinary()
{
    const QString launcher = officeProgram();
    if (launcher.isEmpty())
        return {};
    const QString beside = programBeside(launcher);
    if (!beside.isEmpty())
        return beside;
    for (const QString& named : launchersNamedBy(launcher)) {
        const QString program = programBeside(named);
        if (!program.isEmpty())
            return program;
    }
    return QFileInfo(launcher).canonicalFilePath();
}

QString officeInstallation(const QString& binary)
{
    const QFileInfo folder(QFileInfo(binary).absolutePath());
    const bool installed
        = QFileInfo(binary).fileName() == QLatin1String("soffice.bin") && folder.fileName() == QLatin1String("program");
    return installed ? folder.absolutePath() : binary;
}

void setUpChild(QProcess& process, void (*inChild)())
{
    process.setChildProcessModifier([inChild] {
        privateChild();
        if (inChild)
            inChild();
    });
}

bool startDetachedChild(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return false;
    // Qt's own detached start runs no child set-up, so the child is made here: a session of its
    // own, a grandchild so that it is no child of this program, whose exec or failure to exec is
    // told through a pipe that closes on the exec. Everything is made before the fork: between
    // fork and exec only system calls run.
    const QByteArray file = QFile::encodeName(program);
    std::vector<QByteArray> words { file };
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        ::signal(SIGPIPE, SIG_DFL);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        privateChild();
        ::execv(file.constData(), argv.data());
        const int failure = errno;
        [[maybe_unused]] const ssize_t written = ::write(told[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(told[1]);
    int status = 0;
    if (child > 0)
        process::retryInterrupted([&] { return ::waitpid(child, &status, 0); });
    int failure = 0;
    const ssize_t got = process::retryInterrupted([&] { return ::read(told[0], &failure, sizeof failure); });
    ::close(told[0]);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

pid_t startChildWithStreams(const QString& program, const QByteArrayList& arguments, int input, int output)
{
    // Everything is made before the fork: between fork and exec only system calls run. Whether
    // the program could be started is told through a pipe that closes on the exec.
    QByteArray file = QFile::encodeName(program);
    QByteArrayList words = arguments;
    std::vector<char*> argv { file.data() };
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int error = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (in < 0 || error < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0
            || ::dup2(error, STDERR_FILENO) < 0) {
            const int failure = errno;
            [[maybe_unused]] const ssize_t written = ::write(told[1], &failure, sizeof failure);
            ::_exit(127);
        }
        // A stream that already had its number keeps its close-on-exec from dup2's no-op.
        for (const int stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
            ::fcntl(stream, F_SETFD, 0);
        privateChild();
        ::execve(file.constData(), argv.data(), environ);
        const int failure = errno;
        [[maybe_unused]] const ssize_t written = ::write(told[1], &failure, sizeof failure);
        ::_exit(127);
    }
    const int forkError = errno;
    ::close(told[1]);
    if (child < 0) {
        ::close(told[0]);
        errno = forkError;
        return -1;
    }
    int failure = 0;
    const ssize_t got = process::retryInterrupted([&] { return ::read(told[0], &failure, sizeof failure); });
    ::close(told[0]);
    if (got == 0)
        return child;
    process::retryInterrupted([&] { return ::waitpid(child, nullptr, 0); });
    errno = got == sizeof failure ? failure : EIO;
    return -1;
}

void setUpOfficeChild(QProcess& process, void (*inChild)())
{
    process.setChildProcessModifier([inChild] {
        privateChild();
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (inChild)
            inChild();
    });
}

void killOfficeGroup(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    if (process.processId() > 0)
        ::kill(-pid_t(process.processId()), SIGKILL);
    process.kill();
    process.waitForFinished(-1);
}

} // namespace process
