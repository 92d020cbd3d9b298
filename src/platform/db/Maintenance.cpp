#include "platform/db/Maintenance.h"

#include "platform/FolderFiles.h"
#include "platform/WriteTarget.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/FileClaim.h"
#include "platform/db/SoleUse.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

namespace db {

namespace {

    // The engine's online copy of one connection's database into another's, finished on every path
    // out.
    class OnlineCopy {
    public:
        OnlineCopy(Database& target, Database& source)
            : m_copy(sqlite3_backup_init(target.handle(), "main", source.handle(), "main"))
        {
            if (!m_copy)
                throw target.engineError(sqlite3_errcode(target.handle()));
        }
        ~OnlineCopy()
        {
            if (m_copy)
                sqlite3_backup_finish(m_copy);
        }
        OnlineCopy(const OnlineCopy&) = delete;
        OnlineCopy& operator=(const OnlineCopy&) = delete;

        // Copies up to `pages` pages, all for -1; the engine's result.
        int step(int pages) { return sqlite3_backup_step(m_copy, pages); }
        // Ends the copy; the engine's result of the whole copy.
        int finish() { return sqlite3_backup_finish(std::exchange(m_copy, nullptr)); }

    private:
        sqlite3_backup* m_copy;
    };

    // A failure found while looking for the cause of another, in the engine's words alone.
    DbError engineWords(const DbError& failure) { return DbError(failure.code(), failure.message()); }

    // The failure of reading every row of every table of `source`, or nothing when all reads.
    std::optional<DbError> tableReadFailure(Database& source)
    {
        try {
            QStringList names;
            Statement tables = source.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            while (tables.step())
                names << tables.columnText(0);
            for (QString name : names) {
                // The names come from the schema, quoted as identifiers.
                name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                Statement rows = source.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
                while (rows.step()) { }
            }
        } catch (const DbError& e) {
            return engineWords(e);
        }
        return std::nullopt;
    }

    // The engine's own check of every page, the indexes' too, which no table scan reads: the
    // failure it meets, or "database disk image is malformed" when it finds a page wrong.
    std::optional<DbError> pageCheckFailure(Database& source)
    {
        try {
            Statement check = source.prepare(QStringLiteral("PRAGMA quick_check"));
            bool sound = true;
            while (check.step())
                sound = sound && check.columnUtf8(0) == "ok";
            if (!sound)
                return DbError(SQLITE_CORRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)));
        } catch (const DbError& e) {
            return engineWords(e);
        }
        return std::nullopt;
    }

    void copyInto(Database& source, Database& target)
    {
        int stepRc;
        int finishRc;
        {
            OnlineCopy copy(target, source);
            // One step for all pages: the source is read in one read transaction, so the copy is a
            // single snapshot however much is written meanwhile.
            stepRc = copy.step(-1);
            finishRc = copy.finish();
        }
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
            throw target.engineError(stepRc);
        if (finishRc != SQLITE_OK)
            throw target.engineError(finishRc);
        target.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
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

    // Removes the program's own file `name` of `folder`. Anything else standing there (a link, a
    // pipe) is left to whoever put it there, and a file the system does not let go stays.
    void removeOwnCopy(const platform::FolderFiles& folder, const QString& name)
    {
        try {
            folder.remove(name);
        } catch (const platform::PlantedAtName&) {
            // Not ours: left where it is.
        } catch (const platform::FolderFileFailure&) {
            // Tried again at the next backup into the folder.
        }
    }

    // What this program's interrupted copies left in `folder`; a partial copy that another program
    // is writing now stays. The folder may be one other programs write in too (Backup a link to a
    // download or synced folder): a file of any other name is theirs, unfinished or not.
    void removeAbandonedCopies(const platform::FolderFiles& folder)
    {
        const QDir listed(folder.path());
        const QString ours = PartialBackupPrefix + QLatin1Char('*');
        for (const QString& partial : listed.entryList({ ours + PartialBackupSuffix }, QDir::Files | QDir::Hidden)) {
            // Nobody writes it any more when it is gone or no claim holds it; the claim is kept
            // until it is removed. A file whose claim cannot be asked for stays.
            const FileClaim claim(folder.filePath(partial), O_RDONLY, ClaimRank::PartialCopy);
            if (!claim.opened() || claim.held()) {
                removeOwnCopy(folder, partial);
                removeOwnCopy(folder, partial + QStringLiteral("-journal"));
            }
        }
        for (const QString& journal :
            listed.entryList({ ours + PartialBackupSuffix + QStringLiteral("-journal") }, QDir::Files | QDir::Hidden)) {
            if (!QFileInfo::exists(folder.filePath(journal.chopped(int(sizeof "-journal") - 1))))
                removeOwnCopy(folder, journal);
        }
    }

} // namespace

