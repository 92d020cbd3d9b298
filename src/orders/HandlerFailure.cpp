/*
 * Reports an exception, worded together with its label, in an OK box.
 */
#include "orders/HandlerFailure.h"

#include "orders/ErrorText.h"
#include "platform/ui/Dialogs.h"

namespace orders {

void reportHandlerFailure(const QString& label, const std::exception& error, QWidget* parent)
{
    // The error goes before the label here, unlike in the signature.
    ui::message(
        labelledErrorMessage(error, label), QStringLiteral("提示"), ui::Icon::Exclamation, ui::Buttons::Ok, parent);
}

} // namespace orders
