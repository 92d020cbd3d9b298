// Sockets at a name, as LibreOffice makes its pipes, for the tests of what the program removes of
// them: one left by a process that has ended, one a live process listens on.
#pragma once

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

inline bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    return true;
}

// A socket bound to `path` and listened on: the descriptor, to be closed by the caller; -1 when it
// cannot be made.
inline int listeningSocket(const QString& path)
{
    sockaddr_un address;
    if (!socketAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0
        && (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket at `path` whose process has let go of it, as one a killed process leaves.
inline bool makeSocket(const QString& path)
{
    const int fd = listeningSocket(path);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// Whether something answers at the socket `path`: a socket left by an ended process refuses.
inline bool socketAnswers(const QString& path)
{
    sockaddr_un address;
    if (!socketAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return answers;
}

// The names in `folder` of the sockets process `pid` has bound: its descriptors' sockets, looked up
// by inode in /proc/net/unix. What a test's LibreOffice made, told from what others running beside
// it make in the same /tmp meanwhile.
inline QStringList socketsBoundBy(qint64 pid, const QString& folder)
{
    QSet<QByteArray> inodes;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
        char target[64] = {};
        const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
        const QByteArray socket(target, size > 0 ? size : 0);
        if (socket.startsWith("socket:[") && socket.endsWith(']'))
            inodes.insert(socket.mid(8, socket.size() - 9));
    }
    QStringList names;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return names;
    const QString prefix = folder + QLatin1Char('/');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || !inodes.contains(fields[6]))
            continue;
        const QString path = QFile::decodeName(fields[7]);
        if (path.startsWith(prefix))
            names.append(path.mid(prefix.size()));
    }
    return names;
}

} // namespace testsupport
