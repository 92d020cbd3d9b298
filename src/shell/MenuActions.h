#pragma once

class QWidget;

// What the main menu's entries open. Each opens its window modeless, one instance, brought to
// the front when it is open already, and hands it what it needs of the running program: the
// session to read, or, where the window writes it, the session itself.
namespace shell {

struct RunningProgram;

void openOrdersWindow(QWidget* parent, RunningProgram& program);
void openOrderQuery(QWidget* parent, RunningProgram& program);
void openWarehouseWindow(QWidget* parent, RunningProgram& program);
void openExpressMenu(QWidget* parent, RunningProgram& program);
void openShippingItems(QWidget* parent, RunningProgram& program);
void openCustomerArchive(QWidget* parent, RunningProgram& program);
void openUserAccounts(QWidget* parent, RunningProgram& program);
void openDatabaseBackup(QWidget* parent, RunningProgram& program);
void openCalendar(QWidget* parent, RunningProgram& program);
void openAnnouncements(QWidget* parent, RunningProgram& program);

} // namespace shell
