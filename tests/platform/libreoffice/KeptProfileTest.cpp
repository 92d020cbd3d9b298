// The kept profile copied into a calculation's work folder: the folder a sandboxed LibreOffice wrote
// in before may hold links it planted, at a file's name or at a folder's. The copy refuses them and
// writes nothing through them, however the link was planted.
#include "platform/libreoffice/KeptProfile.h"
#include "platform/office/OfficeTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

const QByteArray Canary = "the account's own file, never written by the kept profile";

struct PlantedLink {
    const char* name;
    const char* folder; // made in the profile before the link
    const char* at; // the link's name in the profile
    const char* to; // what it leads to, in the test's folder
};

void PrintTo(const PlantedLink& link, std::ostream* out) { *out << link.name; }

class PlantedInProfileTest : public ::testing::TestWithParam<PlantedLink> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString made = path(QStringLiteral("made"));
        ASSERT_TRUE(QDir().mkpath(made + QStringLiteral("/user/extensions/shared")));
        officetest::writeBytes(made + QStringLiteral("/user/extensions/shared/registry.xml"), "<registry/>");
        officetest::writeBytes(made + QStringLiteral("/user/extensions/buildid"), "7.4");
        ASSERT_TRUE(office::sandbox::keepProfile(made, kept()));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
        officetest::writeBytes(path(QStringLiteral("elsewhere/registry.xml")), Canary);
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString kept() const { return path(QStringLiteral("kept")); }

    QTemporaryDir m_dir;
};

const PlantedLink PlantedLinks[] = {
    { "AtAFilesName", "user/extensions/shared", "user/extensions/shared/registry.xml", "elsewhere/registry.xml" },
    { "AtAFoldersName", "", "user", "elsewhere" },
    { "AtAFolderDeeperDown", "user/extensions", "user/extensions/shared", "elsewhere" },
};

TEST_P(PlantedInProfileTest, IsRefusedAndNothingWrittenThroughIt)
{
    const PlantedLink& link = GetParam();
    const QString profile = path(QStringLiteral("profile"));
    ASSERT_TRUE(QDir().mkpath(profile + QLatin1Char('/') + QLatin1String(link.folder)));
    ASSERT_TRUE(QFile::link(path(QLatin1String(link.to)), profile + QLatin1Char('/') + QLatin1String(link.at)));

    EXPECT_FALSE(office::sandbox::copyKeptProfile(kept(), profile));

    // The folder the link led to holds what it held, and the profile is left empty.
    EXPECT_EQ(officetest::readBytes(path(QStringLiteral("elsewhere/registry.xml"))), Canary);
    EXPECT_EQ(QDir(path(QStringLiteral("elsewhere"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("registry.xml") });
    EXPECT_TRUE(QFileInfo(profile).isDir());
    EXPECT_TRUE(QDir(profile).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

INSTANTIATE_TEST_SUITE_P(KeptProfile, PlantedInProfileTest, ::testing::ValuesIn(PlantedLinks),
    [](const ::testing::TestParamInfo<PlantedLink>& row) { return std::string(row.param.name); });

// Without anything planted, the copy is the kept profile's files whole.
TEST(KeptProfileTest, IsCopiedWholeIntoAnEmptyProfile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(made + QStringLiteral("/user/extensions/shared")));
    officetest::writeBytes(made + QStringLiteral("/user/extensions/shared/registry.xml"), "<registry/>");
    ASSERT_TRUE(office::sandbox::keepProfile(made, dir.filePath(QStringLiteral("kept"))));
    const QString profile = dir.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(QDir().mkpath(profile));

    ASSERT_TRUE(office::sandbox::copyKeptProfile(dir.filePath(QStringLiteral("kept")), profile));

    EXPECT_EQ(officetest::readBytes(profile + QStringLiteral("/user/extensions/shared/registry.xml")), "<registry/>");
}

// What stands at the kept profile's name when it is kept again (a damaged one, or a link planted
// to another folder) is moved aside and goes: a link as the link, what it leads to untouched.
TEST(KeptProfileTest, ALinkAtTheKeptNameGoesAsItselfAndTheNewOneTakesItsPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(made + QStringLiteral("/user/extensions/shared")));
    officetest::writeBytes(made + QStringLiteral("/user/extensions/shared/registry.xml"), "<registry/>");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    officetest::writeBytes(elsewhere + QStringLiteral("/registry.xml"), Canary);
    const QString kept = dir.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QFile::link(elsewhere, kept));

    ASSERT_TRUE(office::sandbox::keepProfile(made, kept));

    EXPECT_FALSE(QFileInfo(kept).isSymLink());
    EXPECT_EQ(officetest::readBytes(kept + QStringLiteral("/user/extensions/shared/registry.xml")), "<registry/>");
    EXPECT_EQ(officetest::readBytes(elsewhere + QStringLiteral("/registry.xml")), Canary);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("registry.xml") });
    // Nothing of the making is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList { QStringLiteral("elsewhere"), QStringLiteral("kept"), QStringLiteral("made") }));
}

} // namespace
