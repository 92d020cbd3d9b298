/*
 * Carries a record between its list, its entry boxes and its buttons. A click passes the selected
 * row to the window's own showRow and then switches the buttons; showRowOfKey finds a record again
 * by key once the list has been reloaded, since its row may have moved.
 */
#include "orders/RecordEntry.h"

#include "platform/ui/HandlerFailure.h"
#include "platform/ui/RecordList.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orders {

// The box must be one of the two kinds: whatever is not a QLineEdit is cast to QPlainTextEdit
// unchecked.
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
        // A negative row means nothing is selected; the boxes then keep what they show.
        if (row >= 0)
            showRow(row);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("ListView1_Click："), error, window);
        // Leaves before the buttons change, so 修改 is not enabled for a record that failed to show.
        return;
    }
    buttons.showRecordClicked();
}

std::vector<int> tickedRows(const ui::RecordListModel& list)
{
    std::vector<int> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.isChecked(row))
            rows.push_back(row);
    }
    return rows;
}

bool showRowOfKey(ui::RecordListView& list, const QString& key, const std::function<void(int row)>& showRow)
{
    const ui::RecordListModel* model = list.records();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->key(row) == key) {
            // The index names one cell; the Rows flag widens it to the whole row, and
            // ClearAndSelect drops the earlier selection.
            list.selectionModel()->select(
                model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            showRow(row);
            return true;
        }
    }
    list.selectionModel()->clearSelection();
    return false;
}

} // namespace orders
