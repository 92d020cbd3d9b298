// Backups and compaction beside another program on the same data folder: two programs backing up
// in the same hour each finish their copy and the newer copy is the one left, and a compaction while another program
// has the folder open is refused in words a shop understands.

#include "platform/db/Maintenance.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/ProgramAnswer.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTime>
#include <csignal>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AnotherProgramTest : public testsupport::AppFixture {
protected:
    // The committing program on this test's data folder, its connection open.
    std::unique_ptr<QProcess> startProgram()
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVELLA_HOME"), home());
        program->setProcessEnvironment(environment);
        program->start(QStringLiteral(QV_COMMITTING_PROGRAM), {});
        EXPECT_TRUE(program->waitForStarted());
        EXPECT_EQ(answer(*program), "ready");
        return program;
    }

    static std::string answer(QProcess& program) { return testsupport::programAnswer(program); }

    static QStringList partialCopies()
    {
        return QDir(db::backupFolderPath()).entryList({ QStringLiteral("*.part") }, QDir::Files | QDir::Hidden);
    }

    static void end(QProcess& program)
    {
        program.closeWriteChannel();
        EXPECT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
};

TEST_F(AnotherProgramTest, TwoProgramsBackingUpInTheSameHourBothFinish)
{
    // Some megabytes, so that a copy takes long enough for the two to overlap.
    db().execute(QStringLiteral("CREATE TABLE 填充 (内容 TEXT)"));
    {
        db::Transaction tx(db());
        db::Statement insert = db().prepare(QStringLiteral("INSERT INTO 填充 (内容) VALUES (?)"));
        for (int row = 0; row < 40000; ++row) {
            insert.bind(1, QString(100, QChar(u'填')) + QString::number(row)).exec();
            insert.reset();
        }
        tx.commit();
    }
    shell::closeAppConnection(testsupport::session());
    auto first = startProgram();
    auto second = startProgram();
    const QString backup = db::backupFolderPath() + QStringLiteral("/VezAZ2026121214.db");
    for (int run = 0; run < 20; ++run) {
        // The second asked while the first writes its copy, as two shops' programs would meet at
        // the top of an hour.
        first->write("backup 2026121214\n");
        while (!first->canReadLine() && partialCopies().isEmpty())
            first->waitForReadyRead(5);
        second->write("backup 2026121214\n");
        const std::string expected = "backup " + QDir::toNativeSeparators(backup).toStdString();
        EXPECT_EQ(answer(*first), expected) << "run " << run;
        EXPECT_EQ(answer(*second), expected) << "run " << run;
        // The backup is whole: it opens with the key and holds the rows.
        auto copy = db::openOtherConnection(backup, db::Database::Mode::ReadOnly);
        EXPECT_EQ(db::scalar(*copy, QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(), 1) << "run " << run;
        EXPECT_EQ(
            QDir(db::backupFolderPath()).entryList(QDir::Files), QStringList { QStringLiteral("VezAZ2026121214.db") })
            << "run " << run;
    }
    end(*first);
    end(*second);
}

// A program whose backup is slow (a big file, a slower computer on the folder) has written its copy
// and not yet put it in place when another program commits a waybill and backs up in the same
// hour: the backup left in the folder holds that waybill, whichever program finishes last.
TEST_F(AnotherProgramTest, TheBackupLeftInTheHourHoldsTheLaterCommitWhicheverProgramFinishesLast)
{
    shell::closeAppConnection(testsupport::session());
    auto slow = startProgram();
    auto quick = startProgram();
    const QString backup = db::backupFolderPath() + QStringLiteral("/VezAZ2026121214.db");
    const std::string announced = "backup " + QDir::toNativeSeparators(backup).toStdString();
    slow->write("hold\nbackup 2026121214\n");
    ASSERT_EQ(answer(*slow), "hold");
    ASSERT_EQ(answer(*slow), "copied");

    quick->write("tell\nwaybill 后来的运单\nbackup 2026121214\n");
    ASSERT_EQ(answer(*quick), "tell");
    ASSERT_EQ(answer(*quick), "waybill");
    // The slow program goes on only once the quick one has answered: "waiting", said from within its
    // wait for the turn, or its backup in place. A quick program that took no turn has then put
    // its copy in place first, and the slow one's older copy goes over it.
    const std::string quickSaid = answer(*quick);
    slow->write("go\n");
    EXPECT_EQ(answer(*slow), announced);
    if (quickSaid == "waiting")
        EXPECT_EQ(answer(*quick), announced);
    else
        EXPECT_EQ(quickSaid, announced);

    auto copy = db::openOtherConnection(backup, db::Database::Mode::ReadOnly);
    EXPECT_EQ(db::scalar(*copy, QStringLiteral("SELECT count(*) FROM 申通快递"))->toInt(), 1);
    copy.reset();
    EXPECT_EQ(
        QDir(db::backupFolderPath()).entryList(QDir::Files), QStringList { QStringLiteral("VezAZ2026121214.db") });
    end(*slow);
    end(*quick);
}

// A partial copy that another program is still writing (an earlier version of this one, which
// backs up without waiting its turn) holds a flock on it: a backup's clean-up passes it by, and
// removes only what an interrupted copy left.
TEST_F(AnotherProgramTest, ABackupRemovesPartialCopiesLeftBehindAndNotOneStillBeingWritten)
{
    const QDir folder(db::backupFolderPath());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString backup = folder.filePath(QStringLiteral("VezAZ2026121215.db"));
    const QString written = db::partialBackupPath(backup, 4242);
    const QString left = db::partialBackupPath(backup, 4343);
    const int writing = ::open(QFile::encodeName(written).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(::flock(writing, LOCK_EX | LOCK_NB), 0);
    {
        QFile leftBehind(left);
        ASSERT_TRUE(leftBehind.open(QIODevice::WriteOnly));
    }

    shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 12), QTime(15, 0)));

    EXPECT_EQ(folder.entryList(QDir::Files), QStringList { QStringLiteral("VezAZ2026121215.db") });
    EXPECT_TRUE(QFileInfo::exists(written));
    EXPECT_FALSE(QFileInfo::exists(left));
    ::close(writing);
}

