#pragma once

// How a window reports an unexpected failure of one of its handlers: one message under "提示"
// with the exclamation icon and an OK button, made of the error's source, the handler's label
// (e.g. "Form_Load：") and the error's description, joined without separators (see
// platform/ErrorText.h for the source and description of each kind of error). A refusal of the
// rules (platform::Refusal) is no failure: it shows as its own message. What the system refused
// (platform::FolderFileFailure: no rights, a full disk) is a failure like any other. The window
// stays open; the caller simply returns after the report.

#include "platform/ErrorText.h"
#include "platform/Refusal.h"

#include <QString>
#include <exception>

class QWidget;

namespace ui {

void reportHandlerFailure(const QString& label, const std::exception& error, QWidget* parent);

// The message of a refusal: its text, title, icon and buttons, as the rules worded it.
void showRefusal(const platform::Refusal& refusal, QWidget* parent);

} // namespace ui
