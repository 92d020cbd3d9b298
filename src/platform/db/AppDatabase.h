#pragma once

#include "platform/db/Database.h"
#include "platform/db/DatabaseFiles.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace db {

// The database password, kept in this one place.
QByteArray databaseKey();

// The schema is data: each subsystem declares its tables in one SchemaPart, registered by the
// shell at start-up (and by the test fixtures) before the first open.
//
// Every open runs each part's createTables, CREATE ... IF NOT EXISTS statements in the tables'
// newest shape, so a table a database lacks is made and one it has costs a look-up, without the
// write lock. The rows of seedFreshDatabase go into a database that holds no table yet.
//
// Versions, for changes that CREATE ... IF NOT EXISTS cannot make (a new column, rows moved from
// one table to another): the file's PRAGMA user_version is the last upgrade it has had. To change
// a table that exists in shops' files, the owning part lists a SchemaUpgrade with the next free
// version number (numbers are unique across all parts; registering one twice is refused) and its
// createTables writes the new shape. Opening a file with a lower number then runs, in one
// transaction, createTables and every upgrade above that number in order, and stamps the highest.
// A new file is made in the newest shape and stamped at once; a file with a higher number comes
// from a newer program and is refused (SchemaTooNewError).
struct SchemaUpgrade {
    int version;
    std::function<void(Database&)> apply;
};

struct SchemaPart {
    const char* name;
    std::function<void(Database&)> createTables;
    std::function<void(Database&)> seedFreshDatabase;
    std::vector<SchemaUpgrade> upgrades = {};
};

// The version the first program's files carry (they predate versions), and the least version this
// program stamps on the files it opens.
constexpr int UnversionedSchema = 0;
constexpr int FirstVersionedSchema = 1;

// Throws std::logic_error when an upgrade's version is already taken by another part.
void registerSchema(SchemaPart part);
void clearSchemaRegistry();
// The version this program brings every file to: the highest registered upgrade, at least
// FirstVersionedSchema.
int schemaVersion();

// A file made by a newer program than this one.
class SchemaTooNewError : public DbError {
public:
    SchemaTooNewError(const QString& path, int fileVersion);
    int fileVersion() const { return m_fileVersion; }

private:
    int m_fileVersion;
};

// The text of a refusal to open because another program holds the database past the wait.
QString databaseBusyText(const QString& path);

// How long an open waits for another program that holds the database (starting, upgrading,
// writing) before it gives up with databaseBusyText.
constexpr std::chrono::milliseconds OpenBusyWait = std::chrono::seconds(10);

// Opens (creating when missing) the database at `path` and brings it up to date: the page size
// of the files this program makes (a file of the older size is copied once into the new size,
// see below), then the tables and upgrades. Programs opening the same file at the same moment
// take turns, so only one of them creates or upgrades it. Throws DbError when the file cannot be
// opened with the key, SchemaTooNewError, and DbError(SQLITE_BUSY, databaseBusyText) when another
// program holds the file longer than `busyWait`.
//
// The page size move: the file is exported into `<path>.pages` with the new size, checked table
// by table, linked as `<path>.old`, and the copy renamed over `<path>`; `<path>.old` goes once the
// copy has opened. An interrupted move leaves `<path>` as it was, and the next open starts again.
// It runs only while no other program has the file open; otherwise the file keeps its size until
// a later start.
std::unique_ptr<Database> openDatabase(const QString& path, std::chrono::milliseconds busyWait = OpenBusyWait);

// The refusal of a database file that is there but empty or damaged, naming it and the folder of
// backups to take one from.
QString damagedDatabaseText(const QString& path);

// The data folder's database, opened and brought up to date as openDatabase does. Start-up keeps
// it as the shared connection. A data folder without the file gets a new database; a file that is
// there but empty (0 bytes) or no readable database is refused with DbError(damagedDatabaseText),
// never replaced by a new database.
std::unique_ptr<Database> openAppDatabase();

// Opens a second connection on a database file with the same key, e.g. a backup opened
// read-only as a history database. Files of the older page size open as they are.
std::unique_ptr<Database> openOtherConnection(const QString& path, Database::Mode mode = Database::Mode::ReadWrite);

// Opens a backup as a history database: read-only, with the database key, and nothing written
// beside it (no journal or shared-memory file). Only the file name of
// `fileName` counts, so nothing outside the backup folder is opened. Throws DbError when the file
// is missing or no database of ours.
std::unique_ptr<Database> openHistoryDatabase(const QString& fileName);

// For tests: called again and again while the page size move copies a file, and once after each
// later step, so a test can interrupt the move at a known point.
enum class PageMoveStep { Copying, Linked, Renamed };
void setPageMoveHook(std::function<void(PageMoveStep)> hook);

} // namespace db
