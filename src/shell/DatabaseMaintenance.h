#pragma once

// Backing up and compacting the database file, and the folder look-around of the backup window.
// Plain logic: no windows, no messages. Failures throw db::DbError (the engine's) or
// shell::MaintenanceError (file steps); what() is the text to show.

#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <stdexcept>

namespace shell {

class MaintenanceError : public std::runtime_error {
public:
    explicit MaintenanceError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Writes an encrypted copy of the open database to the backup file for `moment`
// (db::backupFilePath), creating the backup folder when nothing of that name exists; a backup of
// the same hour is replaced. Returns the backup's full name.
QString backupDatabase(db::Database& database, const QDateTime& moment = QDateTime::currentDateTime());

QString backupSuccessMessage(const QString& backupPath);

struct CompactionResult {
    qint64 sizeBeforeBytes = 0;
    qint64 sizeAfterBytes = 0;
};

// Compacts the database file at `path` through a connection of its own, which must be the only
// one: the shared connection is closed by the caller, and any other open connection makes the
// engine refuse ("database is locked") after waiting `busyWait`; the file is then unchanged.
CompactionResult compactDatabaseFile(const QString& path, std::chrono::milliseconds busyWait = std::chrono::seconds(1));

QString compactionMessage(const CompactionResult& result);

// A whole number in groups of three digits with commas: 1500000 -> "1,500,000".
QString groupThousands(qint64 value);

// Full paths of the folders in `folder`, sorted without regard to case.
QStringList subFolderPaths(const QString& folder);

} // namespace shell
