// Backing up the database: the same rows under the key, one an hour, committed rows only, damage named.
#include "orders/Frm_ChaXdata.h"
#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "platform/db/FileClaim.h"
#include "platform/db/Maintenance.h"
#include "shell/DamagedDatabase.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/StageOneDatabase.h"
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString CountUsers = QStringLiteral("SELECT count(*) FROM 用户管理");

class BackupTest : public testsupport::AppFixture {
protected:
    void addUsers(db::Database& database, int count, int from = 0)
    {
        db::Transaction tx(database);
        for (int i = from; i < from + count; ++i) {
            testsupport::addUserRow(database,
                { QString::number(i), QStringLiteral("用户%1").arg(i), QString(200, QLatin1Char('x')),
                    QStringLiteral("普通用户") });
        }
        tx.commit();
    }

    static int users(db::Database& database) { return db::scalar(database, CountUsers)->toInt(); }

    const QDateTime moment { QDate(2026, 12, 12), QTime(14, 30) };
};

TEST_F(BackupTest, BackupOpensWithTheKeyAndHoldsTheSameRows)
{
    addUsers(db(), 30);
    ASSERT_FALSE(QFileInfo::exists(db::backupFolderPath()));

    const QString path = shell::backupDatabase(db(), moment);

    EXPECT_EQ(path, db::backupFolderPath() + QStringLiteral("/VezAZ2026121214.db"));
    EXPECT_EQ(shell::backupSuccessMessage(path), QStringLiteral("数据库备份成功！路径：") + path);
    auto copy = db::openOtherConnection(path, db::Database::Mode::ReadOnly);
    EXPECT_EQ(users(*copy), users(db()));
    // One self-contained file: no write-ahead log needed beside it.
    EXPECT_EQ(db::scalar(*copy, QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("delete"));
    EXPECT_EQ(db::scalar(*copy, QStringLiteral("SELECT group_concat(用户名, ',') FROM 用户管理 ORDER BY rowid")),
        db::scalar(db(), QStringLiteral("SELECT group_concat(用户名, ',') FROM 用户管理 ORDER BY rowid")));
    EXPECT_THROW((db::Database(path, QByteArrayLiteral("wrong"))), db::DbError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
    EXPECT_FALSE(QFileInfo::exists(db::partialBackupPath(path, ::getpid())));
}

TEST_F(BackupTest, SecondBackupWithinTheHourReplacesTheFirst)
{
    addUsers(db(), 3);
    shell::backupDatabase(db(), moment);
    addUsers(db(), 2, 100);
    const QString path = shell::backupDatabase(db(), moment.addSecs(25 * 60));

    EXPECT_EQ(
        QDir(db::backupFolderPath()).entryList(QDir::Files), QStringList { QStringLiteral("VezAZ2026121214.db") });
    EXPECT_EQ(users(*db::openOtherConnection(path)), users(db()));

    shell::backupDatabase(db(), moment.addSecs(30 * 60));
    EXPECT_EQ(QDir(db::backupFolderPath()).entryList(QDir::Files).size(), 2);
}

TEST_F(BackupTest, NextBackupRemovesWhatAnInterruptedOneLeft)
{
    const QDir folder(platform::dataSubFolder(db::BackupFolderName));
    const QString earlier = db::partialBackupPath(folder.filePath(QStringLiteral("VezAZ2026121209.db")), 4242);
    const QString leftovers[] = { earlier, earlier + QStringLiteral("-journal"),
        db::partialBackupPath(folder.filePath(QStringLiteral("VezAZ2026121214.db")), 4343) };
    for (const QString& leftover : leftovers) {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a copy");
    }

    const QString path = shell::backupDatabase(db(), moment);

    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral(".backup.lock"), QStringLiteral("VezAZ2026121214.db") }));
    EXPECT_EQ(users(*db::openOtherConnection(path, db::Database::Mode::ReadOnly)), users(db()));
}

