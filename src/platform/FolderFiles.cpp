#include "platform/FolderFiles.h"

#include "platform/DataFolder.h"
#include "platform/process/Interrupted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

    QByteArray encoded(const QString& name) { return QFile::encodeName(name); }

    // Opens the folder `relative` below the open folder `top` without following a link anywhere on
    // the way: one openat2 where the kernel has it, refused at the first link; else one folder a
    // step. Not open, with `error` set, when it cannot be opened.
    Descriptor openBelowWithoutLinks(int top, const QByteArray& relative, int& error)
    {
        open_how how = {};
        how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        Descriptor opened(process::retryInterrupted(
            [&] { return int(::syscall(SYS_openat2, top, relative.constData(), &how, sizeof how)); }));
        error = errno;
        if (opened.isOpen() || (error != ENOSYS && error != EPERM && error != EINVAL && error != E2BIG))
            return opened;
        // A kernel without openat2 (before 5.6), or a filter that refuses it.
        Descriptor folder(::fcntl(top, F_DUPFD_CLOEXEC, 0));
        for (const QByteArray& step : relative.split('/')) {
            if (!folder.isOpen())
                break;
            Descriptor next = openFolderStep(folder.get(), step.constData());
            error = errno;
            folder = std::move(next);
        }
        return folder;
    }

    // Why `relative` below `top` (named `topPath`) could not be opened (errno `error`): the first
    // step that is not a folder of the shop's, or the error.
    [[noreturn]] void refuseFolder(int top, const QString& topPath, const QByteArray& relative, int error)
    {
        Descriptor folder(::fcntl(top, F_DUPFD_CLOEXEC, 0));
        QString path = topPath;
        for (const QByteArray& step : relative.split('/')) {
            path += QLatin1Char('/') + QFile::decodeName(step);
            if (!folder.isOpen())
                break;
            if (const std::optional<PlantedKind> kind = plantedAt(folder.get(), step, Wanted::Folder))
                throw PlantedAtName(path, *kind);
            folder = openFolderStep(folder.get(), step.constData());
        }
        throw FolderFileFailure(topPath + QLatin1Char('/') + QFile::decodeName(relative), error);
    }

    // The most a streamed write takes from its source at a time.
    constexpr qint64 WritePiece = 1 << 16;

    // The installed source of suffixes; none for random ones.
    BesideSuffixes* g_besideSuffixes = nullptr;

    // A name beside `name` that nothing else uses: the new file, renamed over `name` once whole.
    QByteArray besideName(const QString& name)
    {
        if (g_besideSuffixes)
            return '.' + encoded(name) + '.' + g_besideSuffixes->next() + ".new";
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        QByteArray suffix(8, '0');
        for (char& letter : suffix)
            letter = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        return '.' + encoded(name) + '.' + suffix + ".new";
    }

    // Writes all `size` bytes at `data`; false (errno set) when the system refused.
    bool writeAll(int fd, const char* data, qint64 size)
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t written
                = process::retryInterrupted([&] { return ::write(fd, data + done, size_t(size - done)); });
            if (written < 0)
                return false;
            if (written == 0) {
                errno = EIO;
                return false;
            }
            done += written;
        }
        return true;
    }

    // What was opened at a name, kept only when it is a regular file: a folder or a special file there
    // (a pipe, a device, a socket) was planted, and is refused as such.
    Descriptor regularFileOnly(Descriptor file, const QString& path)
    {
        struct stat opened = {};
        if (::fstat(file.get(), &opened) != 0)
            throw FolderFileFailure(path, errno);
        if (!S_ISREG(opened.st_mode))
            throw PlantedAtName(path, S_ISDIR(opened.st_mode) ? PlantedKind::Folder : PlantedKind::Special);
        return file;
    }

} // namespace

