#pragma once

class QWidget;

namespace platform {
struct Session;
}

// What the main menu's entries open. Each opens its window modeless, one instance, brought to
// the front when it is open already.
namespace shell {

void openOrdersWindow(QWidget* parent, platform::Session& session);
void openOrderQuery(QWidget* parent, platform::Session& session);
void openWarehouseWindow(QWidget* parent, platform::Session& session);
void openExpressMenu(QWidget* parent, platform::Session& session);
void openShippingItems(QWidget* parent, platform::Session& session);
void openCustomerArchive(QWidget* parent, platform::Session& session);
void openUserAccounts(QWidget* parent, platform::Session& session);
void openDatabaseBackup(QWidget* parent, platform::Session& session);
void openCalendar(QWidget* parent, platform::Session& session);
void openAnnouncements(QWidget* parent, platform::Session& session);

} // namespace shell
