#include "platform/WriteTarget.h"

#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace platform {

namespace {

    bool statFile(const QByteArray& path, struct stat& info)
    {
        return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
    }

    bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

    bool isBackupName(const QString& name)
    {
        return name.startsWith(QLatin1String(BackupFilePrefix)) && name.endsWith(QLatin1String(".db"));
    }

    // The folder a path names its file in, with links followed, and the file's name: a link's own
    // target where the path is a link (dangling or not), so a link into the backup folder is looked
    // at where it leads.
    QFileInfo resolved(const QString& path)
    {
        QFileInfo info(path);
        for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
            info = QFileInfo(info.symLinkTarget());
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return QFileInfo(folder.isEmpty() ? info.absolutePath() : folder, info.fileName());
    }

    // The backup folder with links followed; empty while there is none.
    QString backupFolderLocation()
    {
        return QFileInfo(dataFolderLocation() + QLatin1Char('/') + QLatin1String(BackupFolder)).canonicalFilePath();
    }

    // Whether a descriptor of this process other than `looking` (the one the caller opened to
    // look) and `besides` has `target` open.
    bool heldOpen(const struct stat& target, int looking = -1, const std::vector<int>& besides = {})
    {
        const QByteArray lookingName = QByteArray::number(looking);
        const std::unique_ptr<DIR, int (*)(DIR*)> descriptors(::opendir("/proc/self/fd"), &::closedir);
        if (!descriptors)
            return false;
        while (const dirent* entry = ::readdir(descriptors.get())) {
            if (entry->d_name[0] == '.' || lookingName == entry->d_name)
                continue;
            if (std::find(besides.begin(), besides.end(), QByteArray(entry->d_name).toInt()) != besides.end())
                continue;
            struct stat held = {};
            if (statFile(QByteArray("/proc/self/fd/") + entry->d_name, held) && sameFile(held, target))
                return true;
        }
        return false;
    }

    // Another name of a backup in `folder` (the backup folder): a hard link elsewhere.
    bool isBackupFile(const struct stat& chosen, const QString& folder)
    {
        const QDir backups(folder);
        for (const QString& name :
            backups.entryList({ QLatin1String(BackupFilePrefix) + QStringLiteral("*.db") }, QDir::Files)) {
            struct stat backup = {};
            if (statFile(QFile::encodeName(backups.filePath(name)), backup) && sameFile(backup, chosen))
                return true;
        }
        return false;
    }

    bool isBackupPlace(const QFileInfo& target, const QString& folder)
    {
        return !folder.isEmpty() && target.absolutePath() == folder && isBackupName(target.fileName());
    }

    // A backup by its own name and its only one: replacing it by a rename leaves any reader of it
    // (a history query) its file, and touches no other name's.
    bool isSoleBackup(const struct stat& own, const QString& path)
    {
        return S_ISREG(own.st_mode) && own.st_nlink == 1 && isBackupPlace(resolved(path), backupFolderLocation());
    }

    QString heldText(const QString& path)
    {
        return QStringLiteral("%1 是本软件正在使用的文件（数据库文件或正在读取的文件），不能写入。请选择其他文件。")
            .arg(QDir::toNativeSeparators(path));
    }

    QString backupText(const QString& path)
    {
        return QStringLiteral("%1 是数据库的备份文件，不能写入。请选择其他文件。").arg(QDir::toNativeSeparators(path));
    }

} // namespace

bool isHeldOpen(const QString& path)
{
    struct stat target = {};
    return !path.isEmpty() && statFile(QFile::encodeName(path), target) && heldOpen(target);
}

bool isHeldOpen(const QString& path, const std::vector<int>& readers)
{
    struct stat target = {};
    return !path.isEmpty() && statFile(QFile::encodeName(path), target) && heldOpen(target, -1, readers);
}

bool isHeldElsewhere(int opened, const std::vector<int>& readers)
{
    struct stat target = {};
    return ::fstat(opened, &target) == 0 && S_ISREG(target.st_mode) && heldOpen(target, opened, readers);
}

bool isDatabaseBackup(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = backupFolderLocation();
    if (folder.isEmpty())
        return false;
    if (isBackupPlace(resolved(path), folder))
        return true;
    struct stat chosen = {};
    return statFile(QFile::encodeName(path), chosen) && isBackupFile(chosen, folder);
}

QString writeTargetRefusal(const QString& path, BackupTarget backups)
{
    struct stat own = {};
    if (backups == BackupTarget::Allowed && ::lstat(QFile::encodeName(path).constData(), &own) == 0
        && isSoleBackup(own, path))
        return {};
    if (isHeldOpen(path))
        return heldText(path);
    if (backups == BackupTarget::Refused && isDatabaseBackup(path))
        return backupText(path);
    return {};
}

QString writeTargetRefusal(int opened, const QString& path, BackupTarget backups)
{
    struct stat target = {};
    if (::fstat(opened, &target) != 0 || !S_ISREG(target.st_mode))
        return {};
    if (backups == BackupTarget::Allowed && isSoleBackup(target, path))
        return {};
    if (heldOpen(target, opened))
        return heldText(path);
    if (backups == BackupTarget::Refused) {
        const QString folder = backupFolderLocation();
        if (isBackupPlace(resolved(path), folder) || (!folder.isEmpty() && isBackupFile(target, folder)))
            return backupText(path);
    }
    return {};
}

WriteTargetRefused::WriteTargetRefused(const QString& text)
    : Refusal(text, QStringLiteral("提示"), MessageIcon::Exclamation)
{
}

void checkWriteTarget(const QString& path, BackupTarget backups)
{
    const QString refusal = writeTargetRefusal(path, backups);
    if (!refusal.isEmpty())
        throw WriteTargetRefused(refusal);
}

QString heldFileRefusal(const QString& path)
{
    return QStringLiteral("%1 是本软件的数据库文件，不能作为要读取的文件打开。请选择其他文件。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace platform
