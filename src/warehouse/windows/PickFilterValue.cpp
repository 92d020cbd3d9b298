/*
 * Fills a filter box from a selection dialog, and stores the chosen row's key where the picker has
 * one. A fixed entry per picker gives the query, the title, the column to copy and the dialog
 * form; event filters installed on a box turn its clicks into calls of a given action. The box and
 * the key belong to the caller, and a key tied to a box by dropKeyOnHandEdit must live as long as
 * that box.
 */
#include "warehouse/windows/PickFilterValue.h"

#include "platform/select/Pick.h"

#include <QEvent>
#include <QLineEdit>

namespace warehouse {

namespace {

    struct PickerRow {
        const char* sql;
        const char* title;
        int copied; // 1 = result1, 2 = result2, 3 = result3
        selection::PickForm form;
    };

    PickerRow pickerRow(FilterPicker which)
    {
        using selection::PickForm;
        switch (which) {
        case FilterPicker::BalanceGoods:
            return { "select 编号,货物名称,货物类别,货物规格 from 货物信息", "请选择货物名称", 2, PickForm::Full };
        case FilterPicker::BalanceWarehouse:
            // The name is the third column here because 仓库编号 stands between it and the key, so 3
            // is copied while the key still comes from result1.
            return { "select 编号,仓库编号,仓库名称 from 仓库", "请选择盘点仓库", 3, PickForm::Short };
        case FilterPicker::CountSpecification:
        case FilterPicker::StockSpecification:
            return { "select 编号,货物规格 from 货物信息", "请选择货物规格", 2, PickForm::Full };
        case FilterPicker::CountCategory:
        case FilterPicker::StockCategory:
            // This list has no 编号: the category name is itself the first column, hence 1.
            return { "select 类别名称,备注 from 货物类别", "请选择货物类别", 1, PickForm::Full };
        case FilterPicker::CountGoodsName:
        case FilterPicker::StockGoodsName:
            return { "select 编号,货物名称 from 货物信息", "请选择货物名称", 2, PickForm::Full };
        case FilterPicker::Counter:
            return { "select 编号,联系人 from 经办人", "请选择经办人", 2, PickForm::Short };
        case FilterPicker::DocumentWarehouse:
            return { "select 编号,仓库名称 from 仓库", "请选择查询仓库", 2, PickForm::Short };
        }
        // Reached only by a value outside the enum, since the switch names each picker.
        return { "", "", 2, PickForm::Full };
    }

    class ClickFilter : public QObject {
    public:
        ClickFilter(QObject* parent, QEvent::Type gesture, std::function<void()> action)
            : QObject(parent)
            , m_gesture(gesture)
            , m_action(std::move(action))
        {
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == m_gesture) {
                // Runs before the box has handled the event.
                m_action();
                // A double click is the picker's alone; a single click also reaches the box.
                return m_gesture == QEvent::MouseButtonDblClick;
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        QEvent::Type m_gesture;
        std::function<void()> m_action;
    };

} // namespace

void PickFilterValue(const QString& databasePath, FilterPicker which, QLineEdit* box, QString* key, QWidget* parent)
{
    const PickerRow row = pickerRow(which);
    const selection::PickAnswer answer = selection::pick(databasePath,
        { .sql = QString::fromUtf8(row.sql), .title = QString::fromUtf8(row.title), .form = row.form },
        parent ? parent : box->window());
    const QString& copied = row.copied == 1 ? answer.result1 : row.copied == 2 ? answer.result2 : answer.result3;
    const bool warehouse = which == FilterPicker::DocumentWarehouse || which == FilterPicker::BalanceWarehouse;
    // Must stand before the return on an empty text: a row with key 7 and an empty name still
    // stores 7, and the box keeps its text.
    if (warehouse && key && !answer.result1.isEmpty())
        *key = answer.result1;
    if (copied.isEmpty())
        return;
    // setText does not raise textEdited, so filling the box here does not clear the key stored
    // just above.
    box->setText(copied);
    if (which == FilterPicker::BalanceGoods && key)
        *key = answer.result1;
}

void dropKeyOnHandEdit(QLineEdit* box, QString* key)
{
    // Only typing raises textEdited. With textChanged, the picker's own setText would wipe a
    // warehouse key it had just stored.
    QObject::connect(box, &QLineEdit::textEdited, box, [key] { key->clear(); });
}

void onDoubleClick(QWidget* box, std::function<void()> action)
{
    // The box is the filter's parent, so Qt deletes the filter together with it.
    box->installEventFilter(new ClickFilter(box, QEvent::MouseButtonDblClick, std::move(action)));
}

void onClick(QWidget* box, std::function<void()> action)
{
    box->installEventFilter(new ClickFilter(box, QEvent::MouseButtonRelease, std::move(action)));
}

} // namespace warehouse
