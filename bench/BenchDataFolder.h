#pragma once

// The program's shared connection, moved to a benchmark's own data folder: benchmarks that write
// through the shared connection never add rows to another one's data, whatever order they run in.

#include "BenchSession.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace benchdata {

// Opens the shared connection on the database of `folder` (made with every table on first use),
// unless it is open there already, and returns it.
inline db::Database& useDataFolder(const QTemporaryDir& folder)
{
    if (benchdata::session().connectionOpened()
        && QFileInfo(benchdata::session().connectionString()).dir() == QDir(folder.path()))
        return benchdata::session().database();
    qputenv("QUORVELLA_HOME", folder.path().toUtf8());
    shell::registerAllSchemas();
    shell::openAppConnection(benchdata::session());
    return benchdata::session().database();
}

} // namespace benchdata
