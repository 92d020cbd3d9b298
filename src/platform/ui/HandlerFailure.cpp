#include "platform/ui/HandlerFailure.h"

#include "platform/ui/Dialogs.h"

namespace ui {

void reportHandlerFailure(const QString& label, const std::exception& error, QWidget* parent)
{
    message(
        platform::labelledErrorMessage(error, label), QStringLiteral("提示"), Icon::Exclamation, Buttons::Ok, parent);
}

} // namespace ui
