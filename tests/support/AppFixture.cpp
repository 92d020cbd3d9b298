// The fixture every database test stands on: a fresh data folder, database, globals and scripts.
#include "support/AppFixture.h"
#include "support/LayoutCheck.h"

#include "platform/db/AppDatabase.h"
#include "platform/db/ModuleMain.h"
#include "report/PrinterSource.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"

#include <QDir>
#include <QWidget>

namespace testsupport {

void resetGlobals()
{
    AppConnection.reset();
    AppConnectionString.clear();
    platform::session().connectionOpened = false;
    CurrentUserName.clear();
    CurrentUserRights.clear();
    platform::session().logOperatorName.clear();
    DocBackColor = 0;
    platform::session().versionCheckOnStart = false;
    platform::session().reminderTime.clear();
    SenderInputColor = 0;
    ReceiverInputColor = 0;
    WarehouseMainForm = nullptr;
    for (QStringList* districts : { &platform::session().beijingDistricts, &platform::session().chongqingDistricts,
             &platform::session().shenzhenDistricts, &platform::session().tianjinDistricts,
             &platform::session().shanghaiDistricts })
        districts->clear();
}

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
    resetGlobals();
    shell::registerAllSchemas();
    shell::openAppConnection();
}

void AppFixture::TearDown()
{
    // A read the test cancelled may still be running on its worker, in the data folder.
    ui::Progress::waitForWorkers();
    installNoPrinter();
    resetGlobals();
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
