#include "platform/RunFolder.h"

#include "platform/FileTree.h"
#include "platform/FolderFiles.h"
#include "platform/process/OfficeSockets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

    struct ThisRun {
        QMutex mutex;
        QString folder;
    };

    ThisRun& thisRun()
    {
        static ThisRun run;
        return run;
    }

    void removeThisRunFolder()
    {
        const QString folder = thisRun().folder;
        if (!folder.isEmpty())
            removeTree(folder);
    }

    // Whether process `pid` has ended: a signal 0 to it finds no process (a process of another
    // user answers EPERM and counts as running).
    bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    // The sockets the killed run's LibreOffice left in /tmp, which the run listed in its folder.
    void removeListedOfficeSockets(const QString& folder)
    {
        try {
            const auto list
                = FolderFiles(folder, Place::ShopFolder).read(QLatin1String(process::OfficeSocketsListName), 64 * 1024);
            if (list)
                process::OfficeSockets::fromList(*list).remove();
        } catch (const Refusal&) {
            // Something else at the list's name is no list of the program's.
        }
    }

} // namespace

QString makeRunFolder(const QString& parent, pid_t pid)
{
    QByteArray name = QFile::encodeName(parent) + '/' + RunFolderPrefix + QByteArray::number(qint64(pid)) + "-XXXXXX";
    if (!::mkdtemp(name.data()))
        throw FolderFileFailure(QFile::decodeName(name), errno);
    return QFile::decodeName(name);
}

QString runFolder()
{
    ThisRun& run = thisRun();
    const QMutexLocker lock(&run.mutex);
    if (run.folder.isEmpty()) {
        run.folder = makeRunFolder(QDir::tempPath(), ::getpid());
        std::atexit(&removeThisRunFolder);
    }
    return run.folder;
}

void removeLeftRunFolders(const QString& parent)
{
    const QDir folder(parent);
    const QString prefix = QLatin1String(RunFolderPrefix);
    for (const QString& name : folder.entryList({ prefix + QStringLiteral("*") }, QDir::AllEntries | QDir::System)) {
        bool isPid = false;
        const pid_t pid = pid_t(name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&isPid));
        if (!isPid || pid <= 0 || pid == ::getpid())
            continue;
        const QString path = folder.filePath(name);
        struct stat entry = {};
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 || !S_ISDIR(entry.st_mode)
            || entry.st_uid != ::getuid() || !processGone(pid))
            continue;
        removeListedOfficeSockets(path);
        removeTree(path);
    }
}

} // namespace platform