// A program of the version before backups took turns and claimed their copies wrote its copy as
// the backup's name and ".part", with no claim on it, and moved it into place when done. Such a
// program is writing the copy of the same hour when this program backs up, and moves its copy
// while this program's is complete and not yet in place: this program's copy, under a name of its
// own, is not the one moved, its backup succeeds, and the one left in the folder is its copy, with
// the commit made after the other program's snapshot. (The other program's copy is under no name of
// this program's, so its clean-up leaves it: that program's copy goes in first, and this one's over it.)
TEST_F(AnotherProgramTest, AnEarlierVersionCopyingWithoutATurnMovesNoneOfThisProgramsCopy)
{
    const QDir folder(db::backupFolderPath());
    // The earlier program's copy on its way: the database before the later commit.
    const QString earlier = shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 12), QTime(15, 0)));
    const QString backup = folder.filePath(QStringLiteral("VezAZ2026121216.db"));
    const QString otherPartial = backup + QStringLiteral(".part");
    ASSERT_TRUE(QFile::rename(earlier, otherPartial));
    db().execute(QStringLiteral("CREATE TABLE 后来的提交 (内容 TEXT)"));

    db::setBackupHook([&](db::BackupStep step) {
        if (step == db::BackupStep::Copied)
            ::rename(QFile::encodeName(otherPartial).constData(), QFile::encodeName(backup).constData());
    });
    struct HookRemoved {
        ~HookRemoved() { db::setBackupHook({}); }
    } hookRemoved;

    EXPECT_NO_THROW(shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 12), QTime(16, 0))));
    auto copy = db::openOtherConnection(backup, db::Database::Mode::ReadOnly);
    EXPECT_EQ(db::scalar(*copy, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                  { QStringLiteral("后来的提交") })
                  ->toInt(),
        1);
    copy.reset();
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList { QStringLiteral("VezAZ2026121216.db") });
}

// Another program holds a partial copy under the very name this program's copy takes: one with the
// same process id in another container (each has its process ids of its own) sharing the backup
// folder. The backup cannot claim the name and fails; the other program's copy stays.
TEST_F(AnotherProgramTest, ABackupThatCannotClaimItsCopysNameLeavesTheFileThere)
{
    const QDir folder(db::backupFolderPath());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString held = db::partialBackupPath(folder.filePath(QStringLiteral("VezAZ2026121217.db")), ::getpid());
    const pid_t other = ::fork();
    if (other == 0) {
        // Holds the claim as that program does while it writes, until the test is done.
        const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(other, 0);
    struct OtherEnded {
        pid_t pid;
        ~OtherEnded()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } otherEnded { other };
    // The other program holds its claim once the file is there and cannot be claimed.
    for (int wait = 0; wait < 500; ++wait) {
        const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        const bool claimed = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        if (claimed)
            break;
        ::usleep(10000);
    }

    EXPECT_THROW(shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 12), QTime(17, 0))), db::DbError);
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("VezAZ2026121217.db"))));
}

TEST_F(AnotherProgramTest, CompactionWhileAnotherProgramHasTheFolderOpenIsRefusedInPlainWords)
{
    shell::closeAppConnection(testsupport::session());
    auto other = startProgram();
    other->write("waybill 另一个程序\n");
    ASSERT_EQ(answer(*other), "waybill");

    try {
        shell::compactDatabaseFile(db::databasePath());
        FAIL() << "compaction ran beside another program";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("另一个程序正在使用数据库，现在不能压缩。请先关闭在本数据文件夹上打开的其他程序"
                           "（包括另一个打开的本软件），再压缩数据库。"));
    }

    // The other program goes on committing, and what it stored is in the file.
    other->write("waybill 压缩之后\n");
    EXPECT_EQ(answer(*other), "waybill");
    end(*other);
    shell::openAppConnection(testsupport::session());
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT count(*) FROM 申通快递"))->toInt(), 2);
}

} // namespace