// A shop may point Backup at a folder other programs write in too (a download or synced folder):
// their unfinished files, whatever they are called, are not a backup's to remove.
TEST_F(BackupTest, BackupLeavesEveryOtherProgramsPartialFile)
{
    const QDir folder(platform::dataSubFolder(db::BackupFolderName));
    const char* others[] = {
        "说明书.pdf.part", // a browser's unfinished download
        "VezAZ2026121209.db.part", // a backup being downloaded by a browser, under the backup's own name
        "VezAZ2026121209.db.4242.part",
        "VezAZ2026121209.db.part-journal",
        ".hidden.part",
    };
    for (const char* other : others) {
        QFile file(folder.filePath(QString::fromUtf8(other)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a download");
    }

    shell::backupDatabase(db(), moment);

    for (const char* other : others) {
        QFile file(folder.filePath(QString::fromUtf8(other)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << other;
        EXPECT_EQ(file.readAll(), QByteArrayLiteral("half a download")) << other;
    }
}

// Backup a link, as a member of a shared data folder may make one to a folder of another account's
// (its downloads): refused as any other name of the shop's, and nothing goes where it leads.
TEST_F(BackupTest, BackupFolderThatIsALinkIsRefusedAndNothingGoesWhereItLeads)
{
    const QString elsewhere = home() + QStringLiteral("/同步");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, db::backupFolderPath()));
    addUsers(db(), 3);

    QString refusal;
    try {
        shell::backupDatabase(db(), moment);
    } catch (const platform::PlantedAtName& planted) {
        refusal = planted.text();
    }

    EXPECT_EQ(refusal,
        db::backupFolderPath()
            + QStringLiteral(" 是一个链接，不是本软件自己的文件。本软件不会通过它读写或删除它指向的文件，"
                             "请把它移走后再试。"));
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo(db::backupFolderPath()).isSymLink());
}

// Another program's backup into the folder outlasts the wait for the turn: this backup gives up in
// the shop's words and writes nothing, rather than copying beside the other.
TEST_F(BackupTest, BackupThatWaitsOutAnotherProgramsTurnGivesUpAndWritesNothing)
{
    const QDir folder(platform::dataSubFolder(db::BackupFolderName));
    // A flock belongs to the open file, so a flock of this process on a file of its own opening is
    // another holder to the backup (taken by hand: a claim of the backup's own kind on this thread
    // would break the order in which one thread takes its claims).
    const platform::Descriptor other(::open(
        QFile::encodeName(folder.filePath(db::BackupTurnFileName)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(other.isOpen());
    ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);

    try {
        db::backupTo(db(), db::backupFilePath(moment), 100ms);
        FAIL() << "a backup went on without its turn";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isBusy());
        EXPECT_EQ(e.message(), QStringLiteral("另一个程序正在备份数据库，请等它完成后再备份。"));
    }
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList { db::BackupTurnFileName });
}

TEST_F(BackupTest, FileNamedBackupMakesTheBackupFail)
{
    QFile blocker(db::backupFolderPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    EXPECT_THROW(shell::backupDatabase(db(), moment), std::exception);
    EXPECT_TRUE(QFileInfo(db::backupFolderPath()).isFile());
}

TEST_F(BackupTest, BackupHoldsOnlyCommittedRowsWhileAnotherConnectionWrites)
{
    addUsers(db(), 5);
    auto writer = db::openOtherConnection(db::databasePath());
    db::Transaction pending(*writer);
    addUsers(*writer, 50, 1000);

    const QString path = shell::backupDatabase(db(), moment);

    pending.commit();
    EXPECT_EQ(users(*db::openOtherConnection(path)), 6); // five plus the seeded admin
    EXPECT_EQ(users(db()), 56);
}

TEST_F(BackupTest, DamagedPageInTheDatabaseGivesTheEnginesWords)
{
    addUsers(db(), 2000);
    testsupport::damageAPageOfTheDatabase(db());

    try {
        shell::backupDatabase(db(), moment);
        FAIL() << "a damaged database was backed up";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("database disk image is malformed"));
    }
    EXPECT_EQ(QDir(db::backupFolderPath()).entryList(QDir::Files), QStringList {});
}

// The copy stops at a damaged index page with the bare "SQL logic error", and reading every table
// row never meets that page: the engine's own check names the fault.
TEST_F(BackupTest, DamagedIndexPageGivesTheEnginesWordsToo)
{
    db().execute(QStringLiteral("CREATE TABLE 索引页 (名称 TEXT); CREATE INDEX 索引页_名称 ON 索引页 (名称)"));
    {
        db::Transaction tx(db());
        for (int i = 0; i < 3000; ++i)
            db::exec(db(), QStringLiteral("INSERT INTO 索引页 (名称) VALUES (?)"),
                { QStringLiteral("名称%1").arg(i) + QString(60, QLatin1Char('y')) });
        tx.commit();
    }
    testsupport::damageTheRootPageOfAnIndex(db(), QStringLiteral("索引页_名称"));
    // Every row of every table still reads.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT count(*) FROM 索引页 NOT INDEXED"))->toInt(), 3000);

    try {
        shell::backupDatabase(db(), moment);
        FAIL() << "a damaged database was backed up";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("database disk image is malformed"));
    }
    EXPECT_EQ(QDir(db::backupFolderPath()).entryList(QDir::Files), QStringList {});
}

