#include "shell/MenuActions.h"

#include "orders/Frm_ChaXdata.h"
#include "orders/Frm_khdagl.h"
#include "orders/Frm_khgl.h"
#include "orders/Frm_材料.h"
#include "platform/db/ModuleMain.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Frm_NetOrvannet.h"
#include "shell/Frm_RiLi.h"
#include "shell/Frm_YongHGL.h"
#include "shell/Frm_database.h"
#include "shell/ProgramExit.h"
#include "warehouse/pages/frmMain.h"
#include "waybill/Frm_kddyMain.h"

namespace shell {

void openOrdersWindow(QWidget* parent) { ui::openWindow<orders::Frm_khgl>(parent); }

void openOrderQuery(QWidget* parent) { ui::openWindow<orders::Frm_ChaXdata>(parent); }

void openWarehouseWindow(QWidget* parent)
{
    // The other warehouse windows reach the window through WarehouseMainForm while it loads.
    ui::openWindow<frmMain>(parent, [](frmMain* window) {
        WarehouseMainForm = window;
        window->EndProgram = endProgram;
        window->Form_Load();
    });
}

void openExpressMenu(QWidget* parent) { ui::openWindow<waybill::Frm_kddyMain>(parent); }

void openShippingItems(QWidget* parent) { ui::openWindow<orders::Frm_材料>(parent); }

void openCustomerArchive(QWidget* parent) { ui::openWindow<orders::Frm_khdagl>(parent); }

void openUserAccounts(QWidget* parent) { ui::openWindow<Frm_YongHGL>(parent); }

void openDatabaseBackup(QWidget* parent) { ui::openWindow<Frm_database>(parent, {}, ui::Placement::OverOwner); }

void openCalendar(QWidget* parent) { ui::openWindow<Frm_RiLi>(parent, {}, ui::Placement::OverOwner); }

void openAnnouncements(QWidget* parent) { ui::openWindow<Frm_NetOrvannet>(parent); }

} // namespace shell
