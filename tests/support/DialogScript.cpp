/*
 * Answers the program's dialog requests from queues a test fills beforehand. Message, file, colour
 * and font requests are recorded first, then take the front of their queue, or a fallback when it
 * is empty. Modal dialogs use no queue.
 */
#include "support/DialogScript.h"

#include <QDialog>

namespace testsupport {

namespace {

    ui::Answer firstAnswer(ui::Buttons buttons)
    {
        switch (buttons) {
        case ui::Buttons::YesNo:
        case ui::Buttons::YesNoCancel:
            return ui::Answer::Yes;
        case ui::Buttons::RetryCancel:
            return ui::Answer::Retry;
        default:
            return ui::Answer::Ok;
        }
    }

    // The front of `queue`, taken; `none` when it is empty.
    template <class T> T takeFront(std::deque<T>& queue, T none)
    {
        if (queue.empty())
            return none;
        // Moved out before the pop destroys the element.
        T front = std::move(queue.front());
        queue.pop_front();
        return front;
    }

} // namespace

DialogScript::DialogScript() { ui::setDialogs(this); }

DialogScript::~DialogScript()
{
    // Another script made later and still installed stays.
    ui::Dialogs* installed = ui::setDialogs(nullptr);
    // With scripts A then B made, ending A removes B for a moment and puts it back here.
    if (installed != this)
        ui::setDialogs(installed);
}

QStringList DialogScript::texts() const
{
    QStringList out;
    for (const ui::MessageRequest& m : messages)
        out << m.text;
    return out;
}

ui::Answer DialogScript::message(const ui::MessageRequest& message)
{
    messages.push_back(message);
    // Runs before the answer is taken, so the callback can still queue one for this message.
    if (shown)
        shown(messages.back());
    return takeFront(answers, firstAnswer(message.buttons));
}

QString DialogScript::nextFileName(const ui::FileDialogRequest& dialog)
{
    dialogCaptions.push_back(dialog.caption);
    fileDialogs.push_back(dialog);
    // Open and save dialogs share this queue, so names are queued in call order.
    return takeFront(fileNames, QString());
}

QString DialogScript::openFileName(const ui::FileDialogRequest& dialog) { return nextFileName(dialog); }

QString DialogScript::saveFileName(const ui::FileDialogRequest& dialog) { return nextFileName(dialog); }

std::optional<QColor> DialogScript::chooseColor(const QString& title, const QColor& initial)
{
    dialogCaptions.push_back(title);
    colorStarts.push_back(initial);
    // A queued nullopt also cancels, using up one entry.
    return takeFront(colors, std::optional<QColor>());
}

std::optional<QFont> DialogScript::chooseFont(const QFont&)
{
    // The empty caption keeps this dialog's place in the order.
    dialogCaptions.push_back(QString());
    return takeFront(fonts, std::optional<QFont>());
}

int DialogScript::execModal(QDialog& dialog) { return modal ? modal(dialog) : dialog.exec(); }

} // namespace testsupport
