// The account's own places (the account folder, the run folder), and what runs that were killed
// left there.
#include "platform/RunFolder.h"
#include "platform/FolderFiles.h"
#include "platform/libreoffice/OfficeSockets.h"

#include "support/EndedProcess.h"
#include "support/FileLinks.h"
#include "support/PlantedNames.h"
#include "support/UnixSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A link standing for the folder the runs are made in (a /tmp that is a link) is not cleared through:
// a killed run's folder where it leads stays.
TEST(RunFolderTest, NothingIsClearedThroughALinkForTheRunsParent)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString real = temp.filePath(QStringLiteral("real"));
    const QString left = real + QLatin1Char('/') + runFolderName(endedProcess(), "aB3xYz");
    ASSERT_TRUE(QDir().mkpath(left));
    const QString parent = temp.filePath(QStringLiteral("parent"));
    ASSERT_TRUE(QFile::link(real, parent));

    platform::removeLeftRunFolders(parent);

    EXPECT_TRUE(QFileInfo(left).isDir());
    EXPECT_TRUE(QFileInfo(parent).isSymLink());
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

    platform::removeLeftRunFolders(temp.path(), process::removeListedOfficeSockets);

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

// What may stand where the account's own folder is to be: only nothing (it is made) or a folder of
// the account's (tightened to 0700) is taken; a link, a file, a pipe, a folder of another account, or
// one in a folder others can write without the sticky bit (a shop's 2770 group folder) is refused.
enum class AtTheName { Nothing, OwnFolder, OwnLooseFolder, LinkToOwnFolder, File, Pipe, OthersFolder, InAGroupFolder };

struct PrivateFolderCase {
    const char* name;
    AtTheName there;
    const char* refusal; // the start of the refusal's text after the path; empty where it is taken
};

class PrivateFolderTest : public ::testing::TestWithParam<PrivateFolderCase> { };

TEST_P(PrivateFolderTest, OnlyAFolderOfTheAccountsOwnIsTaken)
{
    const PrivateFolderCase& row = GetParam();
    QTemporaryDir temp;
    testsupport::OutsideFiles outside;
    ASSERT_TRUE(temp.isValid());
    QString parent = temp.path();
    const QString path = parent + QStringLiteral("/mine");
    const QByteArray name = QFile::encodeName(path);
    switch (row.there) {
    case AtTheName::Nothing:
        break;
    case AtTheName::OwnFolder:
        ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        break;
    case AtTheName::OwnLooseFolder:
        ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        ASSERT_EQ(::chmod(name.constData(), 0777), 0);
        break;
    case AtTheName::LinkToOwnFolder:
        ASSERT_FALSE(testsupport::linkedTo(outside.folder(), path, true).isEmpty());
        break;
    case AtTheName::File: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        break;
    }
    case AtTheName::Pipe:
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        break;
    case AtTheName::OthersFolder: {
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody)
            GTEST_SKIP() << "only root can give a folder to another account (nobody) to show it";
        ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        ASSERT_EQ(::chown(name.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        break;
    }
    case AtTheName::InAGroupFolder:
        ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), 02770), 0);
        break;
    }

    if (*row.refusal == '\0') {
        EXPECT_EQ(platform::ownPrivateFolder(path), path);
        struct stat made = {};
        ASSERT_EQ(::lstat(name.constData(), &made), 0);
        EXPECT_TRUE(S_ISDIR(made.st_mode));
        EXPECT_EQ(made.st_mode & 07777, 0700u);
        EXPECT_EQ(made.st_uid, ::geteuid());
    } else {
        try {
            platform::ownPrivateFolder(path);
            ADD_FAILURE() << "taken";
        } catch (const platform::Refusal& refusal) {
            EXPECT_EQ(refusal.text(), path + QString::fromUtf8(row.refusal));
            EXPECT_EQ(refusal.title(), QStringLiteral("提示"));
            EXPECT_EQ(refusal.icon(), platform::MessageIcon::Exclamation);
        }
    }
    EXPECT_TRUE(outside.unchanged());
}

const PrivateFolderCase PrivateFolderCases[] = {
    { "NothingThereIsMade0700", AtTheName::Nothing, "" },
    { "AFolderOfTheAccountsOwnIsTaken", AtTheName::OwnFolder, "" },
    // Made open by hand, or by an older program: no one else keeps a right to it.
    { "AFolderOfTheAccountsOwnLeftOpenIsTightened", AtTheName::OwnLooseFolder, "" },
    { "ALinkIsRefusedAndWhatItLeadsToLeftAlone", AtTheName::LinkToOwnFolder,
        " 是一个链接，不是本软件自己的文件。本软件不会通过它读写或删除它指向的文件，请把它移走后再试。" },
    { "AFileIsRefused", AtTheName::File, " 是一个文件，不是本软件自己的文件夹，请把它移走后再试。" },
    // Refused at once, without waiting for a writer that never comes.
    { "APipeIsRefused", AtTheName::Pipe, " 是管道或设备之类的特殊文件，不是本软件自己的文件，请把它移走后再试。" },
    { "AFolderOfAnotherAccountIsRefused", AtTheName::OthersFolder,
        " 不是本账户自己的私有文件夹（它属于别的账户，或别的账户可以替换它），本软件不会在那里保存本账户的文件。"
        "请把它移走后再试。" },
    // A member of the group could rename the account's folder aside and put his own in its place.
    { "AFolderInAGroupsSharedFolderIsRefused", AtTheName::InAGroupFolder,
        " 不是本账户自己的私有文件夹（它属于别的账户，或别的账户可以替换它），本软件不会在那里保存本账户的文件。"
        "请把它移走后再试。" },
};

