#include "platform/db/Maintenance.h"

#include "platform/WriteTarget.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/DerivedKeys.h"
#include "platform/db/FileClaim.h"
#include "platform/db/SoleUse.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

namespace db {

namespace {

    // A connection of its own to the copy's file, closed on every path out.
    class RawConnection {
    public:
        // The copy takes the source's page size: the engine copies pages one for one.
        RawConnection(const QString& path, int pageSize)
        {
            try {
                const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
                if (rc != SQLITE_OK)
                    fail(rc);
                const KeyText key = derivedKeyText(m_db, databaseKey());
                if (sqlite3_key(m_db, key.data(), key.size()) != SQLITE_OK)
                    fail(sqlite3_errcode(m_db));
                const QByteArray sizes
                    = QStringLiteral("PRAGMA cipher_page_size=%1; PRAGMA page_size=%1").arg(pageSize).toUtf8();
                execute(sizes.constData());
            } catch (...) {
                // A constructor that throws runs no destructor, and the engine hands out a
                // connection even for a file it could not open: it is closed here.
                sqlite3_close_v2(m_db);
                throw;
            }
        }
        ~RawConnection()
        {
            if (m_db)
                sqlite3_close_v2(m_db);
        }
        RawConnection(const RawConnection&) = delete;
        RawConnection& operator=(const RawConnection&) = delete;

        sqlite3* handle() const { return m_db; }

        [[noreturn]] void fail(int rc) const
        {
            const QString message
                = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            throw DbError(rc, message);
        }

        void execute(const char* sql) const
        {
            char* error = nullptr;
            const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
            if (rc != SQLITE_OK) {
                const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
                sqlite3_free(error);
                throw DbError(rc, message, QString::fromUtf8(sql));
            }
        }

    private:
        sqlite3* m_db = nullptr;
    };

    // The failure of reading every row of every table of `source`, or nothing when all reads.
    std::optional<DbError> tableReadFailure(sqlite3* source)
    {
        const auto failure
            = [source] { return DbError(sqlite3_errcode(source), QString::fromUtf8(sqlite3_errmsg(source))); };
        sqlite3_stmt* tables = nullptr;
        if (sqlite3_prepare_v2(source, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables, nullptr)
            != SQLITE_OK)
            return failure();
        QStringList names;
        int rc;
        while ((rc = sqlite3_step(tables)) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
        sqlite3_finalize(tables);
        if (rc != SQLITE_DONE)
            return failure();
        for (QString name : names) {
            // The names come from the schema, quoted as identifiers.
            name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            const QByteArray sql = "SELECT * FROM \"" + name.toUtf8() + '"';
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(source, sql.constData(), -1, &rows, nullptr) != SQLITE_OK)
                return failure();
            while ((rc = sqlite3_step(rows)) == SQLITE_ROW) { }
            sqlite3_finalize(rows);
            if (rc != SQLITE_DONE)
                return failure();
        }
        return std::nullopt;
    }

    // The engine's own check of every page, the indexes' too, which no table scan reads: the
    // failure it meets, or "database disk image is malformed" when it finds a page wrong.
    std::optional<DbError> pageCheckFailure(sqlite3* source)
    {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(source, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
            return DbError(sqlite3_errcode(source), QString::fromUtf8(sqlite3_errmsg(source)));
        bool sound = true;
        int rc;
        while ((rc = sqlite3_step(check)) == SQLITE_ROW)
            sound = sound && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
        std::optional<DbError> failure;
        if (rc != SQLITE_DONE)
            failure = DbError(sqlite3_errcode(source), QString::fromUtf8(sqlite3_errmsg(source)));
        else if (!sound)
            failure = DbError(SQLITE_CORRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)));
        sqlite3_finalize(check);
        return failure;
    }

    void copyInto(sqlite3* source, const RawConnection& target)
    {
        sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source, "main");
        if (!backup)
            target.fail(sqlite3_errcode(target.handle()));
        // One step for all pages: the source is read in one read transaction, so the copy is a
        // single snapshot however much is written meanwhile.
        const int stepRc = sqlite3_backup_step(backup, -1);
        const int finishRc = sqlite3_backup_finish(backup);
        if (stepRc == SQLITE_ERROR) {
            // The copy takes pages as they lie, and a page that does not decrypt stops it with no
            // words but "SQL logic error". Reading the rows meets a table's page where the engine
            // can name the fault ("database disk image is malformed"); an index's page only the
            // engine's own check reads.
            if (std::optional<DbError> failure = tableReadFailure(source))
                throw *failure;
            if (std::optional<DbError> failure = pageCheckFailure(source))
                throw *failure;
        }
        if (stepRc != SQLITE_DONE)
            target.fail(stepRc);
        if (finishRc != SQLITE_OK)
            target.fail(finishRc);
        target.execute("PRAGMA journal_mode=DELETE");
    }

    std::function<void(BackupStep)>& backupHook()
    {
        static std::function<void(BackupStep)> hook;
        return hook;
    }

    void reachBackupStep(BackupStep step)
    {
        if (backupHook())
            backupHook()(step);
    }

} // namespace

