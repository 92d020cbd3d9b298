// A file the user picks is looked at before anything reads it: one of the
// database's own files (by any name) is refused, and the engine's locks on the
// database stay where they were.

#include "platform/db/DatabaseFiles.h"
#include "ProcessLocks.h"
#include "platform/Refusal.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/office/Workbook.h"
#include "shell/DatabaseMaintenance.h"
#include "support/AppFixture.h"
#include "support/FileLinks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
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
    { "AHardLinkToTheSharedMemoryNamedAsText",
        [](DatabaseFilesTest& test) {
            return linkedTo(db::databasePath() + QStringLiteral("-shm"), test.inHome("orders.csv"), false);
        },
        true },
    { "ASymbolicLinkToTheDatabaseNamedAsAWebPage",
        [](DatabaseFilesTest& test) { return linkedTo(db::databasePath(), test.inHome("page.xls"), true); }, true },
    { "AHardLinkToABackupBeingQueried",
        [](DatabaseFilesTest& test) {
            const QString path = test.backup();
            test.history = db::openHistoryDatabase(QFileInfo(path).fileName());
            return linkedTo(path, test.inHome("history.xml"), false);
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

// What someone put at the name of one of the database's files while no program had the folder
// open: the engine, which opens and makes these files by name, would follow it.
enum class Planted { LinkToAFile, LinkToNothing, LinkToAFolder, Pipe, Folder, SecondNameOfAFile };

struct PlantedCase {
    const char* suffix; // after Vezaz.db
    Planted planted;
    const char* sentence; // the message's words for what stands there, %1 its path
};

void PrintTo(const PlantedCase& planted, std::ostream* out)
{
    *out << "Vezaz.db" << planted.suffix << " planted " << static_cast<int>(planted.planted);
}

class PlantedDatabaseFileTest : public testsupport::AppFixture, public ::testing::WithParamInterface<PlantedCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The folder as the last program left it: its database, no program on it.
        testsupport::session().closeConnection();
        outside = home() + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/folder")));
        QFile file(outside + QStringLiteral("/private.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(PrivateBytes), PrivateBytes.size());
    }

    // Puts the case's thing at `name`.
    bool plant(const QString& name) const
    {
        const QByteArray at = QFile::encodeName(name);
        const QByteArray file = QFile::encodeName(outside + QStringLiteral("/private.txt"));
        switch (GetParam().planted) {
        case Planted::LinkToAFile:
            return ::symlink(file.constData(), at.constData()) == 0;
        case Planted::LinkToNothing:
            return ::symlink(QFile::encodeName(outside + QStringLiteral("/made")).constData(), at.constData()) == 0;
        case Planted::LinkToAFolder:
            return ::symlink(QFile::encodeName(outside + QStringLiteral("/folder")).constData(), at.constData()) == 0;
        case Planted::Pipe:
            return ::mkfifo(at.constData(), 0600) == 0;
        case Planted::Folder:
            return ::mkdir(at.constData(), 0700) == 0;
        case Planted::SecondNameOfAFile:
            return ::link(file.constData(), at.constData()) == 0;
        }
        return false;
    }

    static inline const QByteArray PrivateBytes = QByteArrayLiteral("the account's own private file\n");
    QString outside;
};

TEST_P(PlantedDatabaseFileTest, TheStartIsRefusedNamingTheFileAndNothingOutsideIsTouched)
{
    const QString name = db::databasePath() + QLatin1String(GetParam().suffix);
    // The database and its open claim are there from the last start.
    QFile::remove(name);
    ASSERT_TRUE(plant(name));

    // A pipe must not hold the start: the open runs beside the test, which waits a bounded time.
    // The start looks at the database's name before it asks whether the file is empty; every open
    // looks at the files beside it (the start's too).
    const bool theDatabase = GetParam().suffix[0] == '\0';
    auto opened = std::async(std::launch::async, [theDatabase] {
        if (theDatabase)
            db::openAppDatabase();
        else
            db::openDatabase(db::databasePath());
    });
    if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Lets the open that waits on the pipe go on, so the test can end.
        const int unblock = ::open(QFile::encodeName(name).constData(), O_RDWR | O_NONBLOCK);
        const QByteArray zeros(64 * 1024, '\0');
        [[maybe_unused]] const ssize_t written = ::write(unblock, zeros.constData(), size_t(zeros.size()));
        opened.wait();
        ::close(unblock);
        FAIL() << "the start waited on what stands at " << name.toStdString();
    }
    try {
        opened.get();
        FAIL() << "the database opened with " << name.toStdString() << " planted";
    } catch (const platform::Refusal& refusal) {
        EXPECT_EQ(refusal.text(),
            QString::fromUtf8(GetParam().sentence).arg(name) + QStringLiteral("在那之前，程序不会打开数据库。"));
        EXPECT_EQ(refusal.icon(), platform::MessageIcon::Critical);
    } catch (const std::exception& other) {
        FAIL() << "refused as: " << other.what();
    }

    // The file the link or the second name leads to is as it was, nothing was made where a link
    // leads to nothing, and the folder a link leads to holds nothing new.
    QFile file(outside + QStringLiteral("/private.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), PrivateBytes);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        (QStringList { QStringLiteral("folder"), QStringLiteral("private.txt") }));
    EXPECT_TRUE(QDir(outside + QStringLiteral("/folder"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                    .isEmpty());
}

std::vector<PlantedCase> plantedCases()
{
    static const char* const link
        = "%1 是一个链接，不是本软件自己的文件。本软件不会通过它读写或删除它指向的文件，请把它移走后再试。";
    const std::pair<Planted, const char*> planted[] = {
        { Planted::LinkToAFile, link },
        { Planted::LinkToNothing, link },
        { Planted::LinkToAFolder, link },
        { Planted::Pipe, "%1 是管道或设备之类的特殊文件，不是本软件自己的文件，请把它移走后再试。" },
        { Planted::Folder, "%1 是一个文件夹，不是本软件自己的文件，请把它移走后再试。" },
        { Planted::SecondNameOfAFile,
            "%1 是另一个文件的第二个名字（硬链接），不是本软件自己的文件。本软件不会通过它读写那个文件，"
            "请把它移走后再试。" },
    };
    std::vector<PlantedCase> cases;
    for (const char* suffix : { "", "-wal", "-shm", "-journal", ".lock" }) {
        for (const auto& [what, sentence] : planted) {
            // The database file itself has a second name for a moment while its page size moves.
            if (suffix[0] != '\0' || what != Planted::SecondNameOfAFile)
                cases.push_back({ suffix, what, sentence });
        }
    }
    return cases;
}

std::string plantedCaseName(const ::testing::TestParamInfo<PlantedCase>& planted)
{
    static const char* const kinds[]
        = { "LinkToAFile", "LinkToNothing", "LinkToAFolder", "Pipe", "Folder", "SecondNameOfAFile" };
    std::string suffix = planted.param.suffix;
    for (char& c : suffix) {
        if (c == '-' || c == '.')
            c = '_';
    }
    return std::string("Vezaz_db") + suffix + '_' + kinds[static_cast<int>(planted.param.planted)];
}

INSTANTIATE_TEST_SUITE_P(DatabaseFiles, PlantedDatabaseFileTest, ::testing::ValuesIn(plantedCases()), plantedCaseName);

} // namespace
