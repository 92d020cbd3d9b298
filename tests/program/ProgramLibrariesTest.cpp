// The libraries the program loads before its first line runs: libcups is not among them (with it
// came a dozen more, TLS, Kerberos and Avahi among them); it is loaded when a queue's papers are
// first asked for. Nor is Qt's network library, with Kerberos and the proxy resolver behind it: the
// site client's network side is a library of its own, loaded at the first download. Nor is
// libsodium: it is loaded when a password is first hashed or checked.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The names of the libraries the dynamic loader loads with `program`, as ldd lists them.
QStringList loadedWith(const QString& program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), { program });
    if (!ldd.waitForFinished(30000) || ldd.exitStatus() != QProcess::NormalExit || ldd.exitCode() != 0)
        return {};
    QStringList names;
    const QString listing = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    for (const QString& line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.trimmed().section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    return names;
}

} // namespace

TEST(ProgramLibrariesTest, TheProgramStartsWithoutLibcups)
{
    const QStringList libraries = loadedWith(QStringLiteral(QV_PROGRAM_FILE));
    // The listing was read: the program cannot start without Qt.
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Core.so.6")))
        << libraries.join(QLatin1Char(' ')).toStdString();
    for (const QString& library : libraries)
        EXPECT_FALSE(library.startsWith(QStringLiteral("libcups."))) << library.toStdString();
}

class LibrariesLoadedLater : public testing::TestWithParam<const char*> { };

TEST_P(LibrariesLoadedLater, AreNotLoadedWithTheProgram)
{
    const QStringList libraries = loadedWith(QStringLiteral(QV_PROGRAM_FILE));
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Core.so.6")))
        << libraries.join(QLatin1Char(' ')).toStdString();
    const QString name = QString::fromLatin1(GetParam());
    for (const QString& library : libraries)
        EXPECT_FALSE(library.startsWith(name)) << library.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ProgramLibrariesTest, LibrariesLoadedLater,
    testing::Values("libQt6Network.", "libgssapi_krb5.", "libkrb5.", "libproxy.", "libsodium."));

// The network side is there to be loaded, and it is what brings Qt's network library.
TEST(ProgramLibrariesTest, TheSiteModuleBringsQtsNetworkLibrary)
{
    const QStringList libraries = loadedWith(QStringLiteral(QV_SITE_MODULE_FILE));
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Network.so.6")))
        << libraries.join(QLatin1Char(' ')).toStdString();
}
