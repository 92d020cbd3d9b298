#include "platform/db/AppDatabase.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/db/Backups.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DerivedKeys.h"
#include "platform/db/FileClaim.h"
#include "platform/db/SoleUse.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace db {

namespace {

    std::vector<SchemaPart>& registry()
    {
        static std::vector<SchemaPart> parts;
        return parts;
    }

    std::function<void(PageMoveStep)>& pageMoveHook()
    {
        static std::function<void(PageMoveStep)> hook;
        return hook;
    }

    void reachPageMoveStep(PageMoveStep step)
    {
        if (pageMoveHook())
            pageMoveHook()(step);
    }

    // An exclusive claim on `<path>.lock` for the time an open creates, moves or upgrades the
    // file, so programs starting together take turns.
    class OpenLock {
    public:
        OpenLock(const QString& path, std::chrono::milliseconds wait)
            : m_claim(path + QStringLiteral(".lock"), O_RDWR | O_CREAT, ClaimRank::DatabaseOpen)
        {
            if (m_claim.waitFor(wait))
                return;
            if (m_claim.error() == EWOULDBLOCK)
                throw DbError(SQLITE_BUSY, databaseBusyText(path));
            // Something put at the name since the files were looked at is named as it would have
            // been then.
            checkDatabaseFiles(path);
            throw DbError(SQLITE_CANTOPEN, QStringLiteral("无法打开 %1").arg(QDir::toNativeSeparators(path)));
        }

    private:
        FileClaim m_claim;
    };

    int userVersion(Database& database)
    {
        return scalar(database, QStringLiteral("PRAGMA user_version")).value_or(0).toInt();
    }

