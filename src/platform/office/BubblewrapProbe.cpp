#include "platform/office/BubblewrapProbe.h"

#include "platform/process/ChildProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace office::sandbox {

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

} // namespace office::sandbox
