#include "platform/office/BubblewrapProbe.h"

#include "platform/process/ChildProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <mutex>

namespace office::sandbox {

namespace {
    // How often the wait for bubblewrap's help looks at `stopped`.
    constexpr int PollMilliseconds = 25;
} // namespace

QString userManagerScope()
{
    static const QString scope = [] {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString program = QStandardPaths::findExecutable(QStringLiteral("systemd-run"));
        if (runtime.isEmpty() || program.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/systemd/private")))
            return QString();
        // Started as every child of the program is: nothing of the program's open in it.
        QProcess probe;
        process::setUpChild(probe);
        probe.start(program,
            { QStringLiteral("--user"), QStringLiteral("--scope"), QStringLiteral("--quiet"),
                QStringLiteral("--collect"), QStringLiteral("/bin/true") });
        const bool answers
            = probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
        if (!answers)
            probe.kill();
        return answers ? program : QString();
    }();
    return scope;
}

std::optional<bool> disablesUserNamespaces(const QString& bwrap, const std::function<bool()>& stopped)
{
    static std::mutex knownMutex;
    static QHash<QString, bool> known;
    {
        const std::lock_guard lock(knownMutex);
        if (const auto found = known.constFind(bwrap); found != known.cend())
            return *found;
    }
    QProcess help;
    help.setStandardInputFile(QProcess::nullDevice());
    help.setStandardErrorFile(QProcess::nullDevice());
    process::setUpOfficeChild(help);
    help.start(bwrap, { QStringLiteral("--help") });
    const QDeadlineTimer answer(5000);
    while (help.state() != QProcess::NotRunning && !help.waitForFinished(PollMilliseconds)) {
        if (stopped()) {
            process::killOfficeGroup(help);
            return std::nullopt;
        }
        if (answer.hasExpired()) {
            process::killOfficeGroup(help);
            break;
        }
    }
    const bool disables
        = help.exitStatus() == QProcess::NormalExit && help.readAllStandardOutput().contains("--disable-userns");
    const std::lock_guard lock(knownMutex);
    known.insert(bwrap, disables);
    return disables;
}

} // namespace office::sandbox
