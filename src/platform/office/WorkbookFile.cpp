#include "platform/office/WorkbookFile.h"

#include "platform/FolderFiles.h"
#include "platform/WriteTarget.h"
#include "platform/office/Workbook.h"
#include "platform/process/Interrupted.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace office {

namespace {

    QString heldText(const QString& path) { return QStringLiteral("文件无法读取：") + platform::heldFileRefusal(path); }

    // A descriptor of a file the process held open already, reached when the name was swapped for
    // one between the first look and the open: closing it would drop the process's locks on the
    // file, so it stays open as long as the process runs.
    void keepOpen(int descriptor)
    {
        static std::mutex guard;
        static std::vector<int> kept;
        const std::lock_guard<std::mutex> lock(guard);
        kept.push_back(descriptor);
    }

    // The descriptors of the workbook files open now, which hold no lock: a second read of a file
    // being read is no file the process holds. Changed and looked through under the one guard, so
    // that no number in it is meanwhile another file's.
    std::mutex& readersGuard()
    {
        static std::mutex guard;
        return guard;
    }
    std::vector<int>& readers()
    {
        static std::vector<int> open;
        return open;
    }

    // The file Workbook::open reads on this thread, if any.
    thread_local const WorkbookFile* t_reading = nullptr;

} // namespace

WorkbookFile::WorkbookFile(const QString& path)
    : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (path.isEmpty() || ::stat(name.constData(), &info) != 0)
        throw WorkbookError(QStringLiteral("文件不存在：%1").arg(path));
    if (!S_ISREG(info.st_mode))
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(path));
    // Looked at before the open where the name allows it, so that nothing of the process's is
    // opened (and the opened descriptor kept) for nothing. Worded to follow the error's source, as
    // the reads' other failures are ("Excel文件…：<path>").
    const std::lock_guard<std::mutex> lock(readersGuard());
    if (platform::isHeldOpen(path, readers()))
        throw WorkbookError(heldText(path));
    // Without waiting on a pipe or a device put at the name meanwhile.
    m_descriptor = process::retryInterrupted(
        [&name] { return ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (m_descriptor < 0)
        throw WorkbookError(
            QStringLiteral("无法打开文件：%1（%2）").arg(path, QString::fromLocal8Bit(strerror(errno))));
    if (::fstat(m_descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_descriptor);
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(path));
    }
    // What the descriptor reached, whatever the name led to at the first look.
    if (platform::isHeldElsewhere(m_descriptor, readers())) {
        keepOpen(m_descriptor);
        m_descriptor = -1;
        throw WorkbookError(heldText(path));
    }
    ::fcntl(m_descriptor, F_SETFL, ::fcntl(m_descriptor, F_GETFL) & ~O_NONBLOCK);
    readers().push_back(m_descriptor);
}

WorkbookFile::~WorkbookFile()
{
    if (m_descriptor < 0)
        return;
    const std::lock_guard<std::mutex> lock(readersGuard());
    std::erase(readers(), m_descriptor);
    ::close(m_descriptor);
}

WorkbookFile::WorkbookFile(WorkbookFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

QString WorkbookFile::openName() const { return QStringLiteral("/proc/self/fd/%1").arg(m_descriptor); }

bool WorkbookFile::copyTo(const QString& target) const
{
    // Written as every file of the program's folders is: never into a folder a link stands for,
    // never over a link, made beside the name and renamed onto it whole. The copy is for a run's
    // folder, which goes with the run: it does not wait for the disk.
    try {
        const platform::FolderFiles folder = platform::FolderFiles::holding(target, platform::Place::ShopFolder);
        const QString name = QFileInfo(target).fileName();
        if (folder.holdsFile(name))
            return false;
        off_t offset = 0;
        return folder.writeFrom(
            name,
            [&](char* buffer, qint64 room) -> qint64 {
                const ssize_t got
                    = process::retryInterrupted([&] { return ::pread(m_descriptor, buffer, size_t(room), offset); });
                if (got < 0)
                    return -1;
                offset += got;
                return got;
            },
            platform::FolderFiles::Durability::Scratch);
    } catch (const platform::Refusal&) {
        return false;
    } catch (const platform::FolderFileFailure&) {
        return false;
    }
}

namespace detail {

    QString openName(const QString& path)
    {
        return t_reading && t_reading->path() == path ? t_reading->openName() : path;
    }

    int openDescriptor(const QString& path)
    {
        return t_reading && t_reading->path() == path ? t_reading->descriptor() : -1;
    }

    ReadingFile::ReadingFile(const WorkbookFile& file)
        : m_previous(std::exchange(t_reading, &file))
    {
    }

    ReadingFile::~ReadingFile() { t_reading = m_previous; }

} // namespace detail

} // namespace office
