#include "platform/db/Database.h"

#include "platform/FolderFiles.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DerivedKeys.h"
#include "platform/db/Engine.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QFileInfo>
#include <QStringEncoder>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

namespace db {

DbError::DbError(int code, const QString& message, const QString& sql)
    : platform::SourcedError(QStringLiteral("SQLite"), message)
    , m_code(code)
    , m_sql(sql)
{
}

namespace {

    // The connection's words for its last failure, or the code's own without a connection.
    QString engineMessage(sqlite3* db, int rc)
    {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    }

    [[noreturn]] void fail(sqlite3* db, int rc, const QString& sql = {})
    {
        throw DbError(rc, engineMessage(db, rc), sql);
    }

} // namespace

bool DbError::isBusy() const { return primaryCode() == SQLITE_BUSY || primaryCode() == SQLITE_LOCKED; }

namespace {
    bool isNewFile(const QString& path)
    {
        const QFileInfo file(path);
        const QFileInfo log(path + QStringLiteral("-wal"));
        return (!file.exists() || file.size() == 0) && (!log.exists() || log.size() == 0);
    }
} // namespace

namespace {

    // The engine opens a database's files by name: the file, its log, its shared index, its
    // journal. Whatever stands at such a name when it opens it is what it reads and writes, so a
    // link put there after the program looked at the names (a shared folder's other account
    // racing the start) would have it write over, or make, a file elsewhere. So its opens are
    // FolderFiles' open by path, which never follows a link at a file's name; nor does it turn a
    // link at the database's name into the path it leads to, which it would then open as the
    // database and name its log and index after.
    ssize_t resolveNoLink(const char*, char*, size_t)
    {
        errno = ELOOP;
        return -1;
    }

