#include "platform/libreoffice/OfficeSockets.h"

#include "platform/FolderFiles.h"
#include "platform/RunFolder.h"
#include "platform/libreoffice/OfficePipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace process {

namespace {

    // Whether `path` is a name LibreOffice gives its sockets in a folder it makes them in.
    bool isOfficeSocketPath(const QString& path)
    {
        const QFileInfo info(path);
        return officePipeFolders().contains(info.path()) && info.fileName().startsWith(officeSocketPrefix())
            && !path.contains(QLatin1Char('\n'));
    }

} // namespace

OfficeSockets::OfficeSockets(QStringList paths)
    : m_paths(std::move(paths))
{
}

OfficeSockets OfficeSockets::boundBy(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(pid);
    const QHash<quint64, QString> bound = boundUnixSockets();
    QStringList paths;
    for (const QString& name : QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[PATH_MAX];
        const ssize_t size = ::readlink(
            QFile::encodeName(descriptors + QLatin1Char('/') + name).constData(), target, sizeof target - 1);
        if (size <= 0)
            continue;
        // A socket's descriptor leads to socket:[<inode>].
        const QByteArray link(target, size);
        if (!link.startsWith("socket:[") || !link.endsWith(']'))
            continue;
        bool isInode = false;
        const quint64 inode = link.mid(8, link.size() - 9).toULongLong(&isInode);
        const QString path = isInode ? bound.value(inode) : QString();
        if (!path.isEmpty() && isOfficeSocketPath(path) && !paths.contains(path))
            paths.append(path);
    }
    return OfficeSockets(paths);
}

OfficeSockets OfficeSockets::fromList(const QByteArray& list)
{
    QStringList paths;
    for (const QByteArray& line : list.split('\n')) {
        const QString path = QFile::decodeName(line);
        if (isOfficeSocketPath(path) && !paths.contains(path))
            paths.append(path);
    }
    return OfficeSockets(paths);
}

QByteArray OfficeSockets::list() const
{
    QByteArray list;
    for (const QString& path : m_paths)
        list += QFile::encodeName(path) + '\n';
    return list;
}

void OfficeSockets::remove() const
{
    for (const QString& path : m_paths) {
        const QFileInfo info(path);
        removeOfficeSocket(info.path(), info.fileName());
    }
}

void removeListedOfficeSockets(const QString& runFolder)
{
    using namespace platform;
    try {
        const auto list
            = FolderFiles(runFolder, Place::ShopFolder).read(QLatin1String(OfficeSocketsListName), 64 * 1024);
        if (list)
            OfficeSockets::fromList(*list).remove();
    } catch (const PlantedAtName&) {
        // Something else at the list's name is no list of the program's.
    } catch (const FolderFileFailure&) {
    }
}

void removeWhatKilledRunsAndTheirOfficesLeft()
{
    platform::removeWhatKilledRunsLeft(&removeListedOfficeSockets);
    for (const QString& folder : officePipeFolders())
        removeLeftOfficePipes(folder);
}

} // namespace process
