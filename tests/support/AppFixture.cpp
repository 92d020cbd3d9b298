#include "support/AppFixture.h"

#include "platform/db/AppDatabase.h"
#include "platform/db/ModuleMain.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"

#include <QDir>
#include <QWidget>

namespace testsupport {

void resetGlobals()
{
    AppConnection.reset();
    AppConnectionString.clear();
    ConnOpened = false;
    CurrentUserName.clear();
    CurrentUserRights.clear();
    LogOperatorName.clear();
    DocBackColor = 0;
    VersionCheckOnStart = false;
    ReminderTime.clear();
    SenderInputColor = 0;
    ReceiverInputColor = 0;
    WarehouseMainForm = nullptr;
    for (QStringList* districts :
        { &BeijingDistricts, &ChongqingDistricts, &ShenzhenDistricts, &TianjinDistricts, &ShanghaiDistricts })
        districts->clear();
}

void AppFixture::SetUp()
{
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    qputenv("QUORVELLA_HOME", m_home->path().toUtf8());
    resetGlobals();
    shell::registerAllSchemas();
    shell::openAppConnection();
}

void AppFixture::TearDown()
{
    resetGlobals();
    qunsetenv("QUORVELLA_HOME");
    m_home.reset();
}

void saveScreen(QWidget* window, const QString& name)
{
    const QString folder = QStringLiteral(QV_BINARY_DIR "/screens");
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testsupport
