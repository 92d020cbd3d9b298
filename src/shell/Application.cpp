#include "shell/Application.h"

#include "platform/FreedMemory.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/DerivedKeys.h"
#include "platform/ui/ApplicationSetup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScreenPlacement.h"
#include "shell/Frm_login.h"
#include "shell/QuitAfterFirstPaint.h"
#include "shell/RunningProgram.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"
#include "waybill/ExpressMenu.h"
#include "waybill/carriers/Carriers.h"

#include <QApplication>

namespace shell {

namespace {

    bool showLoginWindow(RunningProgram& program, bool quitAfterPaint)
    {
        registerAllSchemas();
        // Opened while the window is built; the load step takes it at its step of the connection.
        openConnectionAhead(program);
        // A carrier list no window can lay out ends the start here, naming the carrier that does not
        // fit, not in a window later.
        try {
            waybill::checkCarrierPlaces();
        } catch (const waybill::carriers::CarrierListRefused& refused) {
            ui::message(refused.message(), QString(), ui::Icon::Critical, ui::Buttons::Ok);
            return false;
        }
        auto* login = new Frm_login(program);
        login->setAttribute(Qt::WA_DeleteOnClose);
        if (!login->runLoadStep()) {
            delete login;
            return false;
        }
        ui::placeOnScreen(login);
        if (quitAfterPaint)
            login->installEventFilter(new QuitAfterFirstPaint(login));
        login->show();
        return true;
    }

} // namespace

bool showLoginWindow(RunningProgram& program) { return showLoginWindow(program, false); }

std::unique_ptr<QApplication> startApplication(int& argc, char* argv[])
{
    platform::keepFreedMemoryForReuse();
    // The login window's load step takes the shared connection, whose key takes tens of
    // milliseconds to stretch: it is stretched meanwhile, while Qt starts, and the connection is
    // opened while the window is built (showLoginWindow).
    db::deriveKeyAhead(db::databasePath(), db::databaseKey());
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvella"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvella"));
    ui::prepareApplication(*app);
    // The program ends through its own exits (the login's exit, the main menu's close cross and
    // exit entry), not because some window happened to be the last one closed.
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

int runApplication(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> app = startApplication(argc, argv);
    // The run's one session and start-up settings: start-up opens and fills them, and every window
    // is handed what it needs of them.
    RunningProgram program;
    if (!showLoginWindow(program, QApplication::arguments().contains(QuitAfterLoginShownArgument)))
        return 1;
    const int code = QApplication::exec();
    // The session ends here: the stretched keys are wiped, not left in memory until the process goes.
    db::forgetDerivedKeys();
    return code;
}

} // namespace shell
