// Opening the shop's database: a new one seeded, older files upgraded in order, newer ones refused, locks.
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Maintenance.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"
#include "support/AppFixture.h"
#include "support/Passwords.h"
#include "support/StageOneDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::allRows;
using testsupport::makeStageOneDatabase;

namespace {

// A data folder whose database the test makes itself: the shared connection is closed, and
// schema parts a test adds are gone again afterwards.
class AppDatabaseTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        testsupport::session().closeConnection();
        QFile::remove(db::databasePath());
        path = db::databasePath();
    }
    void TearDown() override
    {
        db::setPageMoveHook(nullptr);
        db::clearSchemaRegistry();
        shell::registerAllSchemas();
        AppFixture::TearDown();
    }

    static int pageSizeOf(db::Database& database)
    {
        return db::scalar(database, QStringLiteral("PRAGMA page_size"))->toInt();
    }
    static int userVersionOf(db::Database& database)
    {
        return db::scalar(database, QStringLiteral("PRAGMA user_version"))->toInt();
    }
    static bool hasTable(db::Database& database, const QString& name)
    {
        return db::scalar(database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), { name })
                   ->toInt()
            == 1;
    }
    // Orders enough for a copy that takes many steps of the engine.
    static void addOrders(db::Database& database, int count)
    {
        db::exec(database,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " INSERT INTO Basic_Khgl (收货人姓名, 总金额, 订单付款时间)"
                           " SELECT '收货人' || i, printf('%d.50', i), '2026-01-01 08:00:00' FROM n"),
            { count });
    }
    static QByteArray fileBytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList leftovers() const
    {
        return QDir(home()).entryList(
            { QStringLiteral("Vezaz.db.pages*"), QStringLiteral("Vezaz.db.old") }, QDir::Files);
    }

    QString path;
};

TEST_F(AppDatabaseTest, ANewDatabaseHasTheNewPageSizeTheCurrentVersionAndTheSeededAdmin)
{
    auto database = db::openDatabase(path);
    EXPECT_EQ(database->pageSize(), db::PageSize);
    EXPECT_EQ(pageSizeOf(*database), db::PageSize);
    EXPECT_EQ(userVersionOf(*database), db::schemaVersion());
    EXPECT_EQ(db::scalar(*database, QStringLiteral("SELECT group_concat(用户名) FROM 用户管理"))->toString(),
        QStringLiteral("admin"));
    EXPECT_EQ(db::scalar(*database, QStringLiteral("PRAGMA cache_size"))->toInt(), -db::CacheSizeKiB);
}