void backupTo(Database& source, const QString& path, std::chrono::milliseconds turnWait)
{
    // Never over a file the program holds (a link named as the backup that leads to the database).
    platform::checkWriteTarget(path, platform::BackupTarget::Allowed);
    // One backup at a time into a folder, each copy made once the one before is in place: the
    // copy that goes in last is always the newest, whichever program is slower. A copy made
    // while another program's older copy is still on its way would otherwise be replaced by it
    // when that program finishes, and the backup it announced would lack what it holds.
    const platform::FolderFiles folder = platform::FolderFiles::holding(path, platform::Place::ShopFolder);
    FileClaim turn(folder.filePath(BackupTurnFileName), O_RDWR | O_CREAT, ClaimRank::BackupTurn);
    if (!turn.held() && turn.error() == EWOULDBLOCK) {
        // Told from within the wait, once: whoever hears it knows this backup waits its turn.
        bool told = false;
        turn.waitFor(turnWait, [&told] {
            if (!std::exchange(told, true))
                reachBackupStep(BackupStep::Waiting);
        });
    }
    if (!turn.held()) {
        throw DbError(turn.error() == EWOULDBLOCK ? SQLITE_BUSY : SQLITE_CANTOPEN,
            turn.error() == EWOULDBLOCK ? backupBusyText() : QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    }
    removeAbandonedCopies(folder);
    // The copy is written beside its final name, under a name of this program's own, and moved
    // there only when complete: a failed backup never spoils an earlier one of the same name. The
    // claim on it keeps an earlier version's clean-up, which takes no turn, from removing it.
    const QString partial = partialBackupPath(path, ::getpid());
    const QString partialName = QFileInfo(partial).fileName();
    // Refused in the engine's words, as the engine's own open of the file would be. A name another
    // program holds (one with the same process id in another container) is that program's copy,
    // and stays. The engine's own locks on the copy are of another kind, which the claim neither
    // meets nor drops; it goes only after the engine's connection to the copy has closed.
    const FileClaim claim(partial, O_RDWR | O_CREAT, ClaimRank::PartialCopy);
    if (!claim.held())
        throw DbError(SQLITE_CANTOPEN, QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    try {
        {
            // The copy takes the source's page size: the engine copies pages one for one.
            Database target(partial, databaseKey(), Database::Mode::Copy, source.pageSize());
            copyInto(source, target);
        }
        reachBackupStep(BackupStep::Copied);
        try {
            folder.moveOver(partialName, QFileInfo(path).fileName(), platform::BackupTarget::Allowed);
        } catch (const platform::FolderFileFailure&) {
            throw DbError(SQLITE_CANTOPEN, QStringLiteral("cannot write %1").arg(path));
        }
    } catch (...) {
        removeOwnCopy(folder, partialName);
        removeOwnCopy(folder, partialName + QStringLiteral("-journal"));
        throw;
    }
}

QString partialBackupPath(const QString& path, qint64 processId)
{
    const QFileInfo backup(path);
    return backup.absoluteDir().filePath(
        PartialBackupPrefix + backup.fileName() + QStringLiteral(".%1").arg(processId) + PartialBackupSuffix);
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
