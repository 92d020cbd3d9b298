#include "platform/libreoffice/ResultCopy.h"

#include "platform/FolderFiles.h"
#include "platform/libreoffice/SandboxArguments.h"
#include "platform/libreoffice/SandboxBounds.h"
#include "platform/process/Interrupted.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>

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
    // Written beside the target's name in the run's folder and renamed over it once whole: a link
    // planted at the name is refused, never written through, and a copy stopped half-way leaves
    // nothing at the name. The folder goes with the run, so nothing waits for the disk.
    Taken stopped = Taken::Copied;
    qint64 total = 0;
    const auto next = [&](char* buffer, qint64 room) -> qint64 {
        if (total >= size)
            return 0;
        if (cancelled) {
            stopped = Taken::Cancelled;
            return -1;
        }
        if (copyPassed(deadline)) {
            stopped = Taken::TimedOut;
            return -1;
        }
        const ssize_t got = process::retryInterrupted(
            [&] { return ::read(file.get(), buffer, size_t(std::min(room, size - total))); });
        if (got < 0) {
            failure = QString::fromLocal8Bit(::strerror(errno));
            stopped = Taken::Failed;
            return -1;
        }
        total += got;
        return got;
    };
    try {
        if (!platform::FolderFiles::holding(target, platform::Place::ShopFolder)
                 .writeFrom(QFileInfo(target).fileName(), next, platform::FolderFiles::Durability::Scratch))
            return stopped;
    } catch (const platform::Refusal& refused) {
        // Something planted at the name, or a file the program holds.
        failure = refused.text();
        return Taken::Failed;
    } catch (const platform::FolderFileFailure& failed) {
        failure = failed.text();
        return Taken::Failed;
    }
    return Taken::Copied;
}

} // namespace office::sandbox