    void openNothingThroughALink()
    {
        sqlite3_vfs* files = sqlite3_vfs_find("unix");
        if (!files || files->iVersion < 3 || !files->xSetSystemCall)
            return;
        files->xSetSystemCall(files, "open", reinterpret_cast<sqlite3_syscall_ptr>(&platform::openByPathWithoutLink));
        files->xSetSystemCall(files, "readlink", reinterpret_cast<sqlite3_syscall_ptr>(&resolveNoLink));
    }

} // namespace

void configureEngine()
{
    // Before any connection: the engine's file calls are changed only while no file is open.
    static const bool noLinks = (openNothingThroughALink(), true);
    Q_UNUSED(noLinks);
    // Nothing here reads the engine's memory statistics, and keeping them takes a process-wide
    // lock on every allocation the engine makes. The setting only takes before the engine's first
    // use; later it is refused and changes nothing.
    static const bool statisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(statisticsOff);
}

Database::Database(const QString& path, const QByteArray& key, Mode mode, int newFilePageSize)
    : m_path(path)
{
    configureEngine();
    const bool newFile = isNewFile(path);
    const bool writes = mode == Mode::ReadWrite || mode == Mode::Copy;
    int flags = writes ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    QByteArray name = path.toUtf8();
    if (mode == Mode::Snapshot) {
        // immutable=1: the file is taken as unchanging, so a WAL-mode file leaves no -wal or -shm
        // file behind when it is only read.
        flags |= SQLITE_OPEN_URI;
        name = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
    }
    // A connection serves one thread at a time, so the engine takes no lock of its own around each
    // call: reading a long list calls it several times for every cell.
    int rc = sqlite3_open_v2(name.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK)
            fail(m_db, rc);
        {
            // Keyed with the key this run stretched once from the passphrase, so that a connection
            // costs no stretching of its own.
            const KeyText derived = derivedKeyText(m_db, key);
            rc = sqlite3_key(m_db, derived.data(), derived.size());
        }
        if (rc != SQLITE_OK)
            fail(m_db, rc);
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        // The first read proves the key: a wrong key or a file that is no database fails here. The
        // key is not stretched again, so trying the older page size costs one more read only.
        if (newFile) {
            if (!readsWithPageSize(newFilePageSize, true))
                execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } else if (!readsWithPageSize(PageSize, false) && !readsWithPageSize(LegacyPageSize, false)) {
            execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        execute(QStringLiteral("PRAGMA cache_size=-%1").arg(CacheSizeKiB));
        if (mode == Mode::ReadWrite)
            execute(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"));
        try {
            m_keptLocks.emplace(path, mode != Mode::Snapshot && readsInLogMode());
        } catch (const std::system_error& e) {
            throw DbError(SQLITE_IOERR_LOCK, QString::fromLocal8Bit(e.what()));
        }
    } catch (const DbError& e) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        // The engine refused to open a file through something put at its name: named in the
        // program's words, as the look before the open would have named it.
        if (e.primaryCode() == SQLITE_CANTOPEN)
            checkNothingPlanted(path);
        throw;
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

bool Database::readsWithPageSize(int pageSize, bool newFile)
{
    m_pageSize = pageSize;
    execute(QStringLiteral("PRAGMA cipher_page_size=%1").arg(pageSize));
    // The engine's own page size follows the cipher's; an existing file is never asked to change
    // it, since a later VACUUM would then rewrite the file in a size the cipher does not read.
    if (newFile)
        execute(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_NOTADB)
        return false;
    if (rc != SQLITE_OK)
        fail(m_db, rc);
    return true;
}

Database::~Database()
{
    // The file's last connection folds the log in and deletes it only where no lock of this
    // process is left on it; the kept locks' descriptors go once the engine has closed its own.
    if (m_keptLocks)
        m_keptLocks->beforeClose();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_keptLocks.reset();
}

bool Database::readsInLogMode()
{
    // The kept locks then lock -shm too.
    execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return scalar(*this, QStringLiteral("PRAGMA journal_mode")).value_or(QVariant()).toString() == QLatin1String("wal");
}

void Database::retryKeptLocks()
{
    if (!m_keptLocks || !m_keptLocks->wantsRetry() || m_retryingKeptLocks)
        return;
    m_retryingKeptLocks = true;
    std::optional<bool> inLogMode;
    try {
        inLogMode = readsInLogMode();
    } catch (const DbError&) {
        // Still unknown: the statement itself says what is wrong, and the next one tries again.
    }
    m_retryingKeptLocks = false;
    m_keptLocks->retry(inLogMode);
}

Statement Database::prepare(const QString& sql)
{
    retryKeptLocks();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(m_db, rc, sql);
    return Statement(m_db, stmt, sql);
}

void Database::execute(const QString& sql)
{
    retryKeptLocks();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DbError(rc, message, sql);
    }
}

std::optional<QString> Database::columnCollation(const QString& table, const QString& column) const
{
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(
            m_db, "main", tableName.constData(), columnName.constData(), nullptr, &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !collation)
        return std::nullopt;
    return QString::fromUtf8(collation);
}

DbError Database::engineError(int rc) const { return DbError(rc, engineMessage(m_db, rc)); }

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

int Database::changes() const { return sqlite3_changes(m_db); }

bool Database::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, QString sql)
    : m_db(db)
    , m_stmt(stmt)
    , m_sql(std::move(sql))
{
}

Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_sql(std::move(other.m_sql))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail(m_db, rc, m_sql);
}

