// What a child the program started holds: its open descriptors and its creation mask.
#pragma once

// A stand-in program started in a child's place writes, with childReportCommand(), the descriptors
// of a process (its own, "$$", or its parent's, "$PPID") and its creation mask to a file the test
// waits for. An InheritedDescriptor is a file the test process holds open without close-on-exec,
// as a descriptor the program was started with would be: a child set up as the program's children
// are holds none of it. A child that runs a program of the program's own rather than a stand-in is
// looked at from outside, while it waits, with seenChild().

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class InheritedDescriptor {
public:
    InheritedDescriptor()
    {
        if (m_folder.isValid())
            m_fd = ::open(QFile::encodeName(path()).constData(), O_RDWR | O_CREAT, 0600);
    }
    ~InheritedDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InheritedDescriptor(const InheritedDescriptor&) = delete;
    InheritedDescriptor& operator=(const InheritedDescriptor&) = delete;

    bool isOpen() const { return m_fd >= 0 && !(::fcntl(m_fd, F_GETFD) & FD_CLOEXEC); }
    QString path() const { return m_folder.filePath(QStringLiteral("inherited-descriptor")); }

private:
    QTemporaryDir m_folder;
    int m_fd = -1;
};

// Shell lines that write the descriptors of the process `pid` ("$$", "$PPID") and the shell's
// creation mask ("umask 0077") to `report`, whole once it is there.
inline QByteArray childReportCommand(const QString& report, const QByteArray& pid = "$$")
{
    const QByteArray file = QFile::encodeName(report);
    return "{ /bin/ls -l /proc/" + pid + "/fd/; echo \"umask $(umask)\"; } > '" + file + ".part' && /bin/mv '" + file
        + ".part' '" + file + "'\n";
}

// The report once it is there, waiting a bounded time for it; empty when none came.
inline QByteArray waitForChildReport(const QString& report, int timeoutMs = 120000)
{
    if (!QTest::qWaitFor([&] { return QFile::exists(report); }, timeoutMs))
        return {};
    QFile file(report);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The /proc folder of this process's child running the program named `programName`; empty while
// there is no such child (or it has not yet become that program).
inline QString childFolder(const QString& programName)
{
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        const QString folder = QStringLiteral("/proc/") + process;
        QFile stat(folder + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold anything, so the fields after its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() >= 2 && fields[1].toLongLong() == ::getpid()
            && QFileInfo(QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget()).fileName() == programName)
            return folder;
    }
    return {};
}

// What the descriptors of this process's child running the program named `programName` lead to,
// one a line, and the lines of its status (its creation mask, "Umask:\t0077"), as they are while it
// runs; empty while there is no such child.
struct ChildSeen {
    QByteArray descriptors;
    QByteArray status;
    bool isEmpty() const { return descriptors.isEmpty(); }
};

inline ChildSeen seenChild(const QString& programName)
{
    const QString folder = childFolder(programName);
    if (folder.isEmpty())
        return {};
    ChildSeen seen;
    // Read as they are: a pipe's "pipe:[…]" is no path to resolve.
    const QDir descriptors(folder + QStringLiteral("/fd"));
    for (const QString& descriptor : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t size
            = ::readlink(QFile::encodeName(descriptors.filePath(descriptor)).constData(), target, sizeof target);
        seen.descriptors += descriptor.toUtf8() + " -> " + QByteArray(target, int(std::max<ssize_t>(size, 0))) + '\n';
    }
    QFile status(folder + QStringLiteral("/status"));
    if (status.open(QIODevice::ReadOnly))
        seen.status = status.readAll();
    return seen;
}

} // namespace testsupport
