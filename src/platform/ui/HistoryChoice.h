#pragma once

// The history choice of the query windows: the check box "历史数据查询" over the list of backup
// files. While the box is ticked with a file chosen, the window's queries read that backup; each
// query takes the list's current choice again.

#include <QString>

class QCheckBox;
class QListWidget;
class QWidget;

namespace ui {

// The backup file selected in the list, "" when none is.
QString chosenBackupFile(const QListWidget& fileBackup);

// The check box's click; returns the history file now in force. Ticked with a file chosen: that
// file. Ticked without one: the message "请您先选择查询的历史数据库名称!", the box unticked again and
// "". Cleared: "" (the live database).
QString historyCheckClicked(QCheckBox& check, const QListWidget& fileBackup, QWidget* window);

} // namespace ui
