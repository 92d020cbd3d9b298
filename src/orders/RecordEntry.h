#pragma once

// What the shipping-item list and the customer archive share of their record handling: the
// entry boxes, single-line or multi-line, read and filled as plain text, and the two prompts
// before a ticked delete.

#include <QString>

class QWidget;

namespace ui {
class RecordListModel;
}

namespace orders {

// The text of an entry box: a QLineEdit, or a QPlainTextEdit for the multi-line ones.
QString entryText(const QWidget* box);
void setEntryText(QWidget* box, const QString& text);

// Before "打勾删除": an empty list is answered with "列表记录为空"; otherwise the operator is asked
// to confirm. True when the ticked rows are to be deleted.
bool confirmTickedDelete(const ui::RecordListModel& list, QWidget* parent);

} // namespace orders
