#pragma once

// The one look every writer takes at its target before a byte lands there: the export, the report
// and template files, the backups and the print library's saves and prints to a file. A file this
// process holds open (the database, its log and shared memory, a workbook being read) must never be
// truncated or renamed over, under whatever name, link or copy of the name it is reached; nor must a
// backup of the database, which holds what the shop may need back. The process's own descriptors
// tell what it holds, so this needs no database code, and the print library, which links none, takes
// the same look.

#include "platform/Refusal.h"

#include <QString>
#include <sys/stat.h>
#include <vector>

namespace platform {

// The backup folder of the data folder and the name its database backups start with
// (Backup/VezAZ2026121401.db).
inline constexpr const char* BackupFolder = "Backup";
inline constexpr const char* BackupFilePrefix = "VezAZ";

// Whether `path` names a regular file that a descriptor of this process has open: compared by
// device and inode, so a symbolic or hard link to it is the same file. A missing path is none.
bool isHeldOpen(const QString& path);

// The same look for a reader, not counting the descriptors `readers` (those of other reads, which
// hold no lock): whether `path` names a file held open otherwise, and whether the file the
// descriptor `opened` has open is (a reader must not close it then).
bool isHeldOpen(const QString& path, const std::vector<int>& readers);
bool isHeldElsewhere(int opened, const std::vector<int>& readers);

// The refusal of such a held file (the database's, a backup being queried) chosen as a file to
// read, naming it: one wording for the readers of workbooks and pictures alike.
QString heldFileRefusal(const QString& path);

// Whether `path` names a database backup of the data folder: a file named VezAZ*.db in its backup
// folder (once links are followed), or another name of such a file.
bool isDatabaseBackup(const QString& path);

// The backup writer replaces the hour's backup by design (by a rename, so a history query reading
// it keeps its file): a backup under its own and only name is its to replace. Every other writer
// refuses backups too.
enum class BackupTarget { Refused, Allowed };

// Why `path` must not be written, worded for the operator; empty when it may be.
QString writeTargetRefusal(const QString& path, BackupTarget backups = BackupTarget::Refused);

// The same look at a file already opened (without following a link) at `path`: the one a writer is
// about to replace, judged by what the descriptor `opened` is, not by what the name led to before.
QString writeTargetRefusal(int opened, const QString& path, BackupTarget backups = BackupTarget::Refused);

// Thrown by checkWriteTarget, before anything was written: the window shows it as a refusal.
class WriteTargetRefused : public Refusal {
public:
    explicit WriteTargetRefused(const QString& text);
};

// Throws WriteTargetRefused when writeTargetRefusal(path, backups) is not empty.
void checkWriteTarget(const QString& path, BackupTarget backups = BackupTarget::Refused);

} // namespace platform
