// The run's private folder in the temporary folder, and what runs that were killed left there.
#include "platform/RunFolder.h"

#include "support/EndedProcess.h"
#include "support/FileLinks.h"
#include "support/PlantedNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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

} // namespace
