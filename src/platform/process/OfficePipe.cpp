#include "platform/process/OfficePipe.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace process {

namespace {

    // LibreOffice's own prefix, with the account's user id.
    QString socketPrefix() { return QStringLiteral("OSL_PIPE_%1_").arg(::getuid()); }

    const QString OwnPipePrefix = QStringLiteral("quorvella_");

    // Removes `name` from `folder` when it is a socket of this account's; unlink removes a link
    // itself, never what it leads to, but only a socket is LibreOffice's doing.
    void removeSocket(const QString& folder, const QString& name)
    {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        const QByteArray entry = QFile::encodeName(name);
        struct stat there = {};
        if (::fstatat(fd, entry.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(there.st_mode)
            && there.st_uid == ::getuid())
            ::unlinkat(fd, entry.constData(), 0);
        ::close(fd);
    }

} // namespace

QString officePipeName(int number) { return OwnPipePrefix + QStringLiteral("%1_%2").arg(::getpid()).arg(number); }

QStringList officePipeFolders() { return { QStringLiteral("/tmp"), QStringLiteral("/var/tmp") }; }

void removeOfficePipe(const QString& name)
{
    for (const QString& folder : officePipeFolders())
        removeSocket(folder, socketPrefix() + name);
}

void removeLeftOfficePipes(const QString& folder)
{
    const QString prefix = socketPrefix() + OwnPipePrefix;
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
        removeSocket(folder, name);
    }
}

} // namespace process
