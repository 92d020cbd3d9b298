#pragma once

// How a window reports an unexpected failure of one of its handlers: one message under "提示"
// with the exclamation icon and an OK button, made of the error's source, the handler's label
// (e.g. "Form_Load：") and the error's description, joined without separators (see
// platform/ErrorText.h for the source and description of each kind of error). The window stays
// open; the caller simply returns after the report.

#include "platform/ErrorText.h"

#include <QString>
#include <exception>

class QWidget;

namespace ui {

void reportHandlerFailure(const QString& label, const std::exception& error, QWidget* parent);

} // namespace ui