INSTANTIATE_TEST_SUITE_P(AccountFolder, PrivateFolderTest, ::testing::ValuesIn(PrivateFolderCases),
    [](const ::testing::TestParamInfo<PrivateFolderCase>& row) { return std::string(row.param.name); });

// Each data folder has an account folder of its own, and the account's files of a shop never go into
// the shop's folder: the account folder, the kept profiles in it and the run folder are in the
// account's cache, private to it.
TEST(AccountFolderTest, IsTheAccountsOwnPerDataFolderAndNeverInTheSharedFolder)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    qputenv("QUORVELLA_HOME", first.path().toUtf8());
    const QString firstFolder = platform::accountFolder();
    const QString profile = platform::accountSubFolder(QStringLiteral("OfficeProfile"));
    qputenv("QUORVELLA_HOME", second.path().toUtf8());
    const QString secondFolder = platform::accountFolder();
    qunsetenv("QUORVELLA_HOME");

    EXPECT_NE(firstFolder, secondFolder);
    EXPECT_EQ(profile, firstFolder + QStringLiteral("/OfficeProfile"));
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/quorvella");
    for (const QString& folder : { firstFolder, secondFolder, profile, platform::runFolder() }) {
        EXPECT_TRUE(folder.startsWith(cache + QLatin1Char('/'))) << folder.toStdString();
        EXPECT_FALSE(folder.startsWith(first.path()) || folder.startsWith(second.path())) << folder.toStdString();
        struct stat made = {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &made), 0) << folder.toStdString();
        EXPECT_TRUE(S_ISDIR(made.st_mode));
        EXPECT_EQ(made.st_mode & 07777, 0700u) << folder.toStdString();
        EXPECT_EQ(made.st_uid, ::geteuid());
    }
    EXPECT_TRUE(testsupport::entriesOf(first.path()).isEmpty());
}

// Two accounts of a shop's group on its 2770 folder: after the first made its profile, a second
// (a child under setuid to nobody, in the folder's group) gets places of its own in its own cache,
// and neither leaves anything of its own in the shared folder, where the other could not use it.
TEST(AccountFolderTest, ASecondAccountOfTheGroupGetsPlacesOfItsOwnAfterTheFirst)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "only root can start a child as another account (nobody) to show it";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString shop = root.filePath(QStringLiteral("shop"));
    const QString cache = root.filePath(QStringLiteral("nobody-cache"));
    ASSERT_TRUE(QDir().mkdir(shop) && QDir().mkdir(cache));
    ASSERT_EQ(::chown(QFile::encodeName(shop).constData(), 0, gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shop).constData(), 02770), 0);
    ASSERT_EQ(::chown(QFile::encodeName(cache).constData(), uid, gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0700), 0);
    qputenv("QUORVELLA_HOME", shop.toUtf8());
    const QString first = platform::accountSubFolder(QStringLiteral("OfficeProfile"));

    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(30);
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(cache).constData(), 1);
        try {
            const QString second = platform::accountSubFolder(QStringLiteral("OfficeProfile"));
            struct stat made = {};
            const bool own = second.startsWith(cache + QLatin1Char('/'))
                && ::lstat(QFile::encodeName(second).constData(), &made) == 0 && made.st_uid == uid
                && (made.st_mode & 07777) == 0700;
            ::_exit(own ? 0 : 1);
        } catch (const platform::Refusal&) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    qunsetenv("QUORVELLA_HOME");

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not its own, 2: refused, 3: could not switch accounts";
    EXPECT_FALSE(first.startsWith(shop));
    EXPECT_TRUE(testsupport::entriesOf(shop).isEmpty());
}

// What an older version kept of the account's in the shared folder goes: a folder of this account's.
// Another account's, and a link (with what it leads to), stay.
TEST(AccountFolderTest, TheOldProfilesInTheSharedFolderGoOnlyWhenTheyAreTheAccountsOwn)
{
    QTemporaryDir data;
    testsupport::OutsideFiles outside;
    ASSERT_TRUE(data.isValid());
    qputenv("QUORVELLA_HOME", data.path().toUtf8());
    const QString office = data.filePath(QStringLiteral("OfficeProfile"));
    const QString calculation = data.filePath(QStringLiteral("CalculationProfile"));
    ASSERT_TRUE(QDir().mkpath(office + QStringLiteral("/user/certificates")));
    ASSERT_FALSE(testsupport::linkedTo(outside.folder(), calculation, true).isEmpty());

    platform::removeOldProfilesFromDataFolder();
    qunsetenv("QUORVELLA_HOME");

    EXPECT_FALSE(QFileInfo::exists(office));
    EXPECT_TRUE(QFileInfo(calculation).isSymLink());
    EXPECT_TRUE(outside.unchanged());
}

} // namespace