    bool holdsNoTable(Database& database)
    {
        return scalar(database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))
                   .value_or(0)
                   .toInt()
            == 0;
    }

    void createAllTables(Database& database)
    {
        for (const SchemaPart& part : registry()) {
            if (part.createTables)
                part.createTables(database);
        }
    }

    // The upgrades above `fromVersion`, in the order of their versions.
    std::vector<const SchemaUpgrade*> upgradesAbove(int fromVersion)
    {
        std::vector<const SchemaUpgrade*> upgrades;
        for (const SchemaPart& part : registry()) {
            for (const SchemaUpgrade& upgrade : part.upgrades) {
                if (upgrade.version > fromVersion)
                    upgrades.push_back(&upgrade);
            }
        }
        std::sort(upgrades.begin(), upgrades.end(),
            [](const SchemaUpgrade* a, const SchemaUpgrade* b) { return a->version < b->version; });
        return upgrades;
    }

    // Returns the file's version; throws SchemaTooNewError for a newer program's file.
    int knownVersion(Database& database)
    {
        const int version = userVersion(database);
        if (version > schemaVersion())
            throw SchemaTooNewError(database.path(), version);
        return version;
    }

    // Creates or upgrades under the write lock, in one transaction.
    void upgradeSchema(Database& database)
    {
        Transaction tx(database);
        // Read again under the lock: another program may have done it meanwhile.
        const int version = knownVersion(database);
        const bool fresh = holdsNoTable(database);
        createAllTables(database);
        if (fresh) {
            for (const SchemaPart& part : registry()) {
                if (part.seedFreshDatabase)
                    part.seedFreshDatabase(database);
            }
        } else {
            for (const SchemaUpgrade* upgrade : upgradesAbove(version)) {
                if (upgrade->apply)
                    upgrade->apply(database);
            }
        }
        database.execute(QStringLiteral("PRAGMA user_version=%1").arg(schemaVersion()));
        tx.commit();
    }

    void bringSchemaUpToDate(Database& database)
    {
        if (knownVersion(database) == schemaVersion()) {
            // The usual open: every table is there, so this only reads. A table added since takes
            // the write lock here; when another program wrote meanwhile, it is done again below.
            try {
                Transaction tx(database, Transaction::Lock::Deferred);
                createAllTables(database);
                tx.commit();
                return;
            } catch (const DbError& e) {
                if (!e.isBusy())
                    throw;
            }
        }
        upgradeSchema(database);
    }

    int progressHandler(void*)
    {
        reachPageMoveStep(PageMoveStep::Copying);
        return 0;
    }

    // Row counts of every table of `schema` ("main" or "moved").
    std::vector<std::pair<QString, qint64>> rowCounts(Database& database, const QString& schema)
    {
        std::vector<std::pair<QString, qint64>> counts;
        Statement tables = database.prepare(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name").arg(schema));
        while (tables.step()) {
            const QString table = tables.columnText(0);
            QString quoted = table;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            const qint64 rows
                = scalar(database, QStringLiteral("SELECT count(*) FROM %1.\"%2\"").arg(schema, quoted))->toLongLong();
            counts.emplace_back(table, rows);
        }
        return counts;
    }

    // Exports the open file into `copy` with the new page size, in one read of a consistent
    // state, and checks that the copy holds every table with as many rows.
    void exportWithNewPageSize(Database& old, const QString& copy)
    {
        Statement attach = old.prepare(QStringLiteral("ATTACH DATABASE ? AS moved KEY ?"));
        attach.bind(1, copy);
        {
            // The copy is a new file, which the engine makes at the ATTACH.
            const KeyText key = newFileKeyText(databaseKey());
            attach.bindBlob(2, QByteArray::fromRawData(key.data(), key.size()));
        }
        attach.exec();
        try {
            old.execute(QStringLiteral("PRAGMA moved.cipher_page_size=%1; PRAGMA moved.page_size=%1").arg(PageSize));
            Transaction tx(old);
            sqlite3_progress_handler(old.handle(), 1000, progressHandler, nullptr);
            try {
                old.execute(QStringLiteral("SELECT sqlcipher_export('moved')"));
            } catch (...) {
                sqlite3_progress_handler(old.handle(), 0, nullptr, nullptr);
                throw;
            }
            sqlite3_progress_handler(old.handle(), 0, nullptr, nullptr);
            old.execute(QStringLiteral("PRAGMA moved.user_version=%1").arg(userVersion(old)));
            if (rowCounts(old, QStringLiteral("main")) != rowCounts(old, QStringLiteral("moved")))
                throw DbError(SQLITE_CORRUPT, QStringLiteral("数据库转换后的副本与原文件不符"));
            tx.commit();
            old.execute(QStringLiteral("PRAGMA moved.journal_mode=WAL"));
        } catch (...) {
            try {
                old.execute(QStringLiteral("DETACH DATABASE moved"));
            } catch (const DbError&) {
            }
            throw;
        }
        old.execute(QStringLiteral("DETACH DATABASE moved"));
    }

    // Removes the program's own file `name` of `folder`. Anything else at the name (a link, a
    // pipe) stays: the engine's open of a copy there refuses it, and a second name of the
    // database cannot be made over it, so the file simply keeps its page size.
    void removeOwnFile(const platform::FolderFiles& folder, const QString& name)
    {
        try {
            folder.remove(name);
        } catch (const platform::PlantedAtName&) {
            // Not ours: left where it is.
        } catch (const platform::FolderFileFailure&) {
            // Tried again at the next start.
        }
    }

    void removeLeftovers(const QString& path)
    {
        const platform::FolderFiles folder = platform::FolderFiles::holding(path, platform::Place::ShopFolder);
        for (const char* suffix : { ".pages", ".pages-journal", ".pages-wal", ".pages-shm", ".old" })
            removeOwnFile(folder, QFileInfo(path).fileName() + QLatin1String(suffix));
    }

    // Whether the file `from` of `folder` now has the name `to`, moved over it in one step.
    bool movedOver(const platform::FolderFiles& folder, const QString& from, const QString& to)
    {
        try {
            folder.moveOver(from, to);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Whether the file `from` of `folder` now has the second name `to` as well.
    bool keptAside(const platform::FolderFiles& folder, const QString& from, const QString& to)
    {
        try {
            folder.keepAside(from, to);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // The page size move described in the header. Returns the connection to use: the moved
    // file's, or the old one when the file stays as it is. The move only saves time later, so a
    // move that fails leaves the old file in place and the start goes on with it.
    std::unique_ptr<Database> movedToNewPageSize(std::unique_ptr<Database> old)
    {
        const QString path = old->path();
        const QString copy = path + QStringLiteral(".pages");
        const QString kept = path + QStringLiteral(".old");
        removeLeftovers(path);
        {
            const SoleUse sole(*old);
            // Leaving the write-ahead log needs the file to itself: while another program has it
            // open, the file stays as it is. The rollback journal then also keeps newcomers out
            // during the copy.
            try {
                old->execute(QStringLiteral("PRAGMA busy_timeout=0; PRAGMA journal_mode=DELETE"));
            } catch (const DbError& e) {
                old->execute(QStringLiteral("PRAGMA busy_timeout=%1").arg(BusyTimeoutMs));
                if (e.isBusy())
                    return old;
                throw;
            }
            old->execute(QStringLiteral("PRAGMA busy_timeout=%1").arg(BusyTimeoutMs));
            try {
                exportWithNewPageSize(*old, copy);
            } catch (const DbError&) {
                old->execute(QStringLiteral("PRAGMA journal_mode=WAL"));
                removeLeftovers(path);
                return old;
            }
        }
        old.reset();
        // The old file keeps a second name until the copy has opened; the rename replaces the
        // name in one step, so the database file is never missing.
        const platform::FolderFiles folder = platform::FolderFiles::holding(path, platform::Place::ShopFolder);
        const QString name = QFileInfo(path).fileName();
        if (keptAside(folder, name, QFileInfo(kept).fileName())) {
            reachPageMoveStep(PageMoveStep::Linked);
            if (movedOver(folder, QFileInfo(copy).fileName(), name)) {
                reachPageMoveStep(PageMoveStep::Renamed);
                try {
                    auto moved = std::make_unique<Database>(path, databaseKey());
                    removeOwnFile(folder, QFileInfo(kept).fileName());
                    return moved;
                } catch (const DbError&) {
                    movedOver(folder, QFileInfo(kept).fileName(), name);
                }
            }
        }
        removeLeftovers(path);
        return std::make_unique<Database>(path, databaseKey());
    }

    // The busy refusals of the engine as the text that says what is going on.
    template <typename Open> std::unique_ptr<Database> withBusyText(const QString& path, Open open)
    {
        try {
            return open();
        } catch (const SchemaTooNewError&) {
            throw;
        } catch (const DbError& e) {
            if (e.isBusy())
                throw DbError(SQLITE_BUSY, databaseBusyText(path), e.sql());
            throw;
        }
    }

} // namespace

QByteArray databaseKey() { return QByteArrayLiteral("kx7351"); }

void registerSchema(SchemaPart part)
{
    for (const SchemaPart& existing : registry()) {
        if (qstrcmp(existing.name, part.name) == 0)
            return;
    }
    for (const SchemaUpgrade& upgrade : part.upgrades) {
        if (upgrade.version < FirstVersionedSchema)
            throw std::logic_error("schema upgrade versions start at FirstVersionedSchema");
        for (const SchemaPart& existing : registry()) {
            for (const SchemaUpgrade& taken : existing.upgrades) {
                if (taken.version == upgrade.version)
                    throw std::logic_error("schema upgrade version registered twice");
            }
        }
    }
    registry().push_back(std::move(part));
}

void clearSchemaRegistry() { registry().clear(); }

int schemaVersion()
{
    int version = FirstVersionedSchema;
    for (const SchemaPart& part : registry()) {
        for (const SchemaUpgrade& upgrade : part.upgrades)
            version = std::max(version, upgrade.version);
    }
    return version;
}

SchemaTooNewError::SchemaTooNewError(const QString& path, int fileVersion)
    : DbError(SQLITE_ERROR,
        QStringLiteral("数据库 %1 是较新版本的本软件建立的，当前版本无法打开。请使用新版本的软件。")
            .arg(QDir::toNativeSeparators(path)))
    , m_fileVersion(fileVersion)
{
}

QString databaseBusyText(const QString& path)
{
    return QStringLiteral("数据文件夹 %1 中的数据库正被另一个程序使用，请稍后再试。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

std::unique_ptr<Database> openDatabase(const QString& path, std::chrono::milliseconds busyWait)
{
    return withBusyText(path, [&] {
        OpenLock lock(path, busyWait);
        // The engine opens and makes these files by name, following what it finds there.
        checkDatabaseFiles(path);
        auto database = std::make_unique<Database>(path, databaseKey());
        // A newer program's file is left exactly as it is, page size and all.
        knownVersion(*database);
        if (database->pageSize() == PageSize)
            removeLeftovers(path);
        else
            database = movedToNewPageSize(std::move(database));
        database->execute(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyWait.count()));
        bringSchemaUpToDate(*database);
        database->execute(QStringLiteral("PRAGMA busy_timeout=%1").arg(BusyTimeoutMs));
        giveGroupRights(path);
        return database;
    });
}

QString damagedDatabaseText(const QString& path)
{
    return QStringLiteral("数据库文件 %1 是空的或已损坏，无法打开。为免盖住店里的数据，程序不会在它的位置新建数据库。"
                          "请把备份文件夹 %2 中最近的备份复制为 %1 后再启动。")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backupFolderPath()));
}

std::unique_ptr<Database> openAppDatabase()
{
    // A data folder without its database is a first start. A database file that is there but
    // empty, or that the engine cannot read, is the shop's data gone wrong (a full disk, a copy
    // cut short): a new database made over it, with admin and no password, would hide that loss.
    const QString path = databasePath();
    // A pipe or a folder at the name is no empty database either.
    checkDatabaseFiles(path);
    const QFileInfo file(path);
    if (file.exists() && file.size() == 0)
        throw DbError(SQLITE_NOTADB, damagedDatabaseText(path));
    try {
        return openDatabase(path);
    } catch (const SchemaTooNewError&) {
        throw;
    } catch (const DbError& e) {
        if (e.primaryCode() == SQLITE_NOTADB || e.primaryCode() == SQLITE_CORRUPT)
            throw DbError(e.code(), damagedDatabaseText(path), e.sql());
        throw;
    }
}

std::unique_ptr<Database> openOtherConnection(const QString& path, Database::Mode mode)
{
    return withBusyText(path, [&] { return std::make_unique<Database>(path, databaseKey(), mode); });
}

std::unique_ptr<Database> openHistoryDatabase(const QString& fileName)
{
    return openOtherConnection(
        backupFolderPath() + QLatin1Char('/') + QFileInfo(fileName).fileName(), Database::Mode::Snapshot);
}

void setPageMoveHook(std::function<void(PageMoveStep)> hook) { pageMoveHook() = std::move(hook); }

} // namespace db
