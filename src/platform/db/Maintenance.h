#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <chrono>
#include <functional>

namespace db {

// How long a backup waits for another program's backup into the same folder: a copy of a big
// database on a slow disk.
inline constexpr std::chrono::milliseconds BackupTurnWait = std::chrono::minutes(2);

// Writes a copy of the open database to `path` with the engine's online backup, encrypted with
// the same key. The copy is one consistent snapshot of what was committed when it started, even
// while other connections write. The finished copy keeps a plain rollback journal, so it is one
// self-contained file that can be opened read-only. An existing file at `path` is replaced only
// once the new copy is complete; the copy in progress is partialBackupPath(path, process id), and
// such files left in the folder by an interrupted copy are removed first (not those another program
// is writing). No other file of the folder is touched, whatever its name: the folder may be one other
// programs write in too. Backups into one folder take turns (a flock on BackupTurnFileName there): a backup
// that finds another program's under way waits for it to be in place and then makes its own, so
// of two backups to one name the later copy is the one left; after `turnWait` it gives up with
// DbError(SQLITE_BUSY, backupBusyText()) and writes nothing. A page of the source that cannot be read fails the
// copy with the engine's words for it. Throws DbError.
void backupTo(Database& source, const QString& path, std::chrono::milliseconds turnWait = BackupTurnWait);

// The file in a backup folder whose flock is the turn to back up into it.
inline const QString BackupTurnFileName = QStringLiteral(".backup.lock");
// The name of a copy in progress beside the backup `path`, written by the process `processId`:
// .quorvella-backup-<backup's name>.<process id>.part, a name no other program's file takes.
inline const QString PartialBackupPrefix = QStringLiteral(".quorvella-backup-");
inline const QString PartialBackupSuffix = QStringLiteral(".part");
QString partialBackupPath(const QString& path, qint64 processId);

// The refusal of a backup while another program's backup into the folder goes on too long.
QString backupBusyText();

// The steps of a backup a test can stop at, to make two programs' backups meet: Waiting, once, when
// another program's backup to the folder holds the turn and, tried again, still holds it (the backup
// is then in its wait, not past it); Copied, when the copy is complete and not yet in place.
enum class BackupStep { Waiting, Copied };
void setBackupHook(std::function<void(BackupStep)> hook);

// Rebuilds the database file without its free pages, in place and atomically: the file is never
// without its data. The connection must be the only one on the file; when another connection has
// it open, this throws DbError(SQLITE_BUSY, compactionInUseText()) and nothing changes.
void vacuum(Database& db);

// The refusal of a compaction while another program (or another connection) has the file open.
QString compactionInUseText();

} // namespace db
