#pragma once

// Telling the database's own files from a file the user picks to read. A reader that opens one of
// them would close a descriptor of it afterwards, and with that drop the engine's locks on it; and
// what it read would be nonsense to the reader anyway. So a path chosen in a file dialog is looked
// at (by device and inode, so another name, a link or a copy of the name make no difference) before
// anything opens it.

#include "platform/FolderFiles.h"

#include <QString>
#include <QStringList>

namespace db {

// The database file in the data folder.
QString databasePath();

// The names the engine and the program give the files beside a database at `path`: the file
// itself, its log (-wal), shared index (-shm), rollback journal (-journal) and the claim programs
// take turns to open it with (.lock).
QStringList databaseOwnFiles(const QString& path);

// Before a connection opens the database at `path`, and before the open's claim: each of its
// files that is there must be a plain file of its own folder, neither a link (whether or not it
// leads anywhere), a pipe, a folder, a socket or a device, nor a second name of another file;
// the engine would open, write or make the file at the other end. And this account must be
// allowed to read and write it, and to make files in the folder. Throws platform::Refusal naming
// the first file that fails. Only looks: nothing of the files is opened, so nothing drops a lock
// the process holds on them.
void checkDatabaseFiles(const QString& path);

// The first part of checkDatabaseFiles alone: throws platform::Refusal naming the first of the
// files at `path` that is no plain file of its own folder. For an open the engine refused, which
// says why in the program's words where something was put at a name.
void checkNothingPlanted(const QString& path);

// Once a connection has opened the database at `path`: where its folder lets its group write
// (a folder shared by the accounts of a group), each of its files this account owns gives the
// group the rights the folder gives it, so another account of the group can open it. Through
// descriptors that hold nothing (O_PATH), so no lock of the process is dropped.
void giveGroupRights(const QString& path);

// The refusal of a file at a database's name that is no plain file of its own: the sentence for
// what stands there (platform::plantedText), and that the database stays closed until it is gone.
QString plantedFileText(const QString& path, platform::PlantedKind kind);
// The refusal of a database file or folder this account may not read or write, naming it.
QString noRightsText(const QString& path);

// Whether `path` names one of the files of the data folder's database (Vezaz.db, -wal, -shm,
// -journal) or of a database file a connection of the process has open (a backup being queried).
// Looks at the files with stat only; a path that does not exist is none of them.
bool isDatabaseFile(const QString& path);

// The refusal of such a file, naming it.
QString databaseFileRefusal(const QString& path);

} // namespace db
