#include "platform/libreoffice/ResultCopy.h"

#include "platform/libreoffice/SandboxArguments.h"
#include "platform/libreoffice/SandboxBounds.h"
#include "platform/process/Interrupted.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace office::sandbox {

namespace {

    // How far ahead of the real clock the result's copy reads the time (a test's: setCopyClockAhead).
    std::atomic<std::chrono::milliseconds> g_copyClockAhead = std::chrono::milliseconds(0);

    // Whether the result's copy, by its clock, has passed `deadline`.
    bool copyPassed(const QDeadlineTimer& deadline)
    {
        return deadline.remainingTimeAsDuration() <= g_copyClockAhead.load();
    }

    // A file whose size passes the room it takes on the disk by more than this has holes: bytes
    // that were never written, which reading would make into real zeros.
    constexpr qint64 HoleSlackBytes = 64 << 10;

} // namespace

HeldOut::~HeldOut()
{
    if (folder.isOpen())
        std::thread([held = std::move(folder)]() mutable { held.close(); }).detach();
}

void setCopyClockAhead(std::chrono::milliseconds ahead) { g_copyClockAhead = ahead; }

platform::Descriptor openSandboxFolder(qint64 sandboxProcess, const char* folder)
{
    if (sandboxProcess <= 0)
        return {};
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(sandboxProcess));
    if (!children.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& child : children.read(4096).split(' ')) {
        bool ok = false;
        const qint64 pid = child.trimmed().toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QByteArray path
            = "/proc/" + QByteArray::number(pid) + "/root" + QFile::encodeName(Root) + '/' + QByteArray(folder);
        platform::Descriptor held(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct statfs filesystem { };
        if (held.isOpen() && ::fstatfs(held.get(), &filesystem) == 0 && filesystem.f_type == TMPFS_MAGIC)
            return held;
    }
    return {};
}

Taken takeResult(const QString& work, const platform::Descriptor& heldOut, const QString& name, const QString& target,
    const QDeadlineTimer& deadline, const std::atomic_bool& cancelled, QString& failure)
{
    const platform::Descriptor folder(
        ::open(QFile::encodeName(work).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        failure = QString::fromLocal8Bit(::strerror(errno));
        return Taken::Failed;
    }
    const platform::Descriptor out(heldOut.isOpen()
            ? ::fcntl(heldOut.get(), F_DUPFD_CLOEXEC, 0)
            : ::openat(folder.get(), "out", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (out.get() < 0)
        return errno == ENOENT ? Taken::Missing : Taken::Unsafe;
    const platform::Descriptor file(::openat(
        out.get(), QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return errno == ENOENT ? Taken::Missing : Taken::Unsafe;
    struct stat status { };
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return Taken::Unsafe;
    const qint64 size = status.st_size;
    if (size > resultBound())
        return Taken::TooLarge;
    if (size > qint64(status.st_blocks) * 512 + HoleSlackBytes)
        return Taken::Sparse;
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        failure = copy.errorString();
        return Taken::Failed;
    }
    const auto drop = [&copy](Taken why) {
        copy.remove();
        return why;
    };
    std::vector<char> buffer(1 << 20);
    for (qint64 total = 0; total < size;) {
        if (cancelled)
            return drop(Taken::Cancelled);
        if (copyPassed(deadline))
            return drop(Taken::TimedOut);
        const ssize_t got = process::retryInterrupted([&] {
            return ::read(file.get(), buffer.data(), size_t(std::min<qint64>(qint64(buffer.size()), size - total)));
        });
        if (got < 0) {
            failure = QString::fromLocal8Bit(::strerror(errno));
            return drop(Taken::Failed);
        }
        if (got == 0)
            break;
        total += got;
        if (copy.write(buffer.data(), got) != got) {
            failure = copy.errorString();
            return drop(Taken::Failed);
        }
    }
    return Taken::Copied;
}

} // namespace office::sandbox
