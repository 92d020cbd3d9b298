#include "platform/DataFolder.h"

#include "platform/Descriptor.h"
#include "platform/FolderStep.h"
#include "platform/process/Interrupted.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

    constexpr mode_t OthersRights = S_IRWXG | S_IRWXO;

    struct Preparation {
        QMutex mutex;
        QString folder; // the folder prepared last
        bool maskKnown = false;
        mode_t startMask = 0; // the file-creation mask the process started with
        mode_t mask = 0; // the one set for the folder prepared last
    };

    Preparation& preparation()
    {
        static Preparation prepared;
        return prepared;
    }

    // Only the owner keeps rights: on the entry the descriptor holds, whatever name it has now.
    void tightenEntry(int entry, mode_t mode)
    {
        if ((mode & OthersRights) != 0)
            changeMode(entry, mode & ~OthersRights & 07777);
    }

    // What the open folder holds, to the owner alone, folders with what they hold; links are left
    // as they are, and so is what they lead to. A folder is taken as the step every walk through
    // the shop's folders takes, any other entry as itself; each is looked at and changed through
    // the one descriptor, so an entry swapped for a link after the look is never followed.
    void tightenEntries(int folder)
    {
        // The listing reads through a descriptor of its own, which closedir closes.
        const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (listing < 0)
            return;
        DIR* entries = ::fdopendir(listing);
        if (!entries) {
            ::close(listing);
            return;
        }
        while (const dirent* found = ::readdir(entries)) {
            if (qstrcmp(found->d_name, ".") == 0 || qstrcmp(found->d_name, "..") == 0)
                continue;
            struct stat info = {};
            if (const Descriptor inner = openFolderStep(folder, found->d_name); inner.isOpen()) {
                if (::fstat(inner.get(), &info) == 0) {
                    tightenEntry(inner.get(), info.st_mode);
                    tightenEntries(inner.get());
                }
                continue;
            }
            // Not a folder that opens to be looked into: a file, a link, a folder its owner may
            // not read (tightened, not looked into).
            const Descriptor entry = openEntryAsItself(folder, found->d_name);
            if (!entry.isOpen() || ::fstat(entry.get(), &info) != 0 || S_ISLNK(info.st_mode))
                continue;
            tightenEntry(entry.get(), info.st_mode);
        }
        ::closedir(entries);
    }

    void tightenTree(const QString& folder)
    {
        // The data folder itself is where its owner named it, links included, as prepare() looks
        // at it; every step below it is one of the walk's.
        const QByteArray name = QFile::encodeName(folder);
        const Descriptor top(
            process::retryInterrupted([&] { return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
        struct stat info = {};
        if (!top.isOpen() || ::fstat(top.get(), &info) != 0)
            return;
        tightenEntries(top.get());
        tightenEntry(top.get(), info.st_mode);
    }

    // The mask for a folder of mode `folderMode`: none of the rights it withholds. A folder whose
    // group may write in it is shared on purpose between the accounts of that group, so what the
    // program writes there gives the group the rights the folder gives it, whatever mask the
    // account started with: a file another account of the group cannot write would stop its start.
    mode_t maskFor(mode_t startMask, mode_t folderMode)
    {
        const mode_t withheld = OthersRights & ~folderMode;
        if ((folderMode & S_IWGRP) != 0)
            return (startMask & ~S_IRWXG) | withheld;
        return startMask | withheld;
    }

    // Makes the folder 0700 when it is missing, tightens the default one, and lets the files
    // written from now on have none of the rights the folder withholds.
    void prepare(Preparation& prepared, const QString& folder, bool isDefault)
    {
        const QByteArray name = QFile::encodeName(folder);
        struct stat info = {};
        if (::stat(name.constData(), &info) != 0) {
            makeParents(folder);
            ::mkdir(name.constData(), S_IRWXU);
            ::chmod(name.constData(), S_IRWXU);
        } else if (isDefault && S_ISDIR(info.st_mode) && (info.st_mode & OthersRights) != 0) {
            // Left open by an earlier version: what it holds was written open too.
            tightenTree(folder);
        }
        if (::stat(name.constData(), &info) != 0)
            return;
        if (!prepared.maskKnown) {
            prepared.startMask = ::umask(S_IRWXG | S_IRWXO);
            prepared.maskKnown = true;
        }
        prepared.mask = maskFor(prepared.startMask, info.st_mode);
        ::umask(prepared.mask);
        prepared.folder = folder;
    }

} // namespace

// Makes the folders of `folder` that are missing, each 0700 whatever the file-creation mask,
// as the base directories of a desktop account are made (~/.local, ~/.local/share).
void makeParents(const QString& folder)
{
    QStringList missing;
    for (QString parent = QFileInfo(folder).absolutePath(); !QFileInfo::exists(parent);
         parent = QFileInfo(parent).absolutePath()) {
        if (QFileInfo(parent).isRoot())
            return;
        missing.prepend(parent);
    }
    for (const QString& parent : missing) {
        const QByteArray name = QFile::encodeName(parent);
        if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return;
    }
}

bool changeMode(int entry, mode_t mode)
{
    // fchmod refuses a descriptor opened with O_PATH; its name under /proc is the file it holds.
    const QByteArray held = "/proc/self/fd/" + QByteArray::number(entry);
    return ::chmod(held.constData(), mode) == 0;
}

QString dataFolderLocation()
{
    const QString folder = qEnvironmentVariable("QUORVELLA_HOME");
    if (!folder.isEmpty())
        return QDir::cleanPath(folder);
    return QDir::cleanPath(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorvella"));
}

QString dataFolder()
{
    const QString folder = dataFolderLocation();
    Preparation& prepared = preparation();
    const QMutexLocker lock(&prepared.mutex);
    if (prepared.folder != folder || !QFileInfo::exists(folder))
        prepare(prepared, folder, qEnvironmentVariable("QUORVELLA_HOME").isEmpty());
    return folder;
}

mode_t writtenFileMode()
{
    dataFolder();
    const QMutexLocker lock(&preparation().mutex);
    return (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~preparation().mask;
}

QString dataPath(const QString& relative) { return dataFolder() + QLatin1Char('/') + relative; }

QString resourcePath(const QString& relative)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources/") + relative;
}

} // namespace platform
