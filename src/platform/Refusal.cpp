/*
 * Keeps the text twice: as UTF-8 for what() and as the QString that text() returns.
 */
#include "platform/Refusal.h"

namespace platform {

Refusal::Refusal(const QString& text, const QString& title, MessageIcon icon, MessageButtons buttons)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_title(title)
    , m_icon(icon)
    , m_buttons(buttons)
{
}

} // namespace platform
