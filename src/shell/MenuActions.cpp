#include "shell/MenuActions.h"

#include "orders/Frm_ChaXdata.h"
#include "orders/Frm_khdagl.h"
#include "orders/Frm_khgl.h"
#include "orders/Frm_材料.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Frm_NetOrvannet.h"
#include "shell/Frm_RiLi.h"
#include "shell/Frm_YongHGL.h"
#include "shell/Frm_database.h"
#include "shell/ProgramExit.h"
#include "shell/RunningProgram.h"
#include "warehouse/pages/frmMain.h"
#include "waybill/Frm_kddyMain.h"

#include <utility>

namespace shell {

void openOrdersWindow(QWidget* parent, RunningProgram& program)
{
    ui::openSessionWindow<orders::Frm_khgl>(std::as_const(program.session), parent);
}

void openOrderQuery(QWidget* parent, RunningProgram& program)
{
    ui::openSessionWindow<orders::Frm_ChaXdata>(std::as_const(program.session), parent);
}

void openWarehouseWindow(QWidget* parent, RunningProgram& program)
{
    // The warehouse window closes the shared connection when the program ends from it, and its
    // settings window changes the documents' colour and, after an initialisation, the user.
    ui::openWindowMadeBy<frmMain>(
        [&program, parent] {
            return new frmMain(program.session, program.documentColour, program.documentFields, parent);
        },
        [](frmMain* window) {
            window->EndProgram = endProgram;
            window->Form_Load();
        });
}

void openExpressMenu(QWidget* parent, RunningProgram& program)
{
    ui::openSessionWindow<waybill::Frm_kddyMain>(std::as_const(program.session), parent);
}

void openShippingItems(QWidget* parent, RunningProgram& program)
{
    ui::openSessionWindow<orders::Frm_材料>(std::as_const(program.session), parent);
}

void openCustomerArchive(QWidget* parent, RunningProgram& program)
{
    ui::openSessionWindow<orders::Frm_khdagl>(std::as_const(program.session), parent);
}

void openUserAccounts(QWidget* parent, RunningProgram& program)
{
    ui::openSessionWindow<Frm_YongHGL>(std::as_const(program.session), parent);
}

void openDatabaseBackup(QWidget* parent, RunningProgram& program)
{
    // The database window closes the shared connection around a compaction or restore and opens it again.
    ui::openSessionWindow<Frm_database>(program.session, parent, {}, ui::Placement::OverOwner);
}

void openCalendar(QWidget* parent, RunningProgram&) { ui::openWindow<Frm_RiLi>(parent, {}, ui::Placement::OverOwner); }

void openAnnouncements(QWidget* parent, RunningProgram& program)
{
    ui::openSessionWindow<Frm_NetOrvannet>(std::as_const(program.session), parent);
}

} // namespace shell
