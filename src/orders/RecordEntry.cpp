#include "orders/RecordEntry.h"

#include "platform/ui/HandlerFailure.h"
#include "platform/ui/RecordList.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orders {

QString entryText(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    return static_cast<const QPlainTextEdit*>(box)->toPlainText();
}

void setEntryText(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(box)->setPlainText(text);
}

void RecordButtons::showRecordClicked() const
{
    change->setEnabled(true);
    tickedDelete->setEnabled(true);
    save->setEnabled(false);
}

void RecordButtons::showNewRecord() const
{
    change->setEnabled(false);
    tickedDelete->setEnabled(false);
    save->setEnabled(true);
}

void recordListClicked(const ui::RecordListView& list, const RecordButtons& buttons,
    const std::function<void(int row)>& showRow, QWidget* window)
{
    try {
        const int row = list.selectedRow();
        if (row >= 0)
            showRow(row);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("ListView1_Click："), error, window);
        return;
    }
    buttons.showRecordClicked();
}

} // namespace orders
