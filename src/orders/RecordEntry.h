#pragma once

// What the record windows (orders, shipping items, customer archive) share of their record
// handling: the entry boxes, single-line or multi-line, read and filled as plain text; the
// 保存/修改/打勾删除 button states; the list click. The prompts before a ticked delete are
// ui::confirmTickedDelete, shared with the other record lists.

#include <QString>
#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace ui {
class RecordListModel;
class RecordListView;
}

namespace orders {

// The text of an entry box: a QLineEdit, or a QPlainTextEdit for the multi-line ones.
QString entryText(const QWidget* box);
void setEntryText(QWidget* box, const QString& text);

// 保存, 修改 and 打勾删除 of a record window.
struct RecordButtons {
    QPushButton* save;
    QPushButton* change;
    QPushButton* tickedDelete;

    // After any click on the list: 保存 off, 修改 and 打勾删除 on.
    void showRecordClicked() const;
    // After loading, 新记录 and a successful 保存: 保存 on, 修改 and 打勾删除 off.
    void showNewRecord() const;
};

// The list click of a record window: the selected row, if any, goes to `showRow`; then, also for
// a click that selected nothing, the buttons change as after a click. A failure is reported under
// the label "ListView1_Click：" and leaves the buttons as they were.
void recordListClicked(const ui::RecordListView& list, const RecordButtons& buttons,
    const std::function<void(int row)>& showRow, QWidget* window);

// The rows ticked in the list, top to bottom.
std::vector<int> tickedRows(const ui::RecordListModel& list);

// After a change refused because another program changed or deleted the record, with the list
// loaded again: the row of `key` is selected and goes to `showRow`, and true is returned; when no
// row has the key any more, nothing is selected and false is returned.
bool showRowOfKey(ui::RecordListView& list, const QString& key, const std::function<void(int row)>& showRow);

} // namespace orders
