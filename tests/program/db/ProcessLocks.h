#pragma once

// What /proc/locks says of this process's locks: the lock tests and the committing program ask
// whether a descriptor closed elsewhere has taken SQLite's own locks with it.

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// Whether /proc/locks lists a POSIX lock of this process on the file at `path`; false too when
// the file or /proc/locks cannot be read.
inline bool holdsPosixLock(const QString& path)
{
    struct stat file = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // "1: POSIX  ADVISORY  READ 1234 08:01:5678 1073741826 1073742335"
    const QString inode = QStringLiteral(":%1").arg(file.st_ino);
    const QString pid = QString::number(::getpid());
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        if (fields.size() >= 6 && fields[1] == QLatin1String("POSIX") && fields[4] == pid && fields[5].endsWith(inode))
            return true;
    }
    return false;
}

} // namespace testsupport
