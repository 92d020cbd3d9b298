// The run's private folder in the temporary folder, and what runs that were killed left there.
#include "platform/RunFolder.h"
#include "platform/process/OfficeSockets.h"

#include "support/EndedProcess.h"
#include "support/FileLinks.h"
#include "support/PlantedNames.h"
#include "support/UnixSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::endedProcess;

QString runFolderName(pid_t pid, const char* rest)
{
    return QLatin1String(platform::RunFolderPrefix) + QString::number(pid) + QLatin1Char('-') + QLatin1String(rest);
}

TEST(RunFolderTest, IsMadeForThisRunAloneUnderANameNoOneCanGuess)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString first = platform::makeRunFolder(temp.path(), ::getpid());
    const QString second = platform::makeRunFolder(temp.path(), ::getpid());
    EXPECT_NE(first, second);
    for (const QString& folder : { first, second }) {
        struct stat made = {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &made), 0);
        EXPECT_TRUE(S_ISDIR(made.st_mode));
        EXPECT_EQ(made.st_mode & 07777, 0700u);
        EXPECT_EQ(QFileInfo(folder).absolutePath(), temp.path());
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(runFolderName(::getpid(), "")));
    }
}

// Only this account's folders whose program is gone are removed; a running program's, this run's
// own, a link named like one (and the folder it leads to) and a file so named stay.
TEST(RunFolderTest, WhatAKilledRunLeftIsRemovedAtTheNextStart)
{
    QTemporaryDir temp;
    testsupport::OutsideFiles outside;
    ASSERT_TRUE(temp.isValid());
    const pid_t gone = endedProcess();
    const QDir parent(temp.path());
    const QString left = parent.filePath(runFolderName(gone, "aB3xYz"));
    ASSERT_TRUE(QDir().mkpath(left + QStringLiteral("/inner")));
    QFile picture(left + QStringLiteral("/pictemp1"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    const QString running = parent.filePath(runFolderName(::getppid(), "Qw9eRt"));
    const QString own = parent.filePath(runFolderName(::getpid(), "Zx8cVb"));
    ASSERT_TRUE(QDir().mkdir(running));
    ASSERT_TRUE(QDir().mkdir(own));
    const QString link = parent.filePath(runFolderName(gone, "link00"));
    ASSERT_FALSE(testsupport::linkedTo(outside.folder(), link, true).isEmpty());
    const QString file = parent.filePath(runFolderName(gone, "file00"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    platform::removeLeftRunFolders(temp.path());

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo(running).isDir());
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_TRUE(outside.unchanged());
}

// The sockets a killed run's LibreOffice left in /tmp, which the run listed in its folder, go with
// that folder at the next start; only a socket of this account's that nothing listens on any more.
enum class Listed { EndedSocket, LiveSocket, Link, File, EndedSocketOutsideTmp };

struct ListedCase {
    const char* name;
    Listed listed;
    bool removed;
};

class ListedOfficeSocketTest : public ::testing::TestWithParam<ListedCase> { };

TEST_P(ListedOfficeSocketTest, GoesWithTheKilledRunsFolderWhenNothingListensOnIt)
{
    const ListedCase& row = GetParam();
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(temp.isValid() && elsewhere.isValid());
    // A name of LibreOffice's in /tmp that no run of LibreOffice has.
    const QString name
        = QStringLiteral("OSL_PIPE_%1_ListedTest_%2_%3").arg(::getuid()).arg(::getpid()).arg(int(row.listed));
    const QString path = (row.listed == Listed::EndedSocketOutsideTmp ? elsewhere.path() : QStringLiteral("/tmp"))
        + QLatin1Char('/') + name;
    const QString target = elsewhere.filePath(QStringLiteral("socket"));
    int live = -1;
    switch (row.listed) {
    case Listed::EndedSocket:
    case Listed::EndedSocketOutsideTmp:
        ASSERT_TRUE(testsupport::makeSocket(path));
        break;
    case Listed::LiveSocket:
        live = testsupport::listeningSocket(path);
        ASSERT_GE(live, 0);
        break;
    case Listed::Link:
        ASSERT_TRUE(testsupport::makeSocket(target));
        ASSERT_TRUE(QFile::link(target, path));
        break;
    case Listed::File: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        break;
    }
    }
    const QString left = platform::makeRunFolder(temp.path(), endedProcess());
    QFile list(left + QLatin1Char('/') + QLatin1String(process::OfficeSocketsListName));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QFile::encodeName(path) + '\n');
    list.close();

    platform::removeLeftRunFolders(temp.path());

    EXPECT_FALSE(QFileInfo::exists(left));
    struct stat there = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &there) != 0, row.removed) << path.toStdString();
    if (row.listed == Listed::Link) {
        EXPECT_TRUE(QFileInfo::exists(target)) << "the socket the link leads to was removed";
    }
    if (live >= 0)
        ::close(live);
    ::unlink(QFile::encodeName(path).constData());
}

const ListedCase ListedCases[] = {
    { "ASocketNothingListensOnGoes", Listed::EndedSocket, true },
    { "ASocketALiveProcessListensOnStays", Listed::LiveSocket, false },
    { "ALinkAtTheNameStaysAndWhatItLeadsTo", Listed::Link, false },
    { "AFileAtTheNameStays", Listed::File, false },
    { "ASocketOutsideTheFoldersOfLibreOfficesSocketsStays", Listed::EndedSocketOutsideTmp, false },
};

INSTANTIATE_TEST_SUITE_P(OfficeSockets, ListedOfficeSocketTest, ::testing::ValuesIn(ListedCases),
    [](const ::testing::TestParamInfo<ListedCase>& row) { return std::string(row.param.name); });

} // namespace
