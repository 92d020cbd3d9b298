#pragma once

// Where the database backups live and what they are called: the backup itself writes them, and
// the query windows list them and open one as a history database.

#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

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

// Opens a backup as a history database: read-only, with the database key, and nothing written
// beside it (no journal or shared-memory file). Only the file name of
// `fileName` counts, so nothing outside the backup folder is opened. Throws DbError when the file
// is missing or no database of ours.
std::unique_ptr<Database> openHistoryDatabase(const QString& fileName);

} // namespace db