std::optional<PlantedKind> plantedAt(int folder, const QByteArray& name, Wanted wanted)
{
    struct stat entry = {};
    if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (S_ISLNK(entry.st_mode))
        return PlantedKind::Link;
    if (S_ISDIR(entry.st_mode))
        return wanted == Wanted::Folder ? std::nullopt : std::optional(PlantedKind::Folder);
    if (!S_ISREG(entry.st_mode))
        return PlantedKind::Special;
    if (wanted == Wanted::Folder)
        return PlantedKind::FileForFolder;
    if (wanted == Wanted::SoleFile && entry.st_nlink > 1)
        return PlantedKind::SecondName;
    return std::nullopt;
}

QString plantedText(const QString& path, PlantedKind kind)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (kind) {
    case PlantedKind::Link:
        return QStringLiteral("%1 是一个链接，不是本软件自己的文件。本软件不会通过它读写或删除它指向的文件，"
                              "请把它移走后再试。")
            .arg(file);
    case PlantedKind::Folder:
        return QStringLiteral("%1 是一个文件夹，不是本软件自己的文件，请把它移走后再试。").arg(file);
    case PlantedKind::FileForFolder:
        return QStringLiteral("%1 是一个文件，不是本软件自己的文件夹，请把它移走后再试。").arg(file);
    case PlantedKind::SecondName:
        return QStringLiteral(
            "%1 是另一个文件的第二个名字（硬链接），不是本软件自己的文件。本软件不会通过它读写那个文件，"
            "请把它移走后再试。")
            .arg(file);
    case PlantedKind::Special:
        break;
    }
    return QStringLiteral("%1 是管道或设备之类的特殊文件，不是本软件自己的文件，请把它移走后再试。").arg(file);
}

QString failureText(const QString& path, int error)
{
    QString reason;
    switch (error) {
    case EACCES:
    case EPERM:
        reason = QStringLiteral("没有读写它的权限");
        break;
    case ENOSPC:
    case EDQUOT:
        reason = QStringLiteral("磁盘空间不足");
        break;
    case EROFS:
        reason = QStringLiteral("它所在的磁盘是只读的");
        break;
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("它所在的文件夹不存在");
        break;
    case ENAMETOOLONG:
        reason = QStringLiteral("名称太长");
        break;
    default:
        reason = QStringLiteral("系统没有完成这次读写");
        break;
    }
    return QStringLiteral("无法读写文件 %1：%2。").arg(QDir::toNativeSeparators(path), reason);
}

PlantedAtName::PlantedAtName(const QString& path, PlantedKind kind)
    : Refusal(plantedText(path, kind), QStringLiteral("提示"), MessageIcon::Exclamation)
    , m_path(path)
    , m_kind(kind)
{
}

FolderFileFailure::FolderFileFailure(const QString& path, int error)
    : std::runtime_error(failureText(path, error).toStdString())
    , m_path(path)
    , m_error(error)
{
}

QString FolderFileFailure::text() const { return QString::fromStdString(what()); }

FolderFiles::FolderFiles(QString path, Place place, Descriptor folder)
    : m_path(std::move(path))
    , m_place(place)
    , m_folder(std::move(folder))
{
}

