// Pictures of the maintenance windows (Frm_NetOrvannet, Frm_database), with what each must show.
#include "shell/Frm_NetOrvannet.h"
#include "shell/Frm_database.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <memory>

namespace {

// Both tests follow one path: open the window on the fixture's session, let it settle, check that
// opening raised no message, then save its picture.
class MaintenanceScreensTest : public testsupport::AppFixture { };

TEST_F(MaintenanceScreensTest, Frm_NetOrvannet)
{
    auto window = std::make_unique<shell::Frm_NetOrvannet>(session());
    window->show();
    // Handles the pending layout and paint events first, so the picture shows the finished window.
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_NetOrvannet"));
}

TEST_F(MaintenanceScreensTest, Frm_database)
{
    auto window = std::make_unique<shell::Frm_database>(session());
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_database"));
}

} // namespace
