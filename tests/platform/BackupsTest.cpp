// The backup folder: one name an hour, the listing, and a backup opened read-only as history.
#include "platform/db/Backups.h"
#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"
#include "support/StageOneDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Checks how backups are named, listed and opened as history, using real files in the test's own
// data folder. Most tests put a small database or a plain file into the backup folder, call the db
// functions on it, and then look at both the result and the folder, since naming or opening a
// backup must not add files there. The users in a database tell the backup and the working
// database apart.
class BackupsTest : public testsupport::AppFixture {
protected:
    // A database file in the backup folder holding one user of the given name besides admin.
    static void makeBackup(const QString& name, const QString& user)
    {
        // Asking for the subfolder also creates it, so this works before any listing. The
        // connection closes when the helper returns, leaving a finished file for the test to open.
        auto backup = db::openDatabase(platform::dataSubFolder(db::BackupFolderName) + QLatin1Char('/') + name);
        testsupport::addUserRow(*backup, { QStringLiteral("7"), user, QString(), QStringLiteral("普通用户") });
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        // A failed ASSERT here ends only this helper; the calling test carries on without the
        // file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static QString users(db::Database& database)
    {
        // group_concat without GROUP BY folds the table into a single row, so scalar() gets the
        // whole list, for example "admin,inBackup".
        return db::scalar(database, QStringLiteral("SELECT group_concat(用户名, ',') FROM 用户管理 ORDER BY rowid"))
            ->toString();
    }
};

TEST_F(BackupsTest, OneBackupNamePerHourInTheBackupFolder)
{
    // Minutes and seconds are cut off, not rounded: 14:00:00 and 14:59:59 both give ...14, 15:00
    // gives ...15, and five past midnight gives ...00. Two backups within one hour therefore share
    // one path.
    const struct {
        QDateTime at;
        const char* name;
    } cases[] = {
        { QDateTime(QDate(2011, 9, 7), QTime(14, 0)), "VezAZ2011090714.db" },
        { QDateTime(QDate(2011, 9, 7), QTime(14, 59, 59)), "VezAZ2011090714.db" },
        { QDateTime(QDate(2011, 9, 7), QTime(15, 0)), "VezAZ2011090715.db" },
        { QDateTime(QDate(2026, 1, 2), QTime(0, 5)), "VezAZ2026010200.db" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::backupFilePath(c.at), platform::dataPath(QStringLiteral("Backup/") + QLatin1String(c.name)));
    EXPECT_EQ(db::backupFolderPath(), platform::dataPath(QStringLiteral("Backup")));
    // Naming a backup creates nothing.
    EXPECT_FALSE(QFileInfo::exists(db::backupFolderPath()));
}

TEST_F(BackupsTest, ListingTheBackupsCreatesTheFolderAndOffersOnlyDatabaseFiles)
{
    EXPECT_EQ(db::backupFileNames(), QStringList {});
    EXPECT_TRUE(QFileInfo(db::backupFolderPath()).isDir());

    // The later backup is created first, so the expected order can't come from the order of
    // creation.
    makeBackup(QStringLiteral("VezAZ2026121110.db"), QStringLiteral("b"));
    makeBackup(QStringLiteral("VezAZ2026120909.db"), QStringLiteral("a"));
    writeFile(db::backupFolderPath() + QStringLiteral("/notes.txt"), "notes");
    // Neither this name, which has .db in the middle, nor the directory named old.db below may be
    // listed: an entry has to end in .db and be a file.
    writeFile(db::backupFolderPath() + QStringLiteral("/VezAZ2026121111.db.part"), "half a copy");
    ASSERT_TRUE(QDir().mkpath(db::backupFolderPath() + QStringLiteral("/old.db")));

    EXPECT_EQ(db::backupFileNames(),
        (QStringList { QStringLiteral("VezAZ2026120909.db"), QStringLiteral("VezAZ2026121110.db") }));
}

TEST_F(BackupsTest, DatabaseFilesOfAFolderSortWithoutRegardToCase)
{
    // By character code the order would be A, C, Vezaz, b, because capitals come before small
    // letters; ignoring case puts b between A and C. Vezaz.db is the fixture's own database in the
    // same folder.
    for (const char* name : { "b.db", "A.db", "c.DB.txt", "C.db" })
        writeFile(home() + QLatin1Char('/') + QLatin1String(name), "x");
    EXPECT_EQ(db::databaseFileNames(home()),
        (QStringList {
            QStringLiteral("A.db"), QStringLiteral("b.db"), QStringLiteral("C.db"), QStringLiteral("Vezaz.db") }));
}

TEST_F(BackupsTest, HistoryDatabaseIsTheBackupReadOnly)
{
    makeBackup(QStringLiteral("VezAZ2026121110.db"), QStringLiteral("inBackup"));

    auto history = db::openHistoryDatabase(QStringLiteral("VezAZ2026121110.db"));

    EXPECT_EQ(users(*history), QStringLiteral("admin,inBackup"));
    // The refused delete shows that the connection is read-only, and the next check that the
    // working database was not the one opened.
    EXPECT_THROW(db::exec(*history, QStringLiteral("DELETE FROM 用户管理")), db::DbError);
    EXPECT_EQ(users(db()), QStringLiteral("admin"));
}

// A backup is a database in WAL mode; opened as history it stays the one file it was, whatever
// characters its name holds.
TEST_F(BackupsTest, HistoryDatabaseLeavesNothingBesideTheBackup)
{
    // The second name holds a space and %, #, ? and &, which have a meaning of their own in a URI
    // and would lead to another file if passed on unescaped there.
    for (const QString& name : { QStringLiteral("VezAZ2026121110.db"), QStringLiteral("备份 100%#?&.db") }) {
        SCOPED_TRACE(name.toStdString());
        makeBackup(name, QStringLiteral("inBackup"));
        const QString file = db::backupFolderPath() + QLatin1Char('/') + name;
        // Taken after makeBackup has closed its connection, so that only files left behind by the
        // history connection can make a difference. On the second pass it includes the first
        // backup too.
        const QStringList before = QDir(db::backupFolderPath()).entryList(QDir::Files);
        {
            auto history = db::openHistoryDatabase(name);
            EXPECT_EQ(users(*history), QStringLiteral("admin,inBackup"));
            // SQLite keeps these two files beside a WAL database in use and can remove them on a
            // clean close, so they are looked for while the connection is still open.
            EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
            EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
        }
        EXPECT_EQ(QDir(db::backupFolderPath()).entryList(QDir::Files), before);
    }
}

TEST_F(BackupsTest, HistoryDatabaseThatIsMissingOrNoDatabaseFailsCleanly)
{
    // Called only to create the folder; writeFile opens a file but makes no directories.
    platform::dataSubFolder(db::BackupFolderName);
    writeFile(db::backupFolderPath() + QStringLiteral("/VezAZ2026121111.db"),
        "this is not a database at all, just some text long enough to look like a header");
    const char* names[] = {
        "VezAZ2026121111.db", // no database
        "VezAZ2000010100.db", // missing
        "../Vezaz.db", // only the file name counts: Backup/Vezaz.db, which is missing
    };
    // The working Vezaz.db does exist one level up, so following "../" would open it without an
    // error and fail the third case.
    for (const char* name : names)
        EXPECT_THROW(db::openHistoryDatabase(QLatin1String(name)), db::DbError) << name;
    // SQLite can create a missing file on opening; a failed history request must not leave an
    // empty backup behind.
    EXPECT_FALSE(QFileInfo::exists(db::backupFolderPath() + QStringLiteral("/Vezaz.db")));
}

} // namespace
