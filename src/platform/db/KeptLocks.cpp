#include "platform/db/KeptLocks.h"

#include "platform/FolderFiles.h"
#include "platform/db/FileClaim.h"
#include "platform/process/Interrupted.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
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
        Descriptor file;
        Descriptor shm;
        bool locked = false;
    };

    // The registry is never destroyed: a connection that a static object holds (a program's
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
        return process::retryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &lock); }) == 0;
    }

    // Kept open as FolderFiles keeps a file: never through a link at the name (the engine's own
    // opens follow none either), nor waiting on a pipe, and closed in children (the .xls reader,
    // LibreOffice, the sandbox), which would otherwise keep the folder marked in use after the
    // program ends. Not open, with errno set, when it cannot be.
    Descriptor openForReading(const QString& path)
    {
        try {
            return platform::FolderFiles::holding(path, platform::Place::ShopFolder)
                .openToKeep(QFileInfo(path).fileName(), platform::FolderFiles::Kept::Existing);
        } catch (const platform::PlantedAtName&) {
            errno = ENOTSUP;
        } catch (const platform::FolderFileFailure& failure) {
            errno = failure.error();
        }
        return {};
    }

    // The -shm file is made anew when a connection leaves the log and comes back to it: a
    // descriptor of the one before is of no use.
    bool isStale(const Descriptor& fd, const QString& path)
    {
        struct stat held = {};
        struct stat named = {};
        if (::fstat(fd.get(), &held) != 0 || held.st_nlink == 0)
            return true;
        return ::stat(QFile::encodeName(path).constData(), &named) != 0 || named.st_dev != held.st_dev
            || named.st_ino != held.st_ino;
    }

    void unlock(Entry& entry)
    {
        if (!entry.locked)
            return;
        setDescriptionLock(entry.file.get(), F_UNLCK, SharedFirst, SharedSize);
        if (entry.shm.isOpen())
            setDescriptionLock(entry.shm.get(), F_UNLCK, ShmDeadManSwitch, 1);
        entry.locked = false;
    }

    // Takes the locks when the file wants them and does not hold them; returns errno of a failure,
    // or 0.
    int lock(Entry& entry)
    {
        if (entry.locked || entry.guarded == 0 || entry.lettingGo > 0)
            return 0;
        if (!entry.file.isOpen()) {
            entry.file = openForReading(entry.path);
            if (!entry.file.isOpen())
                return errno;
        }
        const QString shm = entry.path + QStringLiteral("-shm");
        if (entry.shm.isOpen() && isStale(entry.shm, shm))
            entry.shm.close();
        // The engine has made -shm by now: a guarded connection has read in log mode.
        if (!entry.shm.isOpen()) {
            entry.shm = openForReading(shm);
            if (!entry.shm.isOpen())
                return errno;
        }
        if (!setDescriptionLock(entry.file.get(), F_RDLCK, SharedFirst, SharedSize))
            return errno;
        if (!setDescriptionLock(entry.shm.get(), F_RDLCK, ShmDeadManSwitch, 1)) {
            const int error = errno;
            setDescriptionLock(entry.file.get(), F_UNLCK, SharedFirst, SharedSize);
            return error;
        }
        entry.locked = true;
        return 0;
    }

} // namespace

KeptLocks::KeptLocks(const QString& path, bool guarded)
    : m_path(path)
    , m_guarded(guarded)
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
            if (--entry.users == 0)
                registry().erase({ m_device, m_inode });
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
        entry.file.close();
        entry.shm.close();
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
    m_retry = false;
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

void KeptLocks::retake(std::optional<bool> inLogMode) noexcept
{
    const std::lock_guard hold(registryMutex());
    const auto found = registry().find({ m_device, m_inode });
    if (found == registry().end() || m_letGo == 0)
        return;
    --m_letGo;
    --found->second.lettingGo;
    settle(inLogMode);
}

void KeptLocks::retry(std::optional<bool> inLogMode) noexcept
{
    const std::lock_guard hold(registryMutex());
    // While the connection has the file to itself, its retake settles it.
    if (m_retry && m_letGo == 0 && registry().count({ m_device, m_inode }) != 0)
        settle(inLogMode);
}

void KeptLocks::settle(std::optional<bool> inLogMode) noexcept
{
    Entry& entry = registry().at({ m_device, m_inode });
    // A connection that could not tell keeps its part as it was, and the file stays unlocked by
    // it: were the connection out of the log, a lock of ours would refuse its own writes.
    int error = 0;
    if (inLogMode) {
        if (*inLogMode != m_guarded) {
            m_guarded = *inLogMode;
            entry.guarded += m_guarded ? 1 : -1;
        }
        error = lock(entry);
    }
    // Without the locks the file is marked in use by the engine's locks alone, which any close of
    // one of its descriptors in this process drops: said once, and tried until they are back.
    const bool failed = !inLogMode || error != 0;
    if (failed && !m_retry) {
        qWarning("the locks kept on %s for other programs are not taken again (%s); they are tried again at "
                 "the connection's next statement",
            qUtf8Printable(m_path),
            inLogMode ? std::strerror(error) : "the connection could not read its journal mode");
    } else if (!failed && m_retry) {
        qInfo("the locks kept on %s for other programs are taken again", qUtf8Printable(m_path));
    }
    m_retry = failed;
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
