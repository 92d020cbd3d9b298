#pragma once

// A request the rules turn down, worded for the operator: the text, title, icon and buttons of
// the message the window shows. The logic throws it before it has changed anything; the window
// shows it through the message seam (ui::showRefusal, or ui::reportHandlerFailure, which shows a
// refusal as itself and words every other failure as a handler failure). No widgets here.

#include <QString>
#include <stdexcept>

namespace platform {

// The icons and button sets of a message box; the message seam (ui::Icon, ui::Buttons) uses these.
enum class MessageIcon { None, Information, Exclamation, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

class Refusal : public std::runtime_error {
public:
    // An empty title shows the program's name, as a message without a title of its own does.
    explicit Refusal(const QString& text, const QString& title = {}, MessageIcon icon = MessageIcon::None,
        MessageButtons buttons = MessageButtons::Ok);

    const QString& text() const { return m_text; }
    const QString& title() const { return m_title; }
    MessageIcon icon() const { return m_icon; }
    MessageButtons buttons() const { return m_buttons; }

private:
    QString m_text;
    QString m_title;
    MessageIcon m_icon;
    MessageButtons m_buttons;
};

} // namespace platform
