#include "platform/db/Maintenance.h"

#include "platform/db/AppDatabase.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace db {

namespace {

    // A connection of its own to the copy's file, closed on every path out.
    class RawConnection {
    public:
        explicit RawConnection(const QString& path)
        {
            const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
            if (rc != SQLITE_OK)
                fail(rc);
            const QByteArray key = databaseKey();
            if (sqlite3_key(m_db, key.constData(), static_cast<int>(key.size())) != SQLITE_OK)
                fail(sqlite3_errcode(m_db));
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

    void copyInto(sqlite3* source, const RawConnection& target)
    {
        sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source, "main");
        if (!backup)
            target.fail(sqlite3_errcode(target.handle()));
        // One step for all pages: the source is read in one read transaction, so the copy is a
        // single snapshot however much is written meanwhile.
        const int stepRc = sqlite3_backup_step(backup, -1);
        const int finishRc = sqlite3_backup_finish(backup);
        if (stepRc != SQLITE_DONE)
            target.fail(stepRc);
        if (finishRc != SQLITE_OK)
            target.fail(finishRc);
        target.execute("PRAGMA journal_mode=DELETE");
    }

} // namespace

void backupTo(Database& source, const QString& path)
{
    // The copy is written beside its final name and moved there only when complete, so a failed
    // backup never spoils an earlier one of the same name.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        RawConnection target(partial);
        copyInto(source.handle(), target);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("cannot write %1").arg(path));
    }
}

void vacuum(Database& db)
{
    // Leaving the write-ahead log needs the file to itself, so this is where another open
    // connection makes the compaction fail. The rollback journal then keeps VACUUM atomic on disk.
    db.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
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
