#include "platform/libreoffice/SandboxWorkFolder.h"

#include "platform/FileTree.h"
#include "platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace office::sandbox {

namespace {

    // Where a work folder is made: the run's private folder, which goes with the run, and at the
    // next start after a kill; the temporary folder itself where that folder cannot be made (the
    // next calculation then removes what a killed program left there).
    QString workFolderParent()
    {
        try {
            return platform::runFolder();
        } catch (const platform::Refusal&) {
            return QDir::tempPath();
        } catch (const platform::FolderFileFailure&) {
            return QDir::tempPath();
        }
    }

} // namespace

WorkFolder::WorkFolder()
    : m_dir(
        QDir(workFolderParent()).filePath(WorkFolderPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX")))
{
    m_dir.setAutoRemove(false);
}

WorkFolder::~WorkFolder()
{
    if (m_dir.isValid())
        platform::removeTree(m_dir.path());
}

void removeLeftWorkFolders()
{
    const QDir temporary(QDir::tempPath());
    const QStringList names = temporary.entryList(
        { WorkFolderPrefix + QLatin1Char('*') }, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.mid(WorkFolderPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat status { };
        const QByteArray path = QFile::encodeName(temporary.filePath(name));
        if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid())
            platform::removeTree(temporary.filePath(name));
    }
}

} // namespace office::sandbox
