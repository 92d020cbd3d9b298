#include "platform/libreoffice/OfficePipe.h"

#include "platform/FolderFiles.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace process {

namespace {

    const QString OwnPipePrefix = QStringLiteral("quorvella_");

    // `folder` opened as a folder of the program's; none where it cannot be (missing, or a link).
    std::optional<platform::FolderFiles> openedFolder(const QString& folder)
    {
        try {
            return platform::FolderFiles(folder, platform::Place::ShopFolder);
        } catch (const platform::PlantedAtName&) {
            // A link, or no folder, at the name: no socket of LibreOffice's is there to remove.
        } catch (const platform::FolderFileFailure&) {
            // Missing or not to be opened: nothing there to remove either.
        }
        return std::nullopt;
    }

    // Whether a live process still has the socket at `path` bound.
    bool stillBound(const QString& path) { return boundUnixSockets().values().contains(path); }

} // namespace

QString officeSocketPrefix() { return QStringLiteral("OSL_PIPE_%1_").arg(::getuid()); }

QHash<quint64, QString> boundUnixSockets()
{
    QHash<quint64, QString> bound;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return bound;
    table.readLine(); // the heading
    // Num RefCount Protocol Flags Type St Inode Path: the path is the rest of the line, spaces and
    // all, and missing for a socket bound to no name.
    for (QByteArray line = table.readLine(); !line.isEmpty(); line = table.readLine()) {
        if (line.endsWith('\n'))
            line.chop(1);
        qsizetype at = 0;
        QByteArray inode;
        for (int field = 0; field < 7; ++field) {
            while (at < line.size() && line[at] == ' ')
                ++at;
            const qsizetype end = line.indexOf(' ', at);
            const QByteArray value = line.mid(at, end < 0 ? -1 : end - at);
            if (field == 6)
                inode = value;
            at = end < 0 ? line.size() : end;
        }
        bool isInode = false;
        const quint64 number = inode.toULongLong(&isInode);
        const QByteArray path = at < line.size() ? line.mid(at + 1) : QByteArray();
        if (isInode && path.startsWith('/'))
            bound.insert(number, QFile::decodeName(path));
    }
    return bound;
}

void removeOfficeSocket(const QString& folder, const QString& name)
{
    if (const std::optional<platform::FolderFiles> opened = openedFolder(folder))
        opened->removeOwnSocket(name, &stillBound);
}

QString officePipeName(int number) { return OwnPipePrefix + QStringLiteral("%1_%2").arg(::getpid()).arg(number); }

QStringList officePipeFolders() { return { QStringLiteral("/tmp"), QStringLiteral("/var/tmp") }; }

void removeOfficePipe(const QString& name)
{
    for (const QString& folder : officePipeFolders())
        removeOfficeSocket(folder, officeSocketPrefix() + name);
}

void removeLeftOfficePipes(const QString& folder)
{
    const std::optional<platform::FolderFiles> opened = openedFolder(folder);
    if (!opened)
        return;
    const QString prefix = officeSocketPrefix() + OwnPipePrefix;
    const QStringList names = QDir(folder).entryList({ prefix + QLatin1Char('*') }, QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        // quorvella_<pid>_<n>: both numbers, or it is no name of the program's.
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('_'));
        bool isPid = false;
        bool isNumber = false;
        const pid_t pid = parts.size() == 2 ? pid_t(parts[0].toLongLong(&isPid)) : 0;
        if (parts.size() == 2)
            parts[1].toUInt(&isNumber);
        if (!isPid || !isNumber || pid <= 0 || pid == ::getpid())
            continue;
        // A process of another account answers EPERM: running.
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        opened->removeOwnSocket(name, &stillBound);
    }
}

} // namespace process
