#include "platform/db/FileClaim.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

FileClaim::FileClaim(const QString& path, int flags)
{
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    m_fd = Descriptor(fd);
    tryClaim();
}

bool FileClaim::tryClaim()
{
    int rc;
    do
        rc = ::flock(m_fd.get(), LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    m_held = rc == 0;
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
