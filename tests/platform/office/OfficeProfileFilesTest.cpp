// The LibreOffice profile helper's two files (the settings and the font setting): written beside
// their name under a name no one can take first, and moved over it; what stands at the old fixed
// name beside them, or at the name itself, is never written through, waited on or followed.
#include "platform/DataFolder.h"
#include "support/CaseName.h"
#include "support/PlantedNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

using testsupport::Planted;

enum class Helper { Settings, FontSetting };

struct ProfileCase {
    const char* why;
    Helper helper;
    const char* plantedAt; // after the file's own name: ".new" or ""
    Planted planted;
};

// Runs the helper on `profile` in a Python of its own; false when it had to be killed.
bool runHelper(Helper helper, const QString& profile, QString& errors)
{
    const QString call = helper == Helper::Settings
        ? QStringLiteral("OfficeStart.prepare_profile('/nowhere/program/soffice.bin', sys.argv[2])")
        : QStringLiteral("OfficeStart.write_font_setting(sys.argv[2] + '/user/fonts.conf')");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-I"), QStringLiteral("-B"), QStringLiteral("-c"),
            QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); import OfficeStart; ") + call,
            platform::resourcePath(QStringLiteral("office")), profile });
    // Far beyond what the helper needs: one that waits on a pipe is ended here instead.
    if (!python.waitForFinished(60000)) {
        python.kill();
        python.waitForFinished();
        return false;
    }
    errors = QString::fromUtf8(python.readAllStandardError());
    return true;
}

class OfficeProfileFilesTest : public ::testing::TestWithParam<ProfileCase> { };

TEST_P(OfficeProfileFilesTest, TheFileIsWrittenAndNothingPlantedIsFollowed)
{
    const ProfileCase& row = GetParam();
    QTemporaryDir profile;
    testsupport::OutsideFiles outside;
    ASSERT_TRUE(profile.isValid());
    ASSERT_TRUE(QDir(profile.path()).mkdir(QStringLiteral("user")));
    const QString file
        = profile.filePath(row.helper == Helper::Settings ? QStringLiteral("user/registrymodifications.xcu")
                                                          : QStringLiteral("user/fonts.conf"));
    const QString planted = file + QLatin1String(row.plantedAt);
    ASSERT_TRUE(outside.plant(row.planted, planted, outside.privateFile()));
    const bool besideOldName = planted != file;

    QString errors;
    EXPECT_TRUE(runHelper(row.helper, profile.path(), errors)) << "still waiting at " << planted.toStdString();

    EXPECT_TRUE(outside.unchanged()) << outside.state().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(testsupport::kindAt(file), mode_t(S_IFREG)) << errors.toStdString();
    EXPECT_EQ(QFileInfo(file).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (besideOldName) {
        const mode_t kinds[] = { S_IFLNK, S_IFLNK, S_IFLNK, S_IFLNK, S_IFIFO, S_IFDIR };
        EXPECT_EQ(testsupport::kindAt(planted), kinds[int(row.planted)]);
    }
    // Nothing of the helper's own is left beside the file.
    QStringList left = testsupport::entriesOf(profile.filePath(QStringLiteral("user")));
    left.removeAll(QFileInfo(file).fileName());
    if (besideOldName)
        left.removeAll(QFileInfo(planted).fileName());
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

const ProfileCase ProfileCases[] = {
    { "settings beside a link to another file", Helper::Settings, ".new", Planted::LinkToFile },
    { "settings beside a link to a missing file", Helper::Settings, ".new", Planted::LinkToMissing },
    { "settings beside a link to a folder", Helper::Settings, ".new", Planted::LinkToFolder },
    { "settings beside a pipe", Helper::Settings, ".new", Planted::Pipe },
    { "settings beside a folder", Helper::Settings, ".new", Planted::Folder },
    { "settings over a link to another file", Helper::Settings, "", Planted::LinkToFile },
    { "settings over a pipe", Helper::Settings, "", Planted::Pipe },
    { "font setting beside a link to another file", Helper::FontSetting, ".new", Planted::LinkToFile },
    { "font setting beside a link to a missing file", Helper::FontSetting, ".new", Planted::LinkToMissing },
    { "font setting beside a link to a folder", Helper::FontSetting, ".new", Planted::LinkToFolder },
    { "font setting beside a pipe", Helper::FontSetting, ".new", Planted::Pipe },
    { "font setting beside a folder", Helper::FontSetting, ".new", Planted::Folder },
    { "font setting over a link to another file", Helper::FontSetting, "", Planted::LinkToFile },
    { "font setting over a pipe", Helper::FontSetting, "", Planted::Pipe },
};

INSTANTIATE_TEST_SUITE_P(Helpers, OfficeProfileFilesTest, ::testing::ValuesIn(ProfileCases),
    [](const ::testing::TestParamInfo<ProfileCase>& row) { return testsupport::caseName(row.param.why); });

} // namespace
