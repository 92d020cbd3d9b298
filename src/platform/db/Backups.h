#pragma once

// Where the database backups live and what they are called: the backup itself writes them, and
// the query windows list them (and open one as a history database, openHistoryDatabase in
// AppDatabase.h).

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {

// The folder of backups in the data folder.
inline const QString BackupFolderName = QStringLiteral("Backup");

// The backup folder's full path; nothing is created.
QString backupFolderPath();

// Backup/VezAZ<yyyymmddhh>.db in the data folder: one name per hour of `moment`.
QString backupFilePath(const QDateTime& moment);

// Names of the database files (*.db) in `folder`, sorted without regard to case.
QStringList databaseFileNames(const QString& folder);

// The backups a query window offers: the database files of the backup folder, which is created
// when missing.
QStringList backupFileNames();

} // namespace db
