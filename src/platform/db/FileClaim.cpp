#include "platform/db/FileClaim.h"

#include "platform/process/Interrupted.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

    // The ranks of the claims this thread holds, one bit each.
    thread_local unsigned heldRanks = 0;

    unsigned rankBit(ClaimRank rank) { return 1u << static_cast<unsigned>(rank); }

    void takeRank(ClaimRank rank)
    {
        if (heldRanks >= rankBit(rank))
            throw std::logic_error("a claim on the database's files taken out of the lock order");
        heldRanks |= rankBit(rank);
    }

} // namespace

FileClaim::FileClaim(const QString& path, int flags, ClaimRank rank)
    : m_rank(rank)
{
    takeRank(rank);
    const QByteArray name = QFile::encodeName(path);
    const int fd = process::retryInterrupted([&] {
        return ::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
            S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    });
    if (fd < 0) {
        m_error = errno;
        return;
    }
    m_fd = Descriptor(fd);
    // A pipe, a device or a folder planted at the name is no claim of ours.
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        m_fd.close();
        m_error = ENOTSUP;
        return;
    }
    tryClaim();
}

FileClaim::~FileClaim() { heldRanks &= ~rankBit(m_rank); }

bool FileClaim::tryClaim()
{
    m_held = process::retryInterrupted([&] { return ::flock(m_fd.get(), LOCK_EX | LOCK_NB); }) == 0;
    m_error = m_held ? 0 : errno;
    return m_held;
}

bool FileClaim::waitFor(std::chrono::milliseconds wait, const std::function<void()>& stillHeld)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!m_held && m_fd.isOpen() && m_error == EWOULDBLOCK && std::chrono::steady_clock::now() < until) {
        QThread::msleep(20);
        if (!tryClaim() && m_error == EWOULDBLOCK && stillHeld)
            stillHeld();
    }
    return m_held;
}

} // namespace db
