#pragma once

class QWidget;

// What the main menu's entries open. Each opens its window modeless, one instance, brought to
// the front when it is open already.
namespace shell {

void openOrdersWindow(QWidget* parent);
void openOrderQuery(QWidget* parent);
void openWarehouseWindow(QWidget* parent);
void openExpressMenu(QWidget* parent);
void openShippingItems(QWidget* parent);
void openCustomerArchive(QWidget* parent);
void openUserAccounts(QWidget* parent);
void openDatabaseBackup(QWidget* parent);
void openCalendar(QWidget* parent);
void openAnnouncements(QWidget* parent);

} // namespace shell
