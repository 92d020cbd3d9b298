// The backup window: its lists, backing up and reporting the path, failures and damaged databases.
#include "platform/DataFolder.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "shell/DamagedDatabase.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/Frm_database.h"
#include "support/AppFixture.h"
#include "support/StageOneDatabase.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <memory>

namespace {

// Drives the backup window through its own controls and checks what it says, what lands on disk
// and whether the connection still works. Each test gets a window built on the session it shares
// with db(). Clicking Cmd_Ok then acts on the chosen option: entry 0 of optBackupRecover backs up,
// entry 2 compacts. Success and failure alike end in one message, which the tests read from
// dialogs.messages instead of a real dialog. The lists are filled when the window is built, so a
// test that changes folders beforehand has to build a new one.
class BackupWindowTest : public testsupport::AppFixture {
protected:
    // The base set-up runs first because the window is built on the session. The working folder
    // belongs to the whole process, so it is noted here before a test can move it.
    void SetUp() override
    {
        AppFixture::SetUp();
        m_workingFolder = QDir::currentPath();
        window = std::make_unique<shell::Frm_database>(session());
    }
    // Undoes SetUp in reverse: the window goes while the session it was built on is still there.
    // Left to the member's destructor, it would outlive the base TearDown. Restoring the working
    // folder keeps one test's setCurrent from reaching the next.
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(m_workingFolder);
        AppFixture::TearDown();
    }

    // Numbers rows from 0 on every call, so a second call repeats IDs and names already in the
    // table. The 300-character third value is there for bulk: 2000 rows carry at least 600,000
    // characters, enough to spread over many pages. One transaction covers all rows, and leaving
    // early would commit none.
    void addUsers(int count)
    {
        db::Transaction tx(db());
        for (int i = 0; i < count; ++i) {
            testsupport::addUserRow(db(),
                { QString::number(i), QStringLiteral("u%1").arg(i), QString(300, QLatin1Char('p')),
                    QStringLiteral("普通用户") });
        }
        tx.commit();
    }

    // Counts the seeded admin as well: after addUsers(50) this gives 51.
    int users() { return db::scalar(db(), QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(); }

    std::unique_ptr<shell::Frm_database> window;

private:
    QString m_workingFolder;
};

TEST_F(BackupWindowTest, OpensOnBackupWithTheListsEnabled)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("数据库压缩与备份"));
    EXPECT_TRUE(window->optBackupRecover[0]->isChecked());
    // Entry 1 holds no button, so code that walks the options has to allow for null; the tests use
    // only 0 and 2.
    EXPECT_EQ(window->optBackupRecover[1], nullptr);
    EXPECT_TRUE(window->dirBackup->isEnabled());
    EXPECT_EQ(window->dirPath(), QDir(home()).absolutePath());
    EXPECT_EQ(window->fileBackup->count(), 1);
    EXPECT_EQ(window->fileBackup->item(0)->text(), QStringLiteral("Vezaz.db"));
}

TEST_F(BackupWindowTest, ListsOpenOnTheDataFolderWhateverTheWorkingFolder)
{
    const QString elsewhere = home() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QFile other(elsewhere + QStringLiteral("/other.db"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QDir::setCurrent(elsewhere);
    // SetUp built its window before the working folder moved, so only a fresh one can show whether
    // the lists follow that folder.
    window = std::make_unique<shell::Frm_database>(session());

    EXPECT_EQ(window->dirPath(), QDir(home()).absolutePath());
    ASSERT_EQ(window->fileBackup->count(), 1);
    EXPECT_EQ(window->fileBackup->item(0)->text(), QStringLiteral("Vezaz.db"));

    // Looking at another folder and picking a file there changes nothing of where the backup goes.
    window->setDirPath(elsewhere);
    ASSERT_EQ(window->fileBackup->count(), 1);
    EXPECT_EQ(window->fileBackup->item(0)->text(), QStringLiteral("other.db"));
    window->fileBackup->setCurrentRow(0);

    window->Cmd_Ok->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Only the start of the path is compared, since the rest of the name depends on the hour the
    // test runs.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("数据库备份成功！路径：")
        + QDir::toNativeSeparators(db::backupFolderPath() + QStringLiteral("/VezAZ"))));
    EXPECT_EQ(QDir(db::backupFolderPath()).entryList(QDir::Files).size(), 1);
}

TEST_F(BackupWindowTest, UnreadableDriveAsksForItsDiskAndReturnsToTheFirstDrive)
{
    // A removable drive is its mount point, named as it is written.
    const QString missing = home() + QStringLiteral("/media/UsbStick");
    // The path is never created, which is what makes this drive unreadable.
    window->drvBackup->addItem(missing, missing);
    window->drvBackup->setCurrentIndex(window->drvBackup->count() - 1);

    window->drvBackup_Change();

    // One message in all: neither selecting the entry above nor the jump back to the first drive
    // may raise another.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请插入") + missing + QStringLiteral("盘"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(window->drvBackup->currentData().toString(), QDir::rootPath());
    EXPECT_EQ(window->dirPath(), QDir(home()).absolutePath());
}