TEST(ThousandsGroups, GroupsOfThreeDigits)
{
    const struct {
        qint64 value;
        const char* text;
    } cases[]
        = { { 0, "0" }, { 999, "999" }, { 1000, "1,000" }, { 1500000, "1,500,000" }, { 123456789, "123,456,789" } };
    for (const auto& c : cases)
        EXPECT_EQ(shell::groupThousands(c.value), QLatin1String(c.text));
}

TEST(CompactionMessage, ShowsBothSizes)
{
    EXPECT_EQ(shell::compactionMessage({ 1500000, 24576 }),
        QStringLiteral("明细数据删除且压缩成功！\n\n压缩前：1,500,000 字节\n\n压缩后：24,576 字节"));
}

TEST_F(BackupTest, CompactionShrinksTheFileAndKeepsTheRows)
{
    addUsers(db(), 3000);
    db::exec(db(), QStringLiteral("DELETE FROM 用户管理 WHERE CAST(ID AS INTEGER) >= 100"));
    const int kept = users(db());
    shell::closeAppConnection(testsupport::session());

    const shell::CompactionResult result = shell::compactDatabaseFile(db::databasePath());

    EXPECT_LT(result.sizeAfterBytes, result.sizeBeforeBytes);
    EXPECT_EQ(result.sizeAfterBytes, QFileInfo(db::databasePath()).size());
    shell::openAppConnection(testsupport::session());
    EXPECT_EQ(users(db()), kept);
    addUsers(db(), 1, 5000);
    EXPECT_EQ(users(db()), kept + 1);
}

TEST_F(BackupTest, ReaderOnAnotherConnectionMakesCompactionFailWithoutChange)
{
    addUsers(db(), 500);
    db::exec(db(), QStringLiteral("DELETE FROM 用户管理 WHERE CAST(ID AS INTEGER) >= 10"));
    shell::closeAppConnection(testsupport::session());
    auto reader = db::openOtherConnection(db::databasePath());
    db::Statement open = reader->prepare(CountUsers);
    ASSERT_TRUE(open.step());
    const int rows = static_cast<int>(open.columnInt64(0));

    try {
        shell::compactDatabaseFile(db::databasePath(), 100ms);
        FAIL() << "compaction ran beside an open reader";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("另一个程序正在使用数据库，现在不能压缩。请先关闭在本数据文件夹上打开的其他程序"
                           "（包括另一个打开的本软件），再压缩数据库。"));
    }

    open = reader->prepare(CountUsers);
    ASSERT_TRUE(open.step());
    EXPECT_EQ(open.columnInt64(0), rows);
    shell::openAppConnection(testsupport::session());
    EXPECT_EQ(users(db()), rows);
}

TEST_F(BackupTest, VacuumKeepsTheDatabaseEncrypted)
{
    shell::closeAppConnection(testsupport::session());
    {
        auto only = db::openOtherConnection(db::databasePath());
        db::vacuum(*only);
        EXPECT_EQ(db::scalar(*only, QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("wal"));
    }
    QFile file(db::databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
    EXPECT_THROW((db::Database(db::databasePath(), QByteArrayLiteral("wrong"))), db::DbError);
}

// A sales query list holds a read transaction of its own; it gives way when the program closes its
// connection, so the compaction finds the file free.
TEST_F(BackupTest, CompactionWithTheSalesQueryListOpen)
{
    addUsers(db(), 50);
    orders::Frm_ChaXdata query(testsupport::session());
    query.Comd_ChaX->click();
    shell::closeAppConnection(testsupport::session());
    const shell::CompactionResult result = shell::compactDatabaseFile(db::databasePath(), 100ms);
    shell::openAppConnection(testsupport::session());
    EXPECT_GT(result.sizeAfterBytes, 0);
}

} // namespace
