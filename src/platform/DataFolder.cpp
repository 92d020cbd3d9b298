#include "platform/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <sys/stat.h>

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

    void tighten(const QByteArray& path, mode_t mode)
    {
        if ((mode & OthersRights) != 0)
            ::chmod(path.constData(), mode & ~OthersRights & 07777);
    }

    // The folder and everything in it to the owner alone; links are left as they are.
    void tightenTree(const QString& folder, mode_t mode)
    {
        QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QByteArray path = QFile::encodeName(entries.next());
            struct stat entry = {};
            if (::lstat(path.constData(), &entry) == 0 && !S_ISLNK(entry.st_mode))
                tighten(path, entry.st_mode);
        }
        tighten(QFile::encodeName(folder), mode);
    }

    // Makes the folder 0700 when it is missing, tightens the default one, and lets the files
    // written from now on have none of the rights the folder withholds.
    void prepare(Preparation& prepared, const QString& folder, bool isDefault)
    {
        const QByteArray name = QFile::encodeName(folder);
        struct stat info = {};
        if (::stat(name.constData(), &info) != 0) {
            QDir().mkpath(QFileInfo(folder).absolutePath());
            ::mkdir(name.constData(), S_IRWXU);
            ::chmod(name.constData(), S_IRWXU);
        } else if (isDefault && S_ISDIR(info.st_mode) && (info.st_mode & OthersRights) != 0) {
            // Left open by an earlier version: what it holds was written open too.
            tightenTree(folder, info.st_mode);
        }
        if (::stat(name.constData(), &info) != 0)
            return;
        if (!prepared.maskKnown) {
            prepared.startMask = ::umask(S_IRWXG | S_IRWXO);
            prepared.maskKnown = true;
        }
        prepared.mask = prepared.startMask | (OthersRights & ~info.st_mode);
        ::umask(prepared.mask);
        prepared.folder = folder;
    }

} // namespace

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

QString dataSubFolder(const QString& name)
{
    const QString path = dataPath(name);
    QDir().mkpath(path);
    return path;
}

QString resourcePath(const QString& relative)
{
    const QStringList roots {
        QCoreApplication::applicationDirPath() + QStringLiteral("/resources"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvella"),
        QStringLiteral(QV_SOURCE_DIR "/resources"),
    };
    for (const QString& root : roots) {
        const QString path = root + QLatin1Char('/') + relative;
        if (QFileInfo::exists(path))
            return path;
    }
    return roots.last() + QLatin1Char('/') + relative;
}

} // namespace platform
