#include "platform/db/FileClaim.h"

#include "platform/FolderFiles.h"

#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>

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
    try {
        m_fd = platform::FolderFiles::holding(path, platform::Place::ShopFolder)
                   .openToKeep(QFileInfo(path).fileName(),
                       (flags & O_CREAT) != 0 ? platform::FolderFiles::Kept::Made
                                              : platform::FolderFiles::Kept::Existing);
    } catch (const platform::PlantedAtName&) {
        // A link, a pipe, a device or a folder planted at the name (or on the way to it) is no
        // claim of ours.
        m_error = ENOTSUP;
        return;
    } catch (const platform::FolderFileFailure& failure) {
        m_error = failure.error();
        return;
    }
    tryClaim();
}

FileClaim::~FileClaim() { heldRanks &= ~rankBit(m_rank); }

bool FileClaim::tryClaim()
{
    m_error = platform::takeClaim(m_fd);
    m_held = m_error == 0;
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
