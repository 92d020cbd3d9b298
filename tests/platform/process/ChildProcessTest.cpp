// The programs the program starts: LibreOffice found on PATH.
#include "platform/process/ChildProcess.h"
#include "support/OfficeStandIn.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// LibreOffice is the soffice on PATH; the office program itself is the one beside that launcher
// (the launcher would stay between its caller and LibreOffice), the launcher where there is none.
TEST(OfficeProgramTest, TheOfficeProgramIsTheLauncherOnThePathAndTheProgramBesideIt)
{
    testsupport::OfficeStandIn office;
    office.install("exit 0\n");
    EXPECT_EQ(process::officeProgram(), office.program());
    EXPECT_EQ(process::officeBinary(), office.program());

    QFile binary(office.folder() + QStringLiteral("/soffice.bin"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.close();
    binary.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(process::officeBinary(), binary.fileName());

    // Through a link to the launcher, as Debian installs it.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    ASSERT_TRUE(QFile::link(office.program(), bin.filePath(QStringLiteral("soffice"))));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    EXPECT_EQ(process::officeProgram(), bin.filePath(QStringLiteral("soffice")));
    EXPECT_EQ(process::officeBinary(), binary.fileName());

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    qputenv("PATH", empty.path().toUtf8());
    EXPECT_TRUE(process::officeProgram().isEmpty());
    EXPECT_TRUE(process::officeBinary().isEmpty());
    qputenv("PATH", path);
}

} // namespace
