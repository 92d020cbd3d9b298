#include "platform/db/Backups.h"

#include "platform/DataFolder.h"
#include "platform/db/AppDatabase.h"

#include <QDir>
#include <QFileInfo>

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

std::unique_ptr<Database> openHistoryDatabase(const QString& fileName)
{
    return openOtherConnection(
        backupFolderPath() + QLatin1Char('/') + QFileInfo(fileName).fileName(), Database::Mode::Snapshot);
}

} // namespace db
