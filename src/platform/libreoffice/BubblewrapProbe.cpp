#include "platform/libreoffice/BubblewrapProbe.h"

#include "platform/libreoffice/SandboxArguments.h"

#include "platform/process/ChildProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <mutex>

namespace office::sandbox {

namespace {

    // The manager's answer, asked once for the session and the systemd-run it names: it holds while
    // they do, or until the manager refuses a scope it answered for.
    std::mutex g_scopeMutex;
    QString g_askedOf;
    QString g_scope;

} // namespace

QString userManagerScope()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemd-run"));
    if (runtime.isEmpty() || program.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/systemd/private")))
        return QString();
    const QString asking = runtime + QLatin1Char('\n') + program;
    const std::lock_guard lock(g_scopeMutex);
    if (asking == g_askedOf)
        return g_scope;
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
    g_askedOf = asking;
    g_scope = answers ? program : QString();
    return g_scope;
}

void scopeRefused(const QString& scope)
{
    const std::lock_guard lock(g_scopeMutex);
    if (g_scope == scope)
        g_scope.clear();
}

} // namespace office::sandbox
