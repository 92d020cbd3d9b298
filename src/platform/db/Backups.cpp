#include "platform/db/Backups.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"

#include <QDir>

namespace db {

QString backupFolderPath() { return platform::dataPath(BackupFolderName); }

QString backupFilePath(const QDateTime& moment)
{
    return backupFolderPath() + QStringLiteral("/VezAZ") + moment.toString(QStringLiteral("yyyyMMddHH"))
        + QStringLiteral(".db");
}

QStringList databaseFileNames(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.db") }, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QStringList backupFileNames()
{
    // A Backup that is a link, or a folder that cannot be made, lists no backup: nothing is backed
    // up there, and the backup itself says why.
    try {
        return databaseFileNames(platform::dataSubFolder(BackupFolderName));
    } catch (const platform::PlantedAtName&) {
    } catch (const platform::FolderFileFailure&) {
    }
    return {};
}

} // namespace db
