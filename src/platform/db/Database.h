#pragma once

#include "platform/db/DbError.h"
#include "platform/db/KeptLocks.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Statement;

// The size in bytes of the encrypted pages of the files this program makes. A large list reads
// every page once and decrypts it, so pages of the file system's block size take a quarter of the
// reads and decryptions of the engine's own default, which the first databases were made with.
constexpr int PageSize = 4096;
constexpr int LegacyPageSize = 1024;
// The page cache of each connection, in KiB: a list of 100,000 orders stays in memory.
constexpr int CacheSizeKiB = 32 * 1024;
// The most a WidePageCache raises a connection's page cache to, in KiB.
constexpr int64_t WidePageCacheMaxKiB = 256 * 1024;
// How long a statement waits for another connection's lock before it fails with SQLITE_BUSY.
constexpr int BusyTimeoutMs = 5000;

// One open, keyed connection to an encrypted database file, used by one thread at a time.
// The constructor opens, keys and verifies with a first read; a wrong key or a damaged file
// throws DbError and leaves nothing open. The destructor closes and never throws.
// A new (missing or empty) file is made with `newFilePageSize`; an existing file is read with
// PageSize and, when that does not decrypt it, with LegacyPageSize, so older files still open.
// `key` is the passphrase; the connection is keyed with what this run stretched from it before,
// when it did (see DerivedKeys.h).
class Database {
public:
    // Snapshot: read-only, on a file nothing writes while it is open (a backup): the engine
    // neither locks it nor makes journal or shared-memory files beside it. Copy: read-write on a
    // new file that receives a whole copy (a backup being written), left in the rollback-journal
    // mode, so the finished file stands by itself.
    enum class Mode { ReadWrite, ReadOnly, Snapshot, Copy };

    Database(const QString& path, const QByteArray& key, Mode mode = Mode::ReadWrite, int newFilePageSize = PageSize);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(const QString& sql);
    // Runs one or more statements that take no parameters (schema, pragmas).
    void execute(const QString& sql);

    int64_t lastInsertId() const;
    int changes() const;
    bool inTransaction() const;
    const QString& path() const { return m_path; }
    // The page size the file was opened with, in bytes.
    int pageSize() const { return m_pageSize; }
    sqlite3* handle() const { return m_db; }
    // The collation the column `column` of the table `table` compares its texts with ("BINARY",
    // "NOCASE"), as the schema declares it; nothing when there is no such table or column.
    std::optional<QString> columnCollation(const QString& table, const QString& column) const;
    // The engine's words for the failure `rc` of a call on this connection's handle.
    DbError engineError(int rc) const;
    // Whether the connection reads in write-ahead-log mode; the read maps its -shm file first.
    // Throws DbError.
    bool readsInLogMode();

private:
    friend class SoleUse;
    friend class ScopedPageCache;

    // True when the first read decrypts the file with `pageSize`.
    bool readsWithPageSize(int pageSize, bool newFile);
    // Before a statement: the kept locks a retake could not take, tried again (KeptLocks.h).
    void retryKeptLocks();

    sqlite3* m_db = nullptr;
    QString m_path;
    int m_pageSize = 0;
    // The connection's part in the locks kept on its file for other programs, from its first read
    // until it has closed.
    std::optional<KeptLocks> m_keptLocks;
    bool m_retryingKeptLocks = false;
    // The page cache sizes in KiB the ScopedPageCaches alive on this connection asked for, each
    // under its number, the latest last; the cache_size the connection had before the first.
    std::vector<std::pair<quint64, int64_t>> m_cacheSizes;
    quint64 m_nextCacheSize = 0;
    int64_t m_ownCacheSize = 0;
};

// The stored type of a column value in the current row.
enum class ColumnType { Integer, Float, Text, Blob, Null };

// A prepared statement. Parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bindBlob(int index, const QByteArray& value);
    Statement& bindNull(int index);
    // A null QVariant binds NULL; numbers bind as numbers, everything else as text.
    Statement& bind(int index, const QVariant& value);
    Statement& bind(const char* name, const QVariant& value);

    // Advances to the next row; false when there is none.
    bool step();
    // Runs a statement that returns no rows; returns the number of rows it changed.
    int exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The type a result column was declared with in its table ("INTEGER", "TEXT", "DATE" …);
    // empty for an expression or a column declared without a type.
    QString columnDeclaredType(int column) const;
    bool isNull(int column) const;
    ColumnType columnType(int column) const;
    int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // The stored UTF-8 bytes of a text value, valid until the next step, reset or column call.
    std::string_view columnUtf8(int column) const;
    QByteArray columnBlob(int column) const;
    // The value with its stored type: null QVariant for NULL.
    QVariant columnValue(int column) const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt, QString sql);
    void check(int rc) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// Rolls back in its destructor unless commit() ran. An immediate transaction takes the write lock
// at its start; a deferred one reads without it and takes it only at its first write.
class Transaction {
public:
    enum class Lock { Immediate, Deferred };

    explicit Transaction(Database& db, Lock lock = Lock::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_nested;
    bool m_done = false;
};

// A page cache size held on a connection for a scope. Holders on one connection may go in any
// order: the connection's cache is the size the latest holder alive asked for, and its own
// cache_size again once the last has gone (the engine then drops the cached pages beyond it).
// Throws DbError from the constructor; the destructor never throws.
class ScopedPageCache {
public:
    ScopedPageCache(const ScopedPageCache&) = delete;
    ScopedPageCache& operator=(const ScopedPageCache&) = delete;

protected:
    ScopedPageCache(Database& db, int64_t kib);
    ~ScopedPageCache();

private:
    Database& m_db;
    quint64 m_number;
};

// Holds the connection's page cache to `kib` KiB for its life. A run that writes a whole workbook's
// rows in one transaction reads none of its pages again: a cache of the usual size would only fill
// with them, on top of the workbook in memory.
class PageCacheLimit : public ScopedPageCache {
public:
    PageCacheLimit(Database& db, int kib);
};

// While alive, the connection's page cache is large enough to hold the whole file as it was at the
// start, up to `maxKiB`: a page that reads every page of a large file again on each press keeps
// them in memory while it is open. It never lowers the cache it finds.
class WidePageCache : public ScopedPageCache {
public:
    explicit WidePageCache(Database& db, int64_t maxKiB = WidePageCacheMaxKiB);
};

// Convenience for the many one-value look-ups: the first column of the first row, if any.
std::optional<QVariant> scalar(Database& db, const QString& sql, const QVariantList& params = {});
// Runs a statement with positional parameters; returns the number of changed rows.
int exec(Database& db, const QString& sql, const QVariantList& params = {});

// A search for texts that contain `text` as it stands: "column LIKE ?" + LikeEscape, bound to
// containsPattern(text). % and _ typed into a search are looked for, not taken as wildcards.
inline constexpr const char* LikeEscape = " ESCAPE '\\'";
QString containsPattern(const QString& text);

} // namespace db
