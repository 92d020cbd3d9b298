#include "shell/Application.h"

#include "platform/ui/ApplicationSetup.h"
#include "platform/ui/ScreenPlacement.h"
#include "shell/Frm_login.h"
#include "shell/SystemSchema.h"

#include <QApplication>

namespace shell {

bool showLoginWindow()
{
    registerAllSchemas();
    auto* login = new Frm_login(platform::session());
    login->setAttribute(Qt::WA_DeleteOnClose);
    if (!login->runLoadStep()) {
        delete login;
        return false;
    }
    ui::placeOnScreen(login);
    login->show();
    return true;
}

int runApplication(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvella"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvella"));
    ui::prepareApplication(app);
    // The program ends through its own exits (the login's exit, the main menu's close cross and
    // exit entry), not because some window happened to be the last one closed.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!showLoginWindow())
        return 1;
    return app.exec();
}

} // namespace shell
