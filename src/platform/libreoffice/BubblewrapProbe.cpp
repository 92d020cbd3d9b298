#include "platform/libreoffice/BubblewrapProbe.h"

#include "platform/libreoffice/SandboxArguments.h"

#include "platform/process/ChildProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <mutex>

namespace office::sandbox {

QString userManagerScope()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemd-run"));
    if (runtime.isEmpty() || program.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/systemd/private")))
        return QString();
    // Asked once for the session and the systemd-run it names: the answer holds while they do.
    static std::mutex mutex;
    static QString askedOf;
    static QString scope;
    const QString asking = runtime + QLatin1Char('\n') + program;
    const std::lock_guard lock(mutex);
    if (asking == askedOf)
        return scope;
    // Started as every child of the program is: nothing of the program's open in it.
    QProcess probe;
    process::setUpChild(probe);
    // Asked with the bounds the sandbox's scope asks for: a manager that cannot apply one (a controller
    // not handed to the user) is not taken, and the sandbox is held as where none answers.
    probe.start(program, scopeArguments() + QStringList { QStringLiteral("/bin/true") });
    const bool answers
        = probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    if (!answers)
        probe.kill();
    askedOf = asking;
    scope = answers ? program : QString();
    return scope;
}

} // namespace office::sandbox
