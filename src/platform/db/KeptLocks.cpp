#include "platform/db/KeptLocks.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace db {

namespace {

    struct Entry {
        QString path;
        // Connections on the file, and those among them that want it locked.
        int users = 0;
        int guarded = 0;
        // Connections taking the file to themselves at the moment.
        int lettingGo = 0;
        int fileFd = -1;
        int shmFd = -1;
        bool locked = false;
    };

    // The registries are never destroyed: a connection that a static object holds (a program's
    // session) closes at exit, after function-local statics made later would have gone.
    std::mutex& registryMutex()
    {
        static auto* mutex = new std::mutex;
        return *mutex;
    }

    std::map<std::pair<dev_t, ino_t>, Entry>& registry()
    {
        static auto* entries = new std::map<std::pair<dev_t, ino_t>, Entry>;
        return *entries;
    }

    // Each open Database's part, apart from the files' registry above and its lock.
    std::mutex& connectionsMutex()
    {
        static auto* mutex = new std::mutex;
        return *mutex;
    }

    std::map<const void*, std::unique_ptr<KeptLocks>>& connections()
    {
        static auto* parts = new std::map<const void*, std::unique_ptr<KeptLocks>>;
        return *parts;
    }

    KeptLocks* partOf(const void* connection)
    {
        const std::lock_guard hold(connectionsMutex());
        const auto found = connections().find(connection);
        return found == connections().end() ? nullptr : found->second.get();
    }

