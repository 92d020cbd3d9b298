#include "platform/db/Backups.h"

#include "platform/DataFolder.h"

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

QStringList backupFileNames() { return databaseFileNames(platform::dataSubFolder(BackupFolderName)); }

} // namespace db
