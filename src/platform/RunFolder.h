#pragma once

// The private folder of this run in the system's temporary folder, for the scratch files that
// cannot live in the data folder (a menu picture whose scratch file there cannot be written). A
// name in /tmp that a program could guess is one any account on the machine can take first (with a
// link to a file of this account, say), so the folder is made by mkdtemp (0700, a name no one can
// guess) and every file is made inside it. Its name carries the run's process id, so that the next
// start removes what a run of this account that was killed left behind.

#include <QString>
#include <sys/types.h>

namespace platform {

// The run folder's prefix in the temporary folder: quorvella-run-<pid>-XXXXXX.
inline constexpr const char* RunFolderPrefix = "quorvella-run-";

// This run's folder in QDir::tempPath(), made at its first use and removed when the program ends.
// Throws FolderFileFailure when it cannot be made.
QString runFolder();

// Makes a run folder of process `pid` in `parent`: 0700, named RunFolderPrefix<pid>-XXXXXX.
// Throws FolderFileFailure when it cannot be made.
QString makeRunFolder(const QString& parent, pid_t pid);

// Removes from `parent` the run folders this account's runs left behind: folders (never links) of
// this user whose process is gone. Another account's, or a running program's, are left alone.
void removeLeftRunFolders(const QString& parent);

} // namespace platform
