#include "shell/MenuActions.h"

#include "orders/Frm_ChaXdata.h"
#include "orders/Frm_khdagl.h"
#include "orders/Frm_khgl.h"
#include "orders/Frm_材料.h"
#include "platform/db/Session.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Frm_NetOrvannet.h"
#include "shell/Frm_RiLi.h"
#include "shell/Frm_YongHGL.h"
#include "shell/Frm_database.h"
#include "shell/ProgramExit.h"
#include "warehouse/pages/frmMain.h"
#include "waybill/Frm_kddyMain.h"

namespace shell {

void openOrdersWindow(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<orders::Frm_khgl>(session, parent);
}

void openOrderQuery(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<orders::Frm_ChaXdata>(session, parent);
}

void openWarehouseWindow(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<frmMain>(session, parent, [](frmMain* window) {
        window->EndProgram = endProgram;
        window->Form_Load();
    });
}

void openExpressMenu(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<waybill::Frm_kddyMain>(session, parent);
}

void openShippingItems(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<orders::Frm_材料>(session, parent);
}

void openCustomerArchive(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<orders::Frm_khdagl>(session, parent);
}

void openUserAccounts(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<Frm_YongHGL>(session, parent);
}

void openDatabaseBackup(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<Frm_database>(session, parent, {}, ui::Placement::OverOwner);
}

void openCalendar(QWidget* parent, platform::Session&)
{
    ui::openWindow<Frm_RiLi>(parent, {}, ui::Placement::OverOwner);
}

void openAnnouncements(QWidget* parent, platform::Session& session)
{
    ui::openSessionWindow<Frm_NetOrvannet>(session, parent);
}

} // namespace shell
