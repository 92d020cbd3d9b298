#pragma once

#include <QString>

namespace platform {

// The folder that holds the database, backups, exports, templates and scratch files:
// $QUORVELLA_HOME when set, else the per-user application data folder. Created on first use.
QString dataFolder();

// A path inside the data folder; `relative` may name a sub-folder ("Backup/VezAZ2026121211.db").
QString dataPath(const QString& relative);

// A sub-folder of the data folder, created when missing ("Backup", "OutPut").
QString dataSubFolder(const QString& name);

// The folder of files shipped with the program (templates), next to the executable or in the
// source tree when run from a build folder.
QString resourcePath(const QString& relative);

enum class ShippedCopy { Copied, NotShipped, Failed };
// Copies the shipped file `relative` to `target`, made writable by its owner (an installed file is
// read-only, the operator's copy is his to edit).
ShippedCopy copyShippedFile(const QString& relative, const QString& target);

} // namespace platform