    // A read lock, or none, on [start, start + length) through the descriptor's own file
    // description: only a close of this descriptor or another such call changes it.
    bool setDescriptionLock(int fd, short type, off_t start, off_t length)
    {
        struct flock lock = {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        // l_pid must be 0 for open-file-description locks.
        lock.l_pid = 0;
        int rc;
        do
            rc = ::fcntl(fd, F_OFD_SETLK, &lock);
        while (rc != 0 && errno == EINTR);
        return rc == 0;
    }

    int openForReading(const QString& path)
    {
        int fd;
        do
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        while (fd < 0 && errno == EINTR);
        return fd;
    }

    void closeDescriptor(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // The -shm file is made anew when a connection leaves the log and comes back to it: a
    // descriptor of the one before is of no use.
    bool isStale(int fd, const QString& path)
    {
        struct stat held = {};
        struct stat named = {};
        if (::fstat(fd, &held) != 0 || held.st_nlink == 0)
            return true;
        return ::stat(QFile::encodeName(path).constData(), &named) != 0 || named.st_dev != held.st_dev
            || named.st_ino != held.st_ino;
    }

    void unlock(Entry& entry)
    {
        if (!entry.locked)
            return;
        setDescriptionLock(entry.fileFd, F_UNLCK, SharedFirst, SharedSize);
        if (entry.shmFd >= 0)
            setDescriptionLock(entry.shmFd, F_UNLCK, ShmDeadManSwitch, 1);
        entry.locked = false;
    }

    // Takes the locks when the file wants them and does not hold them; returns errno of a failure,
    // or 0.
    int lock(Entry& entry)
    {
        if (entry.locked || entry.guarded == 0 || entry.lettingGo > 0)
            return 0;
        if (entry.fileFd < 0) {
            entry.fileFd = openForReading(entry.path);
            if (entry.fileFd < 0)
                return errno;
        }
        const QString shm = entry.path + QStringLiteral("-shm");
        if (entry.shmFd >= 0 && isStale(entry.shmFd, shm))
            closeDescriptor(entry.shmFd);
        // The engine has made -shm by now: a guarded connection has read in log mode.
        if (entry.shmFd < 0) {
            entry.shmFd = openForReading(shm);
            if (entry.shmFd < 0)
                return errno;
        }
        if (!setDescriptionLock(entry.fileFd, F_RDLCK, SharedFirst, SharedSize))
            return errno;
        if (!setDescriptionLock(entry.shmFd, F_RDLCK, ShmDeadManSwitch, 1)) {
            const int error = errno;
            setDescriptionLock(entry.fileFd, F_UNLCK, SharedFirst, SharedSize);
            return error;
        }
        entry.locked = true;
        return 0;
    }

} // namespace

KeptLocks::KeptLocks(const QString& path, bool guarded)
    : m_guarded(guarded)
{
    struct stat file = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        throw std::system_error(errno, std::generic_category(), "stat " + path.toStdString());
    m_device = file.st_dev;
    m_inode = file.st_ino;
    const std::lock_guard hold(registryMutex());
    Entry& entry = registry()[{ m_device, m_inode }];
    if (entry.users++ == 0)
        entry.path = path;
    if (m_guarded) {
        ++entry.guarded;
        if (const int error = lock(entry)) {
            --entry.guarded;
            if (--entry.users == 0) {
                closeDescriptor(entry.fileFd);
                closeDescriptor(entry.shmFd);
                registry().erase({ m_device, m_inode });
            }
            throw std::system_error(error, std::generic_category(), "lock " + path.toStdString());
        }
    }
}

KeptLocks::~KeptLocks()
{
    beforeClose();
    const std::lock_guard hold(registryMutex());
    const auto found = registry().find({ m_device, m_inode });
    if (found == registry().end())
        return;
    Entry& entry = found->second;
    entry.lettingGo -= std::exchange(m_letGo, 0);
    // No connection of the process holds the engine's locks on the file any more, so closing the
    // descriptors drops nothing another connection relies on.
    if (entry.guarded == 0) {
        unlock(entry);
        closeDescriptor(entry.fileFd);
        closeDescriptor(entry.shmFd);
    }
    if (--entry.users == 0)
        registry().erase(found);
}

void KeptLocks::beforeClose() noexcept
{
    const std::lock_guard hold(registryMutex());
    const auto found = registry().find({ m_device, m_inode });
    if (found == registry().end() || !m_guarded)
        return;
    m_guarded = false;
    if (--found->second.guarded == 0)
        unlock(found->second);
}

void KeptLocks::letGo() noexcept
{
    const std::lock_guard hold(registryMutex());
    const auto found = registry().find({ m_device, m_inode });
    if (found == registry().end())
        return;
    ++m_letGo;
    ++found->second.lettingGo;
    unlock(found->second);
}

void KeptLocks::retake(bool inLogMode) noexcept
{
    const std::lock_guard hold(registryMutex());
    const auto found = registry().find({ m_device, m_inode });
    if (found == registry().end() || m_letGo == 0)
        return;
    Entry& entry = found->second;
    --m_letGo;
    --entry.lettingGo;
    if (inLogMode != m_guarded) {
        m_guarded = inLogMode;
        entry.guarded += inLogMode ? 1 : -1;
    }
    // A failure leaves the file as the engine alone marks it, as it was before this class.
    lock(entry);
}

void KeptLocks::keep(const void* connection, const QString& path, bool guarded)
{
    auto part = std::make_unique<KeptLocks>(path, guarded);
    const std::lock_guard hold(connectionsMutex());
    connections()[connection] = std::move(part);
}

void KeptLocks::beforeClose(const void* connection) noexcept
{
    if (KeptLocks* part = partOf(connection))
        part->beforeClose();
}

void KeptLocks::forget(const void* connection) noexcept
{
    std::unique_ptr<KeptLocks> part;
    const std::lock_guard hold(connectionsMutex());
    const auto found = connections().find(connection);
    if (found == connections().end())
        return;
    part = std::move(found->second);
    connections().erase(found);
}

void KeptLocks::letGo(const void* connection) noexcept
{
    if (KeptLocks* part = partOf(connection))
        part->letGo();
}

void KeptLocks::retake(const void* connection, bool inLogMode) noexcept
{
    if (KeptLocks* part = partOf(connection))
        part->retake(inLogMode);
}

QStringList KeptLocks::openFiles()
{
    const std::lock_guard hold(registryMutex());
    QStringList files;
    for (const auto& [id, entry] : registry())
        files << entry.path;
    return files;
}

} // namespace db