TEST_F(BackupWindowTest, OkBacksUpAndReportsThePath)
{
    const QDateTime before = QDateTime::currentDateTime();
    window->Cmd_Ok->click();
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The file name carries the hour, and the click may straddle one: begun at 13:59:59 and
    // finished at 14:00:00, the name may end in 13 or 14. Both are accepted; otherwise the two
    // entries are equal.
    const QStringList expected { shell::backupSuccessMessage(db::backupFilePath(before)),
        shell::backupSuccessMessage(db::backupFilePath(after)) };
    EXPECT_TRUE(expected.contains(dialogs.messages[0].text)) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("数据库备份"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(QDir(db::backupFolderPath()).entryList(QDir::Files).size(), 1);
}

TEST_F(BackupWindowTest, FailedBackupIsReportedUnderTheHint)
{
    // An empty file takes the folder's name. This works only while no backup has run in the test,
    // as a folder already there would make the open fail.
    QFile blocker(db::backupFolderPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    window->Cmd_Ok->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Refused before the engine is asked, naming what stands at the folder's name.
    EXPECT_EQ(dialogs.messages[0].text,
        db::backupFolderPath() + QStringLiteral(" 是一个文件，不是本软件自己的文件夹，请把它移走后再试。"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
}

TEST_F(BackupWindowTest, DamagedDatabaseIsReportedInTheEnginesWords)
{
    addUsers(2000);
    testsupport::damageAPageOfTheDatabase(db());

    window->Cmd_Ok->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("database disk image is malformed"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
}

TEST_F(BackupWindowTest, CompactOptionDisablesTheListsAndBackupEnablesThem)
{
    window->optBackupRecover[2]->click();
    EXPECT_FALSE(window->dirBackup->isEnabled());
    EXPECT_FALSE(window->drvBackup->isEnabled());
    EXPECT_FALSE(window->fileBackup->isEnabled());
    window->optBackupRecover[0]->click();
    EXPECT_TRUE(window->dirBackup->isEnabled());
    EXPECT_TRUE(window->drvBackup->isEnabled());
    EXPECT_TRUE(window->fileBackup->isEnabled());
}

TEST_F(BackupWindowTest, FolderListShowsTheBackupsOfAChosenFolder)
{
    shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    QFile other(db::backupFolderPath() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // The lists show the folders as they were when the window opened.
    window = std::make_unique<shell::Frm_database>(session());

    const QList<QListWidgetItem*> found = window->dirBackup->findItems(db::BackupFolderName, Qt::MatchEndsWith);
    ASSERT_EQ(found.size(), 1);
    // Emitted by hand in place of the user's double-click or Enter on the folder.
    emit window->dirBackup->itemActivated(found[0]);

    EXPECT_EQ(window->filePath(), db::backupFolderPath());
    // notes.txt lies in the same folder, so a count of 1 shows that the list filters by name. The
    // backup of 1 December 2026 at 9:00 is listed as VezAZ2026120109.db.
    ASSERT_EQ(window->fileBackup->count(), 1);
    EXPECT_EQ(window->fileBackup->item(0)->text(), QStringLiteral("VezAZ2026120109.db"));
}

TEST_F(BackupWindowTest, CompactionReportsBothSizesAndReopensTheConnection)
{
    addUsers(2000);
    // Leaves one row of 2001, so nearly all the space the users took is free for compaction to
    // give back.
    db::exec(db(), QStringLiteral("DELETE FROM 用户管理 WHERE 用户名 <> 'admin'"));
    window->optBackupRecover[2]->click();

    window->Cmd_Ok->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    static const QRegularExpression shape(
        QStringLiteral("^明细数据删除且压缩成功！\n\n压缩前：([0-9,]+) 字节\n\n压缩后：([0-9,]+) 字节$"));
    const QRegularExpressionMatch match = shape.match(dialogs.messages[0].text);
    ASSERT_TRUE(match.hasMatch()) << dialogs.messages[0].text.toStdString();
    // The commas have to go first: toLongLong rejects grouped digits and returns 0, which would
    // make both sizes equal.
    const qint64 beforeBytes = match.captured(1).remove(QLatin1Char(',')).toLongLong();
    const qint64 afterBytes = match.captured(2).remove(QLatin1Char(',')).toLongLong();
    EXPECT_LT(afterBytes, beforeBytes);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    // Compaction needs the program's own connection closed, so this is checked before users()
    // queries through it again.
    ASSERT_TRUE(testsupport::session().connectionOpened());
    EXPECT_EQ(users(), 1);
    EXPECT_TRUE(window->Cmd_Ok->isEnabled());
    EXPECT_TRUE(window->Cmd_Ret->isEnabled());
}

TEST_F(BackupWindowTest, CompactionBesideAnOpenReaderFailsAndTheProgramGoesOn)
{
    addUsers(50);
    auto reader = db::openOtherConnection(db::databasePath());
    db::Statement open = reader->prepare(QStringLiteral("SELECT 用户名 FROM 用户管理"));
    // A statement stepped but not finished keeps its read transaction open, and that is what
    // blocks the compaction. Being declared after reader, it is also destroyed before the
    // connection it belongs to.
    ASSERT_TRUE(open.step());
    window->optBackupRecover[2]->click();

    window->Cmd_Ok->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
        QStringLiteral("另一个程序正在使用数据库，现在不能压缩。请先关闭在本数据文件夹上打开的其他程序"
                       "（包括另一个打开的本软件），再压缩数据库。"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    ASSERT_TRUE(testsupport::session().connectionOpened());
    // A write shows that the reopened connection is fully usable after the failure: admin, the 50
    // from before and this one make 52.
    addUsers(1);
    EXPECT_EQ(users(), 52);
    EXPECT_TRUE(window->Cmd_Ok->isEnabled());
    EXPECT_TRUE(window->Cmd_Ret->isEnabled());
}

} // namespace
