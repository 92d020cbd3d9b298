#pragma once

// How the shipping-item list and the customer archive report an unexpected failure of a
// handler: one message under "提示" with the exclamation icon, made of the error's source, the
// handler's label (e.g. "XPBut_BaoC_Click：") and the error's description, joined without
// separators. The window stays open.

#include <QString>
#include <exception>

class QWidget;

namespace orders {

void reportHandlerFailure(const QString& label, const std::exception& error, QWidget* parent);

} // namespace orders
