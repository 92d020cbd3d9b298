#pragma once

// Telling the database's own files from a file the user picks to read. A reader that opens one of
// them would close a descriptor of it afterwards, and with that drop the engine's locks on it; and
// what it read would be nonsense to the reader anyway. So a path chosen in a file dialog is looked
// at (by device and inode, so another name, a link or a copy of the name make no difference) before
// anything opens it.

#include <QString>

namespace db {

// Whether `path` names one of the files of the data folder's database (Vezaz.db, -wal, -shm,
// -journal) or of a database file a connection of the process has open (a backup being queried).
// Looks at the files with stat only; a path that does not exist is none of them.
bool isDatabaseFile(const QString& path);

// The refusal of such a file, naming it.
QString databaseFileRefusal(const QString& path);

} // namespace db
