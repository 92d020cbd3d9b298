#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace db {

// The database password, kept in this one place.
QByteArray databaseKey();
// The database file in the data folder.
QString databasePath();

// A subsystem's tables: CREATE TABLE IF NOT EXISTS statements, and the rows a fresh database
// starts with. Seeds run only when the file was created by this open.
struct SchemaPart {
    const char* name;
    std::function<void(Database&)> createTables;
    std::function<void(Database&)> seedFreshDatabase;
};
// Registered by the shell at start-up (and by the test fixtures) before the first open.
void registerSchema(SchemaPart part);
void clearSchemaRegistry();

// Opens (creating when missing) the database at `path` and brings its tables up to date.
// Throws DbError when the file cannot be opened with the key.
std::unique_ptr<Database> openDatabase(const QString& path);

// Opens the shared connection AppConnection on the data folder's database and sets
// AppConnectionString and ConnOpened.
void openAppConnection();
// Closes and reopens AppConnection on the same file (around compaction).
void closeAppConnection();

// Opens a second connection on a database file with the same key, e.g. a backup opened
// read-only as a history database.
std::unique_ptr<Database> openOtherConnection(const QString& path, Database::Mode mode = Database::Mode::ReadWrite);

} // namespace db
