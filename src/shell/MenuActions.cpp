#include "shell/MenuActions.h"

#include "orders/Frm_ChaXdata.h"
#include "orders/Frm_khdagl.h"
#include "orders/Frm_khgl.h"
#include "orders/Frm_材料.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Frm_NetOrvannet.h"
#include "shell/Frm_database.h"
#include "shell/Frm_RiLi.h"
#include "shell/Frm_YongHGL.h"

namespace shell {

void openOrdersWindow(QWidget* parent) { ui::openWindow<orders::Frm_khgl>(parent); }

void openOrderQuery(QWidget* parent) { ui::openWindow<orders::Frm_ChaXdata>(parent); }

void openWarehouseWindow(QWidget*) { }

void openExpressMenu(QWidget*) { }

void openShippingItems(QWidget* parent) { ui::openWindow<orders::Frm_材料>(parent); }

void openCustomerArchive(QWidget* parent) { ui::openWindow<orders::Frm_khdagl>(parent); }

void openUserAccounts(QWidget* parent) { ui::openWindow<Frm_YongHGL>(parent); }

void openDatabaseBackup(QWidget* parent) { ui::openWindow<Frm_database>(parent); }

void openCalendar(QWidget* parent) { ui::openWindow<Frm_RiLi>(parent); }

void openAnnouncements(QWidget* parent) { ui::openWindow<Frm_NetOrvannet>(parent); }

} // namespace shell
