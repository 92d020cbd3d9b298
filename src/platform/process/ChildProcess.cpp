#include "platform/process/ChildProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace process {

QString officeProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

QString officeBinary()
{
    const QString soffice = QFileInfo(officeProgram()).canonicalFilePath();
    if (soffice.isEmpty())
        return {};
    const QString beside = QFileInfo(soffice).absolutePath() + QStringLiteral("/soffice.bin");
    return QFileInfo(beside).isExecutable() ? beside : soffice;
}

void setUpOfficeChild(QProcess& process, void (*inChild)())
{
    process.setChildProcessModifier([inChild] {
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