Statement& Statement::bind(int index, int64_t value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    // Short texts, nearly all of them, are encoded on the stack (the engine takes its own copy):
    // an import binds a dozen for each of thousands of rows. A text the encoder finds faulty
    // (a lone surrogate) takes the general path, which writes it as it always has.
    constexpr qsizetype StackChars = 256;
    if (value.size() <= StackChars) {
        char stack[StackChars * 3];
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const char* end = encoder.appendToBuffer(stack, value);
        if (!encoder.hasError()) {
            check(sqlite3_bind_text(m_stmt, index, stack, static_cast<int>(end - stack), SQLITE_TRANSIENT));
            return *this;
        }
    }
    const QByteArray utf8 = value.toUtf8();
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& value)
{
    check(sqlite3_bind_blob(m_stmt, index, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value)
{
    if (value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        return bind(index, static_cast<int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray:
        return bindBlob(index, value.toByteArray());
    default:
        return bind(index, value.toString());
    }
}

Statement& Statement::bind(const char* name, const QVariant& value)
{
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    if (index == 0)
        throw DbError(SQLITE_RANGE, QStringLiteral("no parameter named %1").arg(QString::fromUtf8(name)), m_sql);
    return bind(index, value);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, rc, m_sql);
}

int Statement::exec()
{
    while (step()) { }
    return sqlite3_changes(m_db);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

QString Statement::columnDeclaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

ColumnType Statement::columnType(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Float;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    case SQLITE_NULL:
        return ColumnType::Null;
    default:
        return ColumnType::Text;
    }
}

int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }

double Statement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Statement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

std::string_view Statement::columnUtf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

QByteArray Statement::columnBlob(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

QVariant Statement::columnValue(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(columnInt64(column));
    case SQLITE_FLOAT:
        return columnDouble(column);
    case SQLITE_BLOB:
        return columnBlob(column);
    case SQLITE_NULL:
        return {};
    default:
        return columnText(column);
    }
}

// Inside an open transaction a savepoint stands in, so helpers that need atomicity of their own
// compose with a caller's larger transaction.
Transaction::Transaction(Database& db, Lock lock)
    : m_db(db)
    , m_nested(db.inTransaction())
{
    if (m_nested)
        m_db.execute(QStringLiteral("SAVEPOINT qv_nested"));
    else
        m_db.execute(lock == Lock::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN DEFERRED"));
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.execute(
                m_nested ? QStringLiteral("ROLLBACK TO qv_nested; RELEASE qv_nested") : QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // A destructor may not throw, and it mostly runs while another failure is on its way
            // out, the one worth reporting. A rollback the engine refuses leaves the transaction
            // open until the connection closes, which rolls it back.
        }
    }
}

void Transaction::commit()
{
    m_db.execute(m_nested ? QStringLiteral("RELEASE qv_nested") : QStringLiteral("COMMIT"));
    m_done = true;
}

namespace {
    int64_t pragmaValue(Database& db, const QString& sql)
    {
        Statement st = db.prepare(sql);
        st.step();
        return st.columnInt64(0);
    }

    // A cache_size below zero counts KiB, one above it pages.
    int64_t cacheKiB(Database& db, int64_t cacheSize)
    {
        return cacheSize < 0 ? -cacheSize : cacheSize * db.pageSize() / 1024;
    }

    // What a WidePageCache asks for: the file's size up to `maxKiB`, or the cache there is when larger.
    int64_t wideKiB(Database& db, int64_t maxKiB)
    {
        const int64_t currentKiB = cacheKiB(db, pragmaValue(db, QStringLiteral("PRAGMA cache_size")));
        const int64_t fileKiB = pragmaValue(db, QStringLiteral("PRAGMA page_count")) * db.pageSize() / 1024;
        return std::max(currentKiB, std::min(fileKiB, maxKiB));
    }
} // namespace

ScopedPageCache::ScopedPageCache(Database& db, int64_t kib)
    : m_db(db)
    , m_number(db.m_nextCacheSize++)
{
    const int64_t own = db.m_cacheSizes.empty() ? pragmaValue(db, QStringLiteral("PRAGMA cache_size")) : 0;
    db.execute(QStringLiteral("PRAGMA cache_size=-%1").arg(kib));
    if (db.m_cacheSizes.empty())
        db.m_ownCacheSize = own;
    db.m_cacheSizes.emplace_back(m_number, kib);
}

ScopedPageCache::~ScopedPageCache()
{
    std::erase_if(m_db.m_cacheSizes, [this](const auto& size) { return size.first == m_number; });
    try {
        if (m_db.m_cacheSizes.empty())
            m_db.execute(QStringLiteral("PRAGMA cache_size=%1").arg(m_db.m_ownCacheSize));
        else
            m_db.execute(QStringLiteral("PRAGMA cache_size=-%1").arg(m_db.m_cacheSizes.back().second));
    } catch (const DbError&) {
        // A destructor may not throw; the cache then keeps the size it had, which costs speed or
        // memory until the connection closes, never data.
    }
}

PageCacheLimit::PageCacheLimit(Database& db, int kib)
    : ScopedPageCache(db, kib)
{
}

WidePageCache::WidePageCache(Database& db, int64_t maxKiB)
    : ScopedPageCache(db, wideKiB(db, maxKiB))
{
}

namespace {
    Statement bound(Database& db, const QString& sql, const QVariantList& params)
    {
        Statement st = db.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params.at(i));
        return st;
    }
} // namespace

std::optional<QVariant> scalar(Database& db, const QString& sql, const QVariantList& params)
{
    Statement st = bound(db, sql, params);
    if (!st.step())
        return std::nullopt;
    return st.columnValue(0);
}

int exec(Database& db, const QString& sql, const QVariantList& params) { return bound(db, sql, params).exec(); }

QString containsPattern(const QString& text)
{
    QString pattern = text;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

} // namespace db