namespace {

    // What interrupted copies left in `folder`, under any name; a partial copy that another
    // program is writing now (an earlier version of this one, which takes no turn) stays.
    void removeAbandonedCopies(const QDir& folder)
    {
        for (const QString& partial : folder.entryList({ QStringLiteral("*.part") }, QDir::Files | QDir::Hidden)) {
            // Nobody writes it any more when it is gone or no claim holds it; the claim is kept
            // until it is removed. A file whose claim cannot be asked for stays.
            const FileClaim claim(folder.filePath(partial), O_RDONLY, ClaimRank::PartialCopy);
            if (!claim.opened() || claim.held()) {
                QFile::remove(folder.filePath(partial));
                QFile::remove(folder.filePath(partial + QStringLiteral("-journal")));
            }
        }
        for (const QString& journal :
            folder.entryList({ QStringLiteral("*.part-journal") }, QDir::Files | QDir::Hidden)) {
            if (!QFileInfo::exists(folder.filePath(journal.chopped(int(sizeof "-journal") - 1))))
                QFile::remove(folder.filePath(journal));
        }
    }

    // How long a backup waits for another program's backup to the same folder: a copy of a big
    // database on a slow disk.
    constexpr std::chrono::minutes BackupTurnWait(2);

} // namespace

void backupTo(Database& source, const QString& path)
{
    // Never over a file the program holds (a link named as the backup that leads to the database).
    platform::checkWriteTarget(path, platform::BackupTarget::Allowed);
    // One backup at a time into a folder, each copy made once the one before is in place: the
    // copy that goes in last is always the newest, whichever program is slower. A copy made
    // while another program's older copy is still on its way would otherwise be replaced by it
    // when that program finishes, and the backup it announced would lack what it holds.
    const QDir folder = QFileInfo(path).absoluteDir();
    FileClaim turn(folder.filePath(BackupTurnFileName), O_RDWR | O_CREAT, ClaimRank::BackupTurn);
    if (!turn.held() && turn.error() == EWOULDBLOCK) {
        reachBackupStep(BackupStep::Waiting);
        turn.waitFor(BackupTurnWait);
    }
    if (!turn.held()) {
        throw DbError(turn.error() == EWOULDBLOCK ? SQLITE_BUSY : SQLITE_CANTOPEN,
            turn.error() == EWOULDBLOCK ? backupBusyText() : QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    }
    removeAbandonedCopies(folder);
    // The copy is written beside its final name, under a name of this program's own, and moved
    // there only when complete: a failed backup never spoils an earlier one of the same name. The
    // claim on it keeps an earlier version's clean-up, which takes no turn, from removing it.
    const QString partial = path + QStringLiteral(".%1.part").arg(::getpid());
    // Refused in the engine's words, as the engine's own open of the file would be. A name another
    // program holds (one with the same process id in another container) is that program's copy,
    // and stays. The engine's own locks on the copy are of another kind, which the claim neither
    // meets nor drops; it goes only after the engine's connection to the copy has closed.
    const FileClaim claim(partial, O_RDWR | O_CREAT, ClaimRank::PartialCopy);
    if (!claim.held())
        throw DbError(SQLITE_CANTOPEN, QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    try {
        {
            RawConnection target(partial, source.pageSize());
            copyInto(source.handle(), target);
        }
        reachBackupStep(BackupStep::Copied);
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0)
            throw DbError(SQLITE_CANTOPEN, QStringLiteral("cannot write %1").arg(path));
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw;
    }
}

QString backupBusyText() { return QStringLiteral("另一个程序正在备份数据库，请等它完成后再备份。"); }

void setBackupHook(std::function<void(BackupStep)> hook) { backupHook() = std::move(hook); }

QString compactionInUseText()
{
    return QStringLiteral("另一个程序正在使用数据库，现在不能压缩。请先关闭在本数据文件夹上打开的其他程序"
                          "（包括另一个打开的本软件），再压缩数据库。");
}

void vacuum(Database& db)
{
    // Leaving the write-ahead log needs the file to itself, so this is where another open
    // connection makes the compaction fail. The rollback journal then keeps VACUUM atomic on disk.
    const SoleUse sole(db);
    try {
        db.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const DbError& e) {
        if (e.isBusy())
            throw DbError(e.code(), compactionInUseText(), e.sql());
        throw;
    }
    try {
        db.execute(QStringLiteral("VACUUM"));
    } catch (...) {
        try {
            db.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const DbError&) {
            // The VACUUM failure is the one worth reporting.
        }
        throw;
    }
    db.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
}

} // namespace db