TEST_F(AppDatabaseTest, AStageOneDatabaseIsMovedToTheNewPageSizeGainsNewTablesAndKeepsEveryRow)
{
    makeStageOneDatabase(path);
    {
        db::Database old(path, db::databaseKey());
        addOrders(old, 3000);
        testsupport::addUserRow(
            old, { QStringLiteral("7"), QStringLiteral("zhang"), QStringLiteral("pw"), QStringLiteral("普通用户") });
    }
    const QStringList stageOneTables = testsupport::tableNames(path);
    const std::string before = allRows(path).toStdString();
    int upgradeRuns = 0;
    const int later = db::schemaVersion() + 1;
    db::registerSchema({ "later",
        [](db::Database& d) { d.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS 后来的表 (名称 TEXT)")); },
        [](db::Database& d) { d.execute(QStringLiteral("INSERT INTO 后来的表 VALUES ('seed')")); },
        { { later, [&upgradeRuns](db::Database& d) {
               ++upgradeRuns;
               d.execute(QStringLiteral("INSERT INTO 后来的表 SELECT 用户名 FROM 用户管理 ORDER BY rowid"));
           } } } });

    {
        auto database = db::openDatabase(path);
        EXPECT_EQ(database->pageSize(), db::PageSize);
        EXPECT_EQ(pageSizeOf(*database), db::PageSize);
        EXPECT_EQ(userVersionOf(*database), later);
        EXPECT_EQ(db::scalar(*database, QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("wal"));
        ASSERT_TRUE(hasTable(*database, QStringLiteral("后来的表")));
        // An upgraded file is no new file: no seed rows, only what the upgrade moved.
        EXPECT_EQ(db::scalar(*database, QStringLiteral("SELECT group_concat(名称) FROM 后来的表"))->toString(),
            QStringLiteral("admin,zhang"));
    }
    EXPECT_EQ(upgradeRuns, 1);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(allRows(path, stageOneTables).toStdString(), before);

    // The next start finds everything done.
    db::openDatabase(path);
    EXPECT_EQ(upgradeRuns, 1);
}

// A file the program's first release wrote itself (its own start-up made it, its database layer
// stored a user, an order, a shipping item and an archive entry): today's start-up moves it to the
// new page size, makes every table a new file has, and keeps every row.
TEST_F(AppDatabaseTest, TheFirstReleasesOwnFileIsUpgradedAtStartAndKeepsEveryRow)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures/first_release.db"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    {
        db::Database old(path, db::databaseKey());
        EXPECT_EQ(old.pageSize(), db::LegacyPageSize);
        EXPECT_EQ(userVersionOf(old), 0);
    }
    const QStringList oldTables = testsupport::tableNames(path);
    ASSERT_TRUE(oldTables.contains(QStringLiteral("Basic_Khgl")));
    const std::string before = allRows(path, oldTables).toStdString();
    EXPECT_NE(before.find("zhang|*|普通用户"), std::string::npos) << before;
    EXPECT_NE(before.find("张三"), std::string::npos) << before;

    shell::openAppConnection(testsupport::session());
    EXPECT_EQ(testsupport::session().database().pageSize(), db::PageSize);
    EXPECT_EQ(pageSizeOf(testsupport::session().database()), db::PageSize);
    EXPECT_EQ(userVersionOf(testsupport::session().database()), db::schemaVersion());
    EXPECT_EQ(db::scalar(testsupport::session().database(), QStringLiteral("PRAGMA journal_mode"))->toString(),
        QStringLiteral("wal"));
    EXPECT_EQ(shell::loadUserList(testsupport::session().database()),
        (QStringList { QStringLiteral("admin"), QStringLiteral("zhang") }));
    // The passwords it held as text are hashes now.
    EXPECT_TRUE(
        testsupport::storesPassword(testsupport::session().database(), QStringLiteral("zhang"), QStringLiteral("pw")));
    EXPECT_TRUE(testsupport::storesPassword(testsupport::session().database(), QStringLiteral("admin"), QString()));
    testsupport::session().closeConnection();

    // Every table exactly as a new file has it, and every index a new file has.
    QTemporaryDir freshFolder;
    const QString fresh = freshFolder.filePath(QStringLiteral("Vezaz.db"));
    db::openDatabase(fresh);
    const auto schema = [](const QString& file, const char* type) {
        auto database = db::openOtherConnection(file, db::Database::Mode::ReadOnly);
        QStringList statements;
        db::Statement st = database->prepare(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        st.bind(1, type);
        while (st.step())
            statements << st.columnText(0) + QLatin1Char(' ') + st.columnText(1);
        return statements;
    };
    EXPECT_EQ(schema(path, "table").join(QLatin1Char('\n')).toStdString(),
        schema(fresh, "table").join(QLatin1Char('\n')).toStdString());
    const QStringList indexes = schema(path, "index");
    for (const QString& index : schema(fresh, "index"))
        EXPECT_TRUE(indexes.contains(index)) << index.toStdString();
    EXPECT_EQ(allRows(path, oldTables).toStdString(), before);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(AppDatabaseTest, UpgradesRunInTheOrderOfTheirVersionsAndAFailingOneLeavesTheFileAsItWas)
{
    makeStageOneDatabase(path);
    QStringList ran;
    auto step = [&ran](const char* name, bool fails = false) {
        return [&ran, name, fails](db::Database& d) {
            ran << QString::fromLatin1(name);
            db::exec(d, QStringLiteral("INSERT INTO 用户管理 (用户名) VALUES (?)"), { QString::fromLatin1(name) });
            if (fails)
                d.execute(QStringLiteral("SELECT * FROM no_such_table"));
        };
    };
    // Versions above those of the program's own parts.
    const int base = db::schemaVersion();
    db::registerSchema({ "third", nullptr, nullptr, { { base + 3, step("four", true) } } });
    db::registerSchema({ "first", nullptr, nullptr, { { base + 2, step("three") }, { base + 1, step("two") } } });
    EXPECT_EQ(db::schemaVersion(), base + 3);

    EXPECT_THROW(db::openDatabase(path), db::DbError);
    EXPECT_EQ(ran, (QStringList { "two", "three", "four" }));
    {
        auto database = db::openOtherConnection(path);
        EXPECT_EQ(userVersionOf(*database), db::UnversionedSchema);
        EXPECT_EQ(db::scalar(*database, QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(), 1);
    }

    EXPECT_THROW(db::registerSchema({ "clash", nullptr, nullptr, { { base + 2, step("again") } } }), std::logic_error);
}

TEST_F(AppDatabaseTest, ADatabaseOfANewerProgramIsRefusedAndLeftAsItWas)
{
    for (const int pageSize : { db::PageSize, db::LegacyPageSize }) {
        SCOPED_TRACE(pageSize);
        QFile::remove(path);
        {
            db::Database database(path, db::databaseKey(), db::Database::Mode::ReadWrite, pageSize);
            database.execute(QStringLiteral("CREATE TABLE 用户管理 (用户名 TEXT, 以后的列 TEXT)"));
            database.execute(QStringLiteral("PRAGMA user_version=%1").arg(db::schemaVersion() + 1));
        }
        const QByteArray before = fileBytes(path);
        try {
            db::openDatabase(path);
            ADD_FAILURE() << "a newer database opened";
        } catch (const db::SchemaTooNewError& e) {
            EXPECT_EQ(e.fileVersion(), db::schemaVersion() + 1);
            EXPECT_EQ(e.message(),
                QStringLiteral("数据库 %1 是较新版本的本软件建立的，当前版本无法打开。请使用新版本的软件。")
                    .arg(QDir::toNativeSeparators(path)));
        }
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(AppDatabaseTest, OpeningTakesNoWriteLockUnlessTheSchemaChanges)
{
    db::openDatabase(path);
    auto writer = db::openOtherConnection(path);
    writer->execute(QStringLiteral("BEGIN IMMEDIATE"));

    auto reader = db::openDatabase(path, std::chrono::milliseconds(200));
    EXPECT_EQ(db::scalar(*reader, QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(), 1);
    reader.reset();

    db::registerSchema({ "later",
        [](db::Database& d) { d.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS 后来的表 (名称 TEXT)")); },
        nullptr });
    try {
        db::openDatabase(path, std::chrono::milliseconds(200));
        FAIL() << "the schema changed under another program's write lock";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_EQ(e.message(),
            QStringLiteral("数据文件夹 %1 中的数据库正被另一个程序使用，请稍后再试。")
                .arg(QDir::toNativeSeparators(home())));
    }
    writer->execute(QStringLiteral("ROLLBACK"));
    auto later = db::openDatabase(path, std::chrono::milliseconds(200));
    EXPECT_TRUE(hasTable(*later, QStringLiteral("后来的表")));
}

TEST_F(AppDatabaseTest, TwoProgramsStartingTogetherOnAFreshFolderBothOpenOneDatabase)
{
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(path);
        std::latch start(2);
        QString failures[2];
        auto open = [&](QString& failure) {
            start.arrive_and_wait();
            try {
                auto database = db::openDatabase(path);
                db::scalar(*database, QStringLiteral("SELECT count(*) FROM 用户管理"));
            } catch (const db::DbError& e) {
                failure = e.message();
            }
        };
        std::thread first(open, std::ref(failures[0]));
        std::thread second(open, std::ref(failures[1]));
        first.join();
        second.join();
        EXPECT_EQ(failures[0].toStdString(), "");
        EXPECT_EQ(failures[1].toStdString(), "");
        auto database = db::openOtherConnection(path);
        EXPECT_EQ(db::scalar(*database, QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(), 1);
    }
}

TEST_F(AppDatabaseTest, AnotherProgramHoldingTheOpenPastTheWaitGetsAMessageNamingTheDataFolder)
{
    makeStageOneDatabase(path);
    std::latch copying(1);
    std::latch release(1);
    std::atomic<bool> held = false;
    db::setPageMoveHook([&](db::PageMoveStep) {
        if (held.exchange(true))
            return;
        copying.count_down();
        release.wait();
    });
    std::thread mover([&] { db::openDatabase(path); });
    copying.wait();
    try {
        db::openDatabase(path, std::chrono::milliseconds(100));
        ADD_FAILURE() << "opened while another program moved the file";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_EQ(e.message(), db::databaseBusyText(path));
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(home())));
    }
    release.count_down();
    mover.join();
    EXPECT_EQ(db::openDatabase(path)->pageSize(), db::PageSize);
}

TEST_F(AppDatabaseTest, AFileAnotherProgramHasOpenKeepsItsPageSizeUntilALaterStart)
{
    makeStageOneDatabase(path);
    {
        auto other = db::openOtherConnection(path);
        auto database = db::openDatabase(path);
        EXPECT_EQ(database->pageSize(), db::LegacyPageSize);
        EXPECT_EQ(userVersionOf(*database), db::schemaVersion());
        EXPECT_EQ(db::scalar(*other, QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(), 1);
    }
    EXPECT_EQ(db::openDatabase(path)->pageSize(), db::PageSize);
}

// The move is interrupted by killing the program that runs it, at each of its steps.
TEST_F(AppDatabaseTest, AKillDuringThePageSizeMoveLeavesAUsableDatabase)
{
    const db::PageMoveStep steps[] = { db::PageMoveStep::Copying, db::PageMoveStep::Linked, db::PageMoveStep::Renamed };
    for (const db::PageMoveStep step : steps) {
        SCOPED_TRACE(int(step));
        QDir(home()).removeRecursively();
        QDir().mkpath(home());
        makeStageOneDatabase(path);
        {
            db::Database old(path, db::databaseKey());
            addOrders(old, 3000);
        }
        const QStringList stageOneTables = testsupport::tableNames(path);
        const std::string before = allRows(path).toStdString();

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            db::setPageMoveHook([step](db::PageMoveStep reached) {
                if (reached == step)
                    raise(SIGKILL);
            });
            try {
                db::openDatabase(path);
            } catch (...) {
            }
            _exit(3); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        // What the killed program left opens as it is, with every row...
        EXPECT_EQ(allRows(path).toStdString(), before);
        // ...and the next start finishes the move.
        {
            auto database = db::openDatabase(path);
            EXPECT_EQ(database->pageSize(), db::PageSize);
        }
        EXPECT_EQ(allRows(path, stageOneTables).toStdString(), before);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(AppDatabaseTest, BackupsCarryThePageSizeAndOldBackupsStillOpen)
{
    auto database = db::openDatabase(path);
    const QString backup = home() + QStringLiteral("/backup.db");
    db::backupTo(*database, backup);
    EXPECT_EQ(db::openOtherConnection(backup, db::Database::Mode::ReadOnly)->pageSize(), db::PageSize);

    const QString oldBackup = home() + QStringLiteral("/old-backup.db");
    makeStageOneDatabase(oldBackup);
    auto old = db::openOtherConnection(oldBackup, db::Database::Mode::ReadOnly);
    EXPECT_EQ(old->pageSize(), db::LegacyPageSize);
    EXPECT_EQ(db::scalar(*old, QStringLiteral("SELECT 用户名 FROM 用户管理"))->toString(), QStringLiteral("admin"));
}

// The shop's database as every test finds it: open as the shared connection.
class OpenAppDatabaseTest : public testsupport::AppFixture { };

TEST_F(OpenAppDatabaseTest, FileOnDiskIsEncrypted)
{
    QFile file(db::databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
}

TEST_F(OpenAppDatabaseTest, WrongKeyFailsCleanly)
{
    EXPECT_THROW(db::Database(db::databasePath(), QByteArrayLiteral("wrong")), db::DbError);
    EXPECT_NO_THROW(db::openOtherConnection(db::databasePath()));
}

TEST_F(OpenAppDatabaseTest, DamagedFileFailsWithEngineMessage)
{
    const QString path = home() + QStringLiteral("/damaged.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        db::openOtherConnection(path);
        FAIL() << "a damaged file opened";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_F(OpenAppDatabaseTest, FreshDatabaseHoldsAdminUser)
{
    auto st = db().prepare(QStringLiteral("SELECT 用户名, 用户密码, 用户权限 FROM 用户管理"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnText(0), QStringLiteral("admin"));
    EXPECT_TRUE(testsupport::storesPassword(db(), QStringLiteral("admin"), QString()));
    EXPECT_EQ(st.columnText(2), QStringLiteral("高级用户"));
    EXPECT_FALSE(st.step());
}

} // namespace
