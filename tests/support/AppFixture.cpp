// The fixture every database test stands on: a fresh data folder, database, globals and scripts.
#include "support/AppFixture.h"
#include "support/LayoutCheck.h"

#include "platform/db/AppDatabase.h"
#include "report/PrinterSource.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"

#include <QDir>
#include <QWidget>

namespace testsupport {

namespace {
    // The fixture of the test running now; none between tests and in a test without one.
    shell::RunningProgram* g_fixtureProgram = nullptr;
} // namespace

void resetGlobals()
{
    // A fresh session in place of the one before: no connection, no user, default settings.
    program() = shell::RunningProgram {};
}

shell::RunningProgram& program()
{
    if (g_fixtureProgram)
        return *g_fixtureProgram;
    static shell::RunningProgram outsideAnyFixture;
    return outsideAnyFixture;
}

platform::Session& session() { return program().session; }

platform::Session& AppFixture::session() { return testsupport::session(); }

void installNoPrinter()
{
    report::setPrinterSource(std::make_shared<report::PdfPrinterSource>(QDir::tempPath(), QStringList {}));
}

void AppFixture::SetUp()
{
    installNoPrinter();
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    qputenv("QUORVELLA_HOME", m_home->path().toUtf8());
    g_fixtureProgram = &m_program;
    shell::registerAllSchemas();
    shell::openAppConnection(session());
}

void AppFixture::TearDown()
{
    // A read the test cancelled may still be running on its worker, in the data folder.
    ui::Progress::waitForWorkers();
    installNoPrinter();
    // Closed before its folder goes.
    m_program = shell::RunningProgram {};
    g_fixtureProgram = nullptr;
    qunsetenv("QUORVELLA_HOME");
    m_home.reset();
}

void saveScreen(QWidget* window, const QString& name)
{
    const QString folder = QStringLiteral(QV_BINARY_DIR "/screens");
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    expectLayoutClear(window, name);
}

} // namespace testsupport
