#include "platform/RunFolder.h"

#include "platform/DataFolder.h"
#include "platform/Descriptor.h"
#include "platform/FileTree.h"
#include "platform/FolderFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

    struct ThisRun {
        QMutex mutex;
        QString folder;
    };

    ThisRun& thisRun()
    {
        static ThisRun run;
        return run;
    }

    // Whether `name` in `folder` is a folder of this account's, looked at by the walk's own step: a
    // link at the name is never followed, whatever it leads to.
    bool isOwnFolderAt(const FolderFiles& folder, const QString& name)
    {
        const Descriptor step = openFolderStep(folder.descriptor(), QFile::encodeName(name).constData());
        struct stat info = {};
        return step.isOpen() && ::fstat(step.get(), &info) == 0 && info.st_uid == ::geteuid();
    }

    void removeThisRunFolder()
    {
        const QString folder = thisRun().folder;
        if (!folder.isEmpty())
            removeTree(folder);
    }

    // Whether process `pid` has ended: a signal 0 to it finds no process (a process of another
    // user answers EPERM and counts as running).
    bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    // Whether no other account can rename, replace or plant a name in `folder` or any folder above
    // it: each is the account's own or the system's, and writable by no one else unless sticky
    // (/tmp), where a name can only be renamed by its owner.
    bool onlyTheAccountCanReplace(const QString& folder)
    {
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty())
            return false;
        for (QString step = real;; step = QFileInfo(step).absolutePath()) {
            struct stat info = {};
            if (::stat(QFile::encodeName(step).constData(), &info) != 0)
                return false;
            if (info.st_uid != ::geteuid() && info.st_uid != 0)
                return false;
            if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
                return false;
            if (QFileInfo(step).isRoot())
                return true;
        }
    }

    QString cacheHome()
    {
        const QString set = qEnvironmentVariable("XDG_CACHE_HOME");
        // A relative one is to be ignored, as the base directories say.
        if (!set.isEmpty() && QDir::isAbsolutePath(set))
            return set;
        return QDir::homePath() + QStringLiteral("/.cache");
    }

    // The account's folder of the program in its cache, which holds one account folder per data
    // folder and the run folders where there is no runtime folder.
    QString programCacheFolder() { return ownPrivateFolder(cacheHome() + QStringLiteral("/quorvella")); }

    // The name of the data folder's account folder: a digest of its path, so that two shops (and
    // every test's data folder) have folders apart.
    QString shopName()
    {
        const QByteArray location = QFile::encodeName(QFileInfo(dataFolderLocation()).absoluteFilePath());
        return QStringLiteral("shop-")
            + QString::fromLatin1(QCryptographicHash::hash(location, QCryptographicHash::Sha256).toHex().left(16));
    }

} // namespace

AccountFolderRefused::AccountFolderRefused(const QString& path)
    : Refusal(QStringLiteral("%1 不是本账户自己的私有文件夹（它属于别的账户，或别的账户可以替换它），"
                             "本软件不会在那里保存本账户的文件。请把它移走后再试。")
                  .arg(QDir::toNativeSeparators(path)),
        QStringLiteral("提示"), MessageIcon::Exclamation)
{
}

QString ownPrivateFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray name = QFile::encodeName(folder);
    makeParents(folder);
    if (!onlyTheAccountCanReplace(QFileInfo(folder).absolutePath()))
        throw AccountFolderRefused(folder);
    // Made 0700 from the start, not with the process's mask as a folder of the shop's: no one
    // else may enter it even before it is looked at below.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw FolderFileFailure(folder, errno);
    // Taken only as a folder, never through a link at its name; anything else standing there is
    // named as it is named in every folder of the shop's.
    const Descriptor held = openFolderStep(AT_FDCWD, name.constData());
    if (!held.isOpen()) {
        const int error = errno;
        if (const std::optional<PlantedKind> kind = plantedAt(AT_FDCWD, name, Wanted::Folder))
            throw PlantedAtName(folder, *kind);
        throw FolderFileFailure(folder, error);
    }
    struct stat info = {};
    if (::fstat(held.get(), &info) != 0)
        throw FolderFileFailure(folder, errno);
    if (info.st_uid != ::geteuid())
        throw AccountFolderRefused(folder);
    if ((info.st_mode & 07777) != S_IRWXU && ::fchmod(held.get(), S_IRWXU) != 0)
        throw AccountFolderRefused(folder);
    return folder;
}

QString accountFolder() { return ownPrivateFolder(programCacheFolder() + QLatin1Char('/') + shopName()); }

QString accountPath(const QString& relative) { return accountFolder() + QLatin1Char('/') + relative; }

QString accountSubFolder(const QString& name) { return ownPrivateFolder(accountPath(name)); }

QString runFolderParent()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        try {
            return ownPrivateFolder(runtime + QStringLiteral("/quorvella"));
        } catch (const Refusal&) {
            // Not the account's own, as the base directories allow for: the cache serves instead.
        } catch (const FolderFileFailure&) {
        }
    }
    return programCacheFolder();
}

QString makeRunFolder(const QString& parent, pid_t pid)
{
    QByteArray name = QFile::encodeName(parent) + '/' + RunFolderPrefix + QByteArray::number(qint64(pid)) + "-XXXXXX";
    if (!::mkdtemp(name.data()))
        throw FolderFileFailure(QFile::decodeName(name), errno);
    return QFile::decodeName(name);
}

QString runFolder()
{
    ThisRun& run = thisRun();
    const QMutexLocker lock(&run.mutex);
    if (run.folder.isEmpty()) {
        run.folder = makeRunFolder(runFolderParent(), ::getpid());
        std::atexit(&removeThisRunFolder);
    }
    return run.folder;
}

void removeLeftRunFolders(const QString& parent, const KilledRunFolder& beforeRemoving)
{
    std::optional<FolderFiles> folder;
    try {
        folder.emplace(parent, Place::ShopFolder);
    } catch (const PlantedAtName&) {
        return; // a link for the folder itself: nothing is cleared through it
    } catch (const FolderFileFailure&) {
        return;
    }
    const QString prefix = QLatin1String(RunFolderPrefix);
    const QDir listed(folder->path());
    for (const QString& name : listed.entryList({ prefix + QStringLiteral("*") }, QDir::AllEntries | QDir::System)) {
        bool isPid = false;
        const pid_t pid = pid_t(name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&isPid));
        if (!isPid || pid <= 0 || pid == ::getpid() || !isOwnFolderAt(*folder, name) || !processGone(pid))
            continue;
        const QString path = folder->filePath(name);
        if (beforeRemoving)
            beforeRemoving(path);
        removeTree(path);
    }
}

void removeOldProfilesFromDataFolder()
{
    try {
        const FolderFiles data(dataFolderLocation(), Place::ShopFolder);
        for (const QString& name : { QStringLiteral("OfficeProfile"), QStringLiteral("CalculationProfile") }) {
            if (isOwnFolderAt(data, name))
                removeTree(data.filePath(name));
        }
    } catch (const PlantedAtName&) {
    } catch (const FolderFileFailure&) {
        // no data folder yet: nothing an older version kept
    }
}

void removeWhatKilledRunsLeft(const KilledRunFolder& beforeRemoving)
{
    try {
        removeLeftRunFolders(runFolderParent(), beforeRemoving);
    } catch (const Refusal&) {
        // No place of the account's own: the run's folder, when one is needed, says why.
    } catch (const FolderFileFailure&) {
    }
    removeLeftRunFolders(QDir::tempPath(), beforeRemoving);
    // What an older version kept of this account's in the shared data folder is never used again.
    removeOldProfilesFromDataFolder();
}

} // namespace platform
