#include "platform/ui/HandlerFailure.h"

#include "platform/ui/Dialogs.h"

namespace ui {

void showRefusal(const platform::Refusal& refusal, QWidget* parent)
{
    message(refusal.text(), refusal.title(), refusal.icon(), refusal.buttons(), parent);
}

void reportHandlerFailure(const QString& label, const std::exception& error, QWidget* parent)
{
    if (const auto* refusal = dynamic_cast<const platform::Refusal*>(&error)) {
        showRefusal(*refusal, parent);
        return;
    }
    message(
        platform::labelledErrorMessage(error, label), QStringLiteral("提示"), Icon::Exclamation, Buttons::Ok, parent);
}

} // namespace ui
