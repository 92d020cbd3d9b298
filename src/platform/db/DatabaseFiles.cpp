#include "platform/db/DatabaseFiles.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/Refusal.h"
#include "platform/WriteTarget.h"
#include "platform/db/FileClaim.h"
#include "platform/db/KeptLocks.h"
#include "platform/process/Interrupted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

    bool sameFile(const struct stat& chosen, const QString& path)
    {
        struct stat other = {};
        return ::stat(QFile::encodeName(path).constData(), &other) == 0 && other.st_dev == chosen.st_dev
            && other.st_ino == chosen.st_ino;
    }

    [[noreturn]] void refuse(const QString& text)
    {
        throw platform::Refusal(text, QString(), platform::MessageIcon::Critical);
    }

    // The database's folder, held by a descriptor that reads nothing and holds no lock.
    Descriptor openFolder(const QString& path)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        return Descriptor(
            process::retryInterrupted([&] { return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    }

} // namespace

QString databasePath() { return platform::dataPath(QStringLiteral("Vezaz.db")); }

QStringList databaseOwnFiles(const QString& path)
{
    return { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal"),
        path + QStringLiteral(".lock") };
}

namespace {

    enum class Rights { Checked, Unchecked };

    void checkFiles(const QString& path, Rights rights)
    {
        const Descriptor folder = openFolder(path);
        if (!folder.isOpen()) {
            // A folder that is missing the engine reports as such.
            if (errno == EACCES && rights == Rights::Checked)
                refuse(noRightsText(QFileInfo(path).absolutePath()));
            return;
        }
        for (const QString& file : databaseOwnFiles(path)) {
            const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
            // The database file itself may have a second name for a moment (the page size move
            // links it as `.old`); the files beside it never have.
            const platform::Wanted wanted = file == path ? platform::Wanted::File : platform::Wanted::SoleFile;
            if (const std::optional<platform::PlantedKind> kind = platform::plantedAt(folder.get(), name, wanted))
                refuse(plantedFileText(file, *kind));
            if (rights == Rights::Checked && ::faccessat(folder.get(), name.constData(), R_OK | W_OK, AT_EACCESS) != 0
                && errno == EACCES)
                refuse(noRightsText(file));
        }
        // The log, its index and the claim are made anew by whoever opens the database after the
        // last program closed it.
        if (rights == Rights::Checked && ::faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0
            && errno == EACCES)
            refuse(noRightsText(QFileInfo(path).absolutePath()));
    }

} // namespace

void checkNothingPlanted(const QString& path) { checkFiles(path, Rights::Unchecked); }

void checkDatabaseFiles(const QString& path) { checkFiles(path, Rights::Checked); }

void giveGroupRights(const QString& path)
{
    const Descriptor folder = openFolder(path);
    struct stat shared = {};
    if (!folder.isOpen() || ::fstat(folder.get(), &shared) != 0 || (shared.st_mode & S_IWGRP) == 0)
        return;
    // The engine makes the database 0644 less the mask, and its log and index with the database's
    // mode: the group's write comes from here. A file's and a folder's read and write bits are
    // the same bits.
    const mode_t groupRights = shared.st_mode & (S_IRGRP | S_IWGRP);
    for (const QString& file : databaseOwnFiles(path)) {
        const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
        const Descriptor entry = platform::openEntryAsItself(folder.get(), name.constData());
        struct stat info = {};
        if (!entry.isOpen() || ::fstat(entry.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
            || (info.st_mode & groupRights) == groupRights)
            continue;
        platform::changeMode(entry.get(), (info.st_mode & 07777) | groupRights);
    }
}

QString plantedFileText(const QString& path, platform::PlantedKind kind)
{
    return platform::plantedText(path, kind) + QStringLiteral("在那之前，程序不会打开数据库。");
}

QString noRightsText(const QString& path)
{
    return QStringLiteral("当前帐户没有读写 %1 的权限，无法打开店里的数据。请让数据文件夹的主人给本组读写数据文件夹"
                          "及其中文件的权限（例如把文件夹设为 2770），再用那个帐户启动一次本软件。")
        .arg(QDir::toNativeSeparators(path));
}

bool isDatabaseFile(const QString& path)
{
    struct stat chosen = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &chosen) != 0)
        return false;
    QStringList databases = KeptLocks::openFiles();
    databases << databasePath();
    for (const QString& database : databases) {
        for (const char* suffix : { "", "-wal", "-shm", "-journal" }) {
            if (sameFile(chosen, database + QLatin1String(suffix)))
                return true;
        }
    }
    return false;
}

QString databaseFileRefusal(const QString& path) { return platform::heldFileRefusal(path); }

} // namespace db