FolderFiles::FolderFiles(const QString& folder, Place place)
    : m_path(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
    , m_place(place)
{
    // The data folder is where its owner named it, links included; every folder inside the shop's
    // folders is the program's own, and so is every folder on the way to it from the data folder:
    // a link at any of them (a colleague's, to a folder of this account) is refused.
    const QString data = QDir::cleanPath(QFileInfo(dataFolderLocation()).absoluteFilePath());
    if (place == Place::ShopFolder && m_path.startsWith(data + QLatin1Char('/'))) {
        const Descriptor top(process::retryInterrupted(
            [&] { return ::open(encoded(data).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
        if (!top.isOpen())
            throw FolderFileFailure(data, errno);
        const QByteArray relative = encoded(m_path.mid(data.size() + 1));
        int error = 0;
        m_folder = openBelowWithoutLinks(top.get(), relative, error);
        if (!m_folder.isOpen())
            refuseFolder(top.get(), data, relative, error);
        return;
    }
    const bool follow = place != Place::ShopFolder || m_path == data;
    const QByteArray name = encoded(m_path);
    m_folder = follow ? Descriptor(process::retryInterrupted(
                   [&] { return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }))
                      : openFolderStep(AT_FDCWD, name.constData());
    if (!m_folder.isOpen()) {
        const int error = errno;
        if (const std::optional<PlantedKind> kind = plantedAt(AT_FDCWD, name, Wanted::Folder))
            throw PlantedAtName(m_path, *kind);
        throw FolderFileFailure(m_path, error);
    }
}

FolderFiles FolderFiles::dataFolder() { return FolderFiles(platform::dataFolder(), Place::ShopFolder); }

FolderFiles FolderFiles::holding(const QString& filePath, Place place)
{
    return FolderFiles(QFileInfo(filePath).absolutePath(), place);
}

QString FolderFiles::filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

void FolderFiles::refuse(const QString& name, int error) const
{
    if (const std::optional<PlantedKind> kind = plantedAt(descriptor(), encoded(name), Wanted::File))
        throw PlantedAtName(filePath(name), *kind);
    throw FolderFileFailure(filePath(name), error);
}

FolderFiles FolderFiles::subFolder(const QString& name) const
{
    const QByteArray entry = encoded(name);
    // Made with the process's mask, which the data folder's preparation set.
    if (::mkdirat(descriptor(), entry.constData(), 0777) != 0 && errno != EEXIST)
        throw FolderFileFailure(filePath(name), errno);
    Descriptor folder = openFolderStep(descriptor(), entry.constData());
    if (!folder.isOpen()) {
        const int error = errno;
        if (const std::optional<PlantedKind> kind = plantedAt(descriptor(), entry, Wanted::Folder))
            throw PlantedAtName(filePath(name), *kind);
        throw FolderFileFailure(filePath(name), error);
    }
    return FolderFiles(filePath(name), m_place, std::move(folder));
}

bool FolderFiles::holdsFile(const QString& name) const
{
    struct stat there = {};
    if (::fstatat(descriptor(), encoded(name).constData(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        throw FolderFileFailure(filePath(name), errno);
    }
    if (!S_ISREG(there.st_mode))
        refuse(name, 0);
    return true;
}

Descriptor FolderFiles::openForReading(const QString& name) const
{
    // Without waiting: a pipe opens at once for reading and is refused below, not read from. The
    // operator's own choice of file may be a link to one; a name in the shop's folders may not.
    const int follow = m_place == Place::ShopFolder ? O_NOFOLLOW : 0;
    const QByteArray entry = encoded(name);
    const int fd = process::retryInterrupted([&] {
        return ::openat(descriptor(), entry.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | follow);
    });
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        refuse(name, errno);
    }
    return regularFileOnly(Descriptor(fd), filePath(name));
}

std::optional<QByteArray> FolderFiles::read(const QString& name, qint64 maxBytes) const
{
    const Descriptor file = openForReading(name);
    if (!file.isOpen())
        return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    while (bytes.size() < maxBytes) {
        const ssize_t got = process::retryInterrupted([&] {
            return ::read(file.get(), buffer, size_t(std::min<qint64>(sizeof buffer, maxBytes - bytes.size())));
        });
        if (got < 0)
            throw FolderFileFailure(filePath(name), errno);
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

FolderFiles::Replaced FolderFiles::lookAtReplaced(const QString& name, BackupTarget backups) const
{
    const QString path = filePath(name);
    // What the new file replaces, looked at as itself: a link is not followed, a pipe not waited on.
    // In the shop's folders the mode of a file the program writes, which the creation mask leaves
    // whole; in a place the operator chose, the mode of the file replaced (as an editor keeps it).
    Replaced replaced { m_place == Place::ShopFolder ? writtenFileMode() : mode_t(0666), false };
    if (const Descriptor present = openEntryAsItself(descriptor(), encoded(name).constData()); present.isOpen()) {
        const int fd = present.get();
        struct stat there = {};
        if (::fstat(fd, &there) != 0)
            throw FolderFileFailure(path, errno);
        if (S_ISLNK(there.st_mode)) {
            // The operator chose this name in a dialog: the link itself is replaced.
            if (m_place == Place::ShopFolder)
                throw PlantedAtName(path, PlantedKind::Link);
        } else if (S_ISDIR(there.st_mode)) {
            throw PlantedAtName(path, PlantedKind::Folder);
        } else if (!S_ISREG(there.st_mode)) {
            throw PlantedAtName(path, PlantedKind::Special);
        } else {
            if (const QString refusal = writeTargetRefusal(fd, path, backups); !refusal.isEmpty())
                throw WriteTargetRefused(refusal);
            if (m_place == Place::ChosenByOperator)
                replaced = { mode_t(there.st_mode & 07777), true };
        }
    } else if (errno != ENOENT) {
        refuse(name, errno);
    }
    return replaced;
}

void FolderFiles::syncAfterRename(const QString& name) const
{
    // The new name is on the disk once the folder is: a crash just after leaves the new file or
    // the old one at the name, never an empty one. A folder that cannot be synced (some network
    // and special filesystems) is no failure of the write; one that failed on the disk is.
    if (::fsync(descriptor()) != 0 && errno == EIO)
        throw FolderFileFailure(filePath(name), EIO);
}

void FolderFiles::sync() const
{
    if (::fsync(descriptor()) != 0 && errno == EIO)
        throw FolderFileFailure(m_path, EIO);
}

void FolderFiles::write(const QString& name, const QByteArray& bytes, BackupTarget backups) const
{
    write(name, bytes, Durability::Synced, backups);
}

void FolderFiles::write(const QString& name, const QByteArray& bytes, Durability durability, BackupTarget backups) const
{
    qint64 done = 0;
    writeFrom(
        name,
        [&](char* buffer, qint64 room) {
            const qint64 piece = std::min(room, qint64(bytes.size()) - done);
            std::memcpy(buffer, bytes.constData() + done, size_t(piece));
            done += piece;
            return piece;
        },
        durability, backups);
}

bool FolderFiles::writeFrom(const QString& name, const Pieces& next, Durability durability, BackupTarget backups) const
{
    const QString path = filePath(name);
    const QByteArray entry = encoded(name);
    const Replaced replaced = lookAtReplaced(name, backups);
    const mode_t mode = replaced.mode;

    QByteArray beside;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        beside = besideName(name);
        fd = process::retryInterrupted([&] {
            return ::openat(
                descriptor(), beside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        });
        if (fd < 0 && errno != EEXIST)
            throw FolderFileFailure(path, errno);
    }
    if (fd < 0)
        throw FolderFileFailure(path, EEXIST);
    Descriptor file(fd);
    // Whatever ends the write before its rename takes the new file beside the name with it.
    const auto dropBeside = [&] {
        file.close();
        ::unlinkat(descriptor(), beside.constData(), 0);
    };
    const auto fail = [&](int error) {
        dropBeside();
        throw FolderFileFailure(path, error);
    };
    if (replaced.keepMode && ::fchmod(fd, mode) != 0)
        fail(errno);
    std::vector<char> buffer(WritePiece);
    for (;;) {
        qint64 piece = 0;
        try {
            piece = next(buffer.data(), qint64(buffer.size()));
        } catch (...) {
            dropBeside();
            throw;
        }
        if (piece < 0) {
            dropBeside();
            return false;
        }
        if (piece == 0)
            break;
        if (!writeAll(fd, buffer.data(), std::min(piece, qint64(buffer.size()))))
            fail(errno);
    }
    if (durability == Durability::Synced && ::fdatasync(fd) != 0)
        fail(errno);
    file.close();
    if (::renameat(descriptor(), beside.constData(), descriptor(), entry.constData()) != 0) {
        const int error = errno;
        ::unlinkat(descriptor(), beside.constData(), 0);
        refuse(name, error);
    }
    if (durability == Durability::Synced)
        syncAfterRename(name);
    return true;
}

void FolderFiles::moveOver(const QString& from, const QString& to, BackupTarget backups) const
{
    const QByteArray entry = encoded(from);
    struct stat moved = {};
    if (::fstatat(descriptor(), entry.constData(), &moved, AT_SYMLINK_NOFOLLOW) != 0)
        throw FolderFileFailure(filePath(from), errno);
    if (!S_ISREG(moved.st_mode))
        refuse(from, 0);
    lookAtReplaced(to, backups);
    if (::renameat(descriptor(), entry.constData(), descriptor(), encoded(to).constData()) != 0)
        refuse(to, errno);
    syncAfterRename(to);
}

void FolderFiles::keepAside(const QString& from, const QString& to) const
{
    const QByteArray entry = encoded(from);
    struct stat kept = {};
    if (::fstatat(descriptor(), entry.constData(), &kept, AT_SYMLINK_NOFOLLOW) != 0)
        throw FolderFileFailure(filePath(from), errno);
    if (!S_ISREG(kept.st_mode))
        refuse(from, 0);
    // Without AT_SYMLINK_FOLLOW: a link put at `from` since is given the name as itself, never what
    // it leads to; and whatever stands at `to` stays as it is.
    if (::linkat(descriptor(), entry.constData(), descriptor(), encoded(to).constData(), 0) != 0)
        refuse(to, errno);
    syncAfterRename(to);
}

bool FolderFiles::rename(const QString& from, const QString& to) const
{
    return ::renameat(descriptor(), encoded(from).constData(), descriptor(), encoded(to).constData()) == 0;
}

bool FolderFiles::remove(const QString& name) const
{
    const QByteArray entry = encoded(name);
    struct stat there = {};
    if (::fstatat(descriptor(), entry.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        throw FolderFileFailure(filePath(name), errno);
    }
    if (!S_ISREG(there.st_mode))
        refuse(name, 0);
    // Should a link have been put there since, the link is what goes, never what it points to.
    if (::unlinkat(descriptor(), entry.constData(), 0) != 0) {
        if (errno == ENOENT)
            return false;
        throw FolderFileFailure(filePath(name), errno);
    }
    return true;
}

Descriptor FolderFiles::openToKeep(const QString& name, Kept made) const
{
    const QByteArray entry = encoded(name);
    const int flags = made == Kept::Made ? O_RDWR | O_CREAT : O_RDONLY;
    const int fd = process::retryInterrupted([&] {
        return ::openat(descriptor(), entry.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
            S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    });
    if (fd < 0)
        refuse(name, errno);
    return regularFileOnly(Descriptor(fd), filePath(name));
}

int takeClaim(const Descriptor& file)
{
    return process::retryInterrupted([&] { return ::flock(file.get(), LOCK_EX | LOCK_NB); }) == 0 ? 0 : errno;
}

bool FolderFiles::removeOwnSocket(const QString& name, const std::function<bool(const QString&)>& inUse) const
{
    const QByteArray entry = encoded(name);
    struct stat there = {};
    if (::fstatat(descriptor(), entry.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(there.st_mode)
        || there.st_uid != ::getuid() || (inUse && inUse(filePath(name))))
        return false;
    return ::unlinkat(descriptor(), entry.constData(), 0) == 0;
}

int openByPathWithoutLink(const char* path, int flags, mode_t mode)
{
    const int fd = ::open(path, flags | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != ELOOP || (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0)
        return fd;
    return ::open(path, flags | O_DIRECTORY, mode);
}

BesideSuffixes* setBesideSuffixes(BesideSuffixes* suffixes) { return std::exchange(g_besideSuffixes, suffixes); }

QString dataSubFolder(const QString& name) { return FolderFiles::dataFolder().subFolder(name).path(); }

std::optional<QByteArray> readFileAt(const QString& path, Place place)
{
    return FolderFiles::holding(path, place).read(QFileInfo(path).fileName());
}

void writeFileAt(const QString& path, const QByteArray& bytes, Place place)
{
    FolderFiles::holding(path, place).write(QFileInfo(path).fileName(), bytes);
}

bool removeFileAt(const QString& path)
{
    return FolderFiles::holding(path, Place::ShopFolder).remove(QFileInfo(path).fileName());
}

} // namespace platform
