#pragma once

// The message a failed start-up ends with, shared by the start-up steps and the version check that
// runs as their last step.

#include <QString>

namespace shell {

// The message that ends a start-up that failed: the engine's number and text.
inline QString startupFailureText(int code, const QString& message)
{
    return QString::number(code) + QLatin1Char('\n') + message;
}

} // namespace shell
