// Every test program's start: offscreen, a fixed screen, Chinese, no printer installed.
#include "platform/FileTree.h"
#include "platform/ui/ApplicationSetup.h"
#include "support/AppFixture.h"
#include "support/Passwords.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// The test program's own cache folder, and the process that made it.
char g_cache[4096];
pid_t g_cacheOwner = 0;

// Every test starts with no printer installed, also one that builds no AppFixture.
class NoPrinterForEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::installNoPrinter(); }
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::installNoPrinter(); }
};
} // namespace

// Every test program runs on Qt's offscreen platform with a 1280x1024 screen at 96 dpi, so
// window geometry is the same on every machine, and in Chinese whatever the machine's locale.
int main(int argc, char** argv)
{
    QString config;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        // One file per process: test programs run in parallel and must never read a half-written one.
        config = QDir::tempPath()
            + QStringLiteral("/quorvella-offscreen-screen-%1.json").arg(QCoreApplication::applicationPid());
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,)"
                       R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
            file.close();
        }
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    }
    qputenv("QT_QPA_FONTDIR", "/usr/share/fonts");
    // The account's own folders (LibreOffice's kept profiles, working copies, run folders) in a
    // cache of this test program's own, gone with it: never the developer's, and apart from the
    // test programs running beside it. A test program a test started takes its parent's.
    const QString cachePrefix = QDir::tempPath() + QStringLiteral("/quorvella-test-cache-");
    if (!qEnvironmentVariable("XDG_CACHE_HOME").startsWith(cachePrefix)) {
        QTemporaryDir cache(cachePrefix + QStringLiteral("XXXXXX"));
        cache.setAutoRemove(false);
        if (cache.isValid()) {
            qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
            // Removed at the end, also when a test ends the program from within (exit()); never
            // from a child it forked.
            qstrncpy(g_cache, QFile::encodeName(cache.path()).constData(), sizeof g_cache);
            g_cacheOwner = ::getpid();
            std::atexit([] {
                if (::getpid() == g_cacheOwner)
                    platform::removeTree(QFile::decodeName(g_cache));
            });
        }
    }
    qunsetenv("XDG_RUNTIME_DIR");
    // CUPS is pointed at a local port nothing listens on: a print that escapes the printer
    // stand-ins finds no printer and fails, and never reaches a real one.
    qputenv("CUPS_SERVER", "127.0.0.1:1");
    accounts::setWorkFactor(testsupport::TestWorkFactor);
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("quorvella"));
        QApplication::setApplicationDisplayName(QStringLiteral("Quorvella"));
        ui::prepareApplication(app);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new NoPrinterForEachTest);
        result = RUN_ALL_TESTS();
    }
    if (!config.isEmpty())
        QFile::remove(config);
    return result;
}
