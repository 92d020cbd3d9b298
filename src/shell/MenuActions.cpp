#include "shell/MenuActions.h"

#include "platform/ui/WindowRegistry.h"

namespace shell {

void openOrdersWindow(QWidget*) { }

void openOrderQuery(QWidget*) { }

void openWarehouseWindow(QWidget*) { }

void openExpressMenu(QWidget*) { }

void openShippingItems(QWidget*) { }

void openCustomerArchive(QWidget*) { }

void openUserAccounts(QWidget*) { }

void openDatabaseBackup(QWidget*) { }

void openCalendar(QWidget*) { }

void openAnnouncements(QWidget*) { }

} // namespace shell
