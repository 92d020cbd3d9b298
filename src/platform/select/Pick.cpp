#include "platform/select/Pick.h"

#include "platform/select/SelectionDialog.h"
#include "platform/ui/Dialogs.h"

#include <utility>

namespace selection {

namespace {
    // The picker installed in place of the selection dialog; none: the dialog.
    Picker* g_picker = nullptr;
} // namespace

PickAnswer pick(const QString& databasePath, const PickRequest& request, QWidget* parent)
{
    if (g_picker)
        return g_picker->pick(databasePath, request, parent);
    return pickInDialog(databasePath, request, parent);
}

PickAnswer pickInDialog(const QString& databasePath, const PickRequest& request, QWidget* parent)
{
    SelectionDialog dialog(ui::dialogOwner(parent));
    dialog.setStatement(databasePath, request.sql, request.params);
    dialog.title = request.title;
    if (request.form == PickForm::Short)
        dialog.setShortForm();
    dialog.load();
    ui::execModal(dialog);
    return dialog.answer();
}

Picker* setPicker(Picker* picker) { return std::exchange(g_picker, picker); }

} // namespace selection
