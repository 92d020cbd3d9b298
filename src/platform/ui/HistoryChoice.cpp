/*
 * Works the history choice out afresh from the two widgets at each call and stores nothing itself.
 */
#include "platform/ui/HistoryChoice.h"

#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QListWidget>

namespace ui {

QString chosenBackupFile(const QListWidget& fileBackup)
{
    const QListWidgetItem* chosen = fileBackup.currentItem();
    // The current item can be unselected, so being current alone does not count as chosen.
    return chosen && chosen->isSelected() ? chosen->text() : QString();
}

QString historyCheckClicked(QCheckBox& check, const QListWidget& fileBackup, QWidget* window)
{
    if (!check.isChecked())
        return {};
    const QString chosen = chosenBackupFile(fileBackup);
    if (chosen.isEmpty()) {
        message(QStringLiteral("请您先选择查询的历史数据库名称!"), QStringLiteral("操作结果提示"), Icon::None,
            Buttons::Ok, window);
        // Emits toggled() but not clicked(), so a handler of the click is not entered again.
        check.setChecked(false);
    }
    return chosen;
}

} // namespace ui
