#include "platform/office/DocumentLock.h"

#include "platform/FolderFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace office {

namespace {

    // The fields of a lock's line: user name, system user, host, time, profile.
    constexpr int HostField = 2;

    bool isNumber(const char* name)
    {
        if (!*name)
            return false;
        for (; *name; ++name) {
            if (*name < '0' || *name > '9')
                return false;
        }
        return true;
    }

} // namespace

bool isFileOpenByAnyProcess(const QString& path)
{
    const QByteArray target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    if (target.isEmpty())
        return false;
    DIR* processes = opendir("/proc");
    if (!processes)
        return false;
    bool open = false;
    while (const dirent* process = readdir(processes)) {
        if (!isNumber(process->d_name))
            continue;
        const QByteArray folder = QByteArray("/proc/") + process->d_name + "/fd";
        DIR* descriptors = opendir(folder.constData());
        if (!descriptors)
            continue; // another user's process, or one that has just ended
        while (const dirent* descriptor = readdir(descriptors)) {
            if (!isNumber(descriptor->d_name))
                continue;
            char link[4096];
            const QByteArray linkPath = folder + '/' + descriptor->d_name;
            const ssize_t length = readlink(linkPath.constData(), link, sizeof link);
            if (length == target.size() && std::memcmp(link, target.constData(), size_t(length)) == 0) {
                open = true;
                break;
            }
        }
        closedir(descriptors);
        if (open)
            break;
    }
    closedir(processes);
    return open;
}

DocumentLock::DocumentLock(const QString& documentPath)
    : m_documentPath(documentPath)
{
    const QFileInfo document(documentPath);
    m_lockPath = document.absolutePath() + QStringLiteral("/.~lock.") + document.fileName() + QLatin1Char('#');
}

bool DocumentLock::isHeld()
{
    // Looked at only as LibreOffice's own file: a pipe put at its name would hold the export up for
    // good, a link would have another file read and, found stale, removed.
    const platform::FolderFiles folder = platform::FolderFiles::holding(m_lockPath, platform::Place::ShopFolder);
    const QString name = QFileInfo(m_lockPath).fileName();
    std::optional<QByteArray> lock;
    try {
        lock = folder.read(name, 4096);
    } catch (const platform::FolderFileFailure&) {
        // A lock that cannot be read is kept as it is: nothing here can tell whose it is.
        return true;
    }
    if (!lock)
        return false;
    const QStringList fields = QString::fromUtf8(lock->indexOf('\n') < 0 ? *lock : lock->left(lock->indexOf('\n')))
                                   .trimmed()
                                   .split(QLatin1Char(','));
    const bool otherHost = fields.size() > HostField && !fields.at(HostField).isEmpty()
        && fields.at(HostField) != QSysInfo::machineHostName();
    if (otherHost || isFileOpenByAnyProcess(m_documentPath))
        return true;
    folder.remove(name);
    return false;
}

} // namespace office
