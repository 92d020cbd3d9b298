#include "platform/office/DocumentLock.h"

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
    QFile lock(m_lockPath);
    if (!lock.exists())
        return false;
    // A lock that cannot be read is kept as it is: nothing here can tell whose it is.
    if (!lock.open(QIODevice::ReadOnly))
        return true;
    const QStringList fields = QString::fromUtf8(lock.readLine(4096)).trimmed().split(QLatin1Char(','));
    lock.close();
    const bool otherHost = fields.size() > HostField && !fields.at(HostField).isEmpty()
        && fields.at(HostField) != QSysInfo::machineHostName();
    if (otherHost || isFileOpenByAnyProcess(m_documentPath))
        return true;
    QFile::remove(m_lockPath);
    return false;
}

} // namespace office
