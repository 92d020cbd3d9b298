// A file the user picks is looked at before anything reads it: one of the
// database's own files (by any name) is refused, and the engine's locks on the
// database stay where they were.

#include "platform/db/DatabaseFiles.h"
#include "ProcessLocks.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/office/Workbook.h"
#include "shell/DatabaseMaintenance.h"
#include "support/AppFixture.h"
#include "support/FileLinks.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::holdsPosixLock;
using testsupport::linkedTo;

class DatabaseFilesTest;

struct ChosenFile {
    const char* name;
    // Makes the file and returns the path the user picks.
    std::function<QString(DatabaseFilesTest&)> make;
    bool databaseFile;
};
void PrintTo(const ChosenFile& chosen, std::ostream* out) { *out << chosen.name; }

class DatabaseFilesTest : public testsupport::AppFixture, public ::testing::WithParamInterface<ChosenFile> {
public:
    QString inHome(const char* name) const { return home() + QLatin1Char('/') + QLatin1String(name); }

    QString backup() { return shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 12), QTime(14, 0))); }

    // A history query's connection, open while the file is chosen.
    std::unique_ptr<db::Database> history;
};

const ChosenFile ChosenFiles[] = {
    { "TheDatabase", [](DatabaseFilesTest&) { return db::databasePath(); }, true },
    { "ItsLog", [](DatabaseFilesTest&) { return db::databasePath() + QStringLiteral("-wal"); }, true },
    { "ItsSharedMemory", [](DatabaseFilesTest&) { return db::databasePath() + QStringLiteral("-shm"); }, true },
    // Another name of the same file, as a workbook.
    { "AHardLinkNamedAsAWorkbook",
        [](DatabaseFilesTest& test) { return linkedTo(db::databasePath(), test.inHome("orders.xlsx"), false); }, true },
    { "ASymbolicLinkToTheLog",
        [](DatabaseFilesTest& test) {
            return linkedTo(db::databasePath() + QStringLiteral("-wal"), test.inHome("log.xls"), true);
        },
        true },
    { "ABackupBeingQueried",
        [](DatabaseFilesTest& test) {
            const QString path = test.backup();
            test.history = db::openHistoryDatabase(QFileInfo(path).fileName());
            return path;
        },
        true },
    // A backup that nothing has open is a file like any other.
    { "ABackupNotOpen", [](DatabaseFilesTest& test) { return test.backup(); }, false },
    { "AWorkbookInTheDataFolder",
        [](DatabaseFilesTest& test) {
            QFile file(test.inHome("orders.csv"));
            return file.open(QIODevice::WriteOnly) && file.write("a,b\n") == 4 ? file.fileName() : QString();
        },
        false },
    { "AMissingFile", [](DatabaseFilesTest& test) { return test.inHome("missing.xlsx"); }, false },
};

TEST_P(DatabaseFilesTest, TheDatabasesOwnFilesAreRefusedBeforeTheyAreRead)
{
    // The shared connection reads in log mode, holding the engine's locks from
    // now on.
    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 用户管理"));
    const QString path = GetParam().make(*this);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(holdsPosixLock(db::databasePath()));

    EXPECT_EQ(db::isDatabaseFile(path), GetParam().databaseFile);
    if (GetParam().databaseFile) {
        try {
            office::Workbook::open(path);
            FAIL() << "a database file was read as a workbook";
        } catch (const office::WorkbookError& e) {
            EXPECT_EQ(e.message(),
                QStringLiteral("文件无法读取：%1 "
                               "是本软件的数据库文件，不能作为要读"
                               "取的文件打开。请选择其他文件。")
                    .arg(path));
        }
        // Nothing opened the file, so nothing dropped the engine's locks.
        EXPECT_TRUE(holdsPosixLock(db::databasePath()));
        EXPECT_TRUE(holdsPosixLock(db::databasePath() + QStringLiteral("-shm")));
    }
}

INSTANTIATE_TEST_SUITE_P(ChosenFiles, DatabaseFilesTest, ::testing::ValuesIn(ChosenFiles),
    [](const ::testing::TestParamInfo<ChosenFile>& chosen) { return std::string(chosen.param.name); });

} // namespace
