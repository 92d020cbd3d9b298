#pragma once

#include <QString>
#include <sys/types.h>

namespace platform {

// The folder that holds the database, backups, exports, templates and scratch files:
// $QUORVELLA_HOME when set, else the per-user application data folder. Made on first use.
//
// What the shop keeps there is private by default. A folder the program makes is 0700, and so are
// the folders above it that it makes (~/.local/share for the default folder); the
// default folder is tightened to that where it is looser, with what it holds. A folder named by
// $QUORVELLA_HOME that exists already keeps the modes its owner gave it (a shop may share one
// between accounts). Either way, the files the program writes from then on (the database and its
// log, backups, exports, working copies) give no one a right that the folder withholds: the
// process's file-creation mask takes the folder's missing rights, so a 0700 folder gets 0600 files.
// A folder its group may write in (0770, 2770) is shared between the accounts of that group: the
// files written there give the group the rights the folder gives it (0660), whatever mask the
// account started with.
QString dataFolder();

// Where the data folder is, without making or preparing it.
QString dataFolderLocation();

// The mode of a file the program writes in the data folder (0600 in a private one), for a file
// that takes its rights from elsewhere (a copy of an installed one).
mode_t writtenFileMode();

// A path inside the data folder; `relative` may name a sub-folder ("Backup/VezAZ2026121211.db").
QString dataPath(const QString& relative);

// Makes the folders above `folder` that are missing, each 0700 whatever the file-creation mask, as
// the base folders of a desktop account are made (~/.local, ~/.cache).
void makeParents(const QString& folder);

// Gives the file or folder a descriptor holds (one opened with O_PATH too) the mode `mode`: the
// file itself, whatever name it has by now. Returns false where it is refused.
bool changeMode(int entry, mode_t mode);

// A file shipped with the program (templates, LibreOffice's scripts) in resources/ beside the
// executable, where it is installed and in the build folder alike; nowhere else, so a missing one is
// missing rather than taken from a folder someone else may write to.
QString resourcePath(const QString& relative);

} // namespace platform
