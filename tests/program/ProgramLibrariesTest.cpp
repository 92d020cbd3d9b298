// The libraries the program loads before its first line runs: libcups is not among them (with it
// came a dozen more, TLS, Kerberos and Avahi among them); it is loaded when a queue's papers are
// first asked for.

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
