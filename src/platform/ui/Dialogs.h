#pragma once

// Every message box and standard dialog of the program goes through here, so tests can script
// them: a test installs a DialogScript that records each message (title, text, icon, buttons)
// and hands back the answer the test queued.

#include "platform/Refusal.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace ui {

using Icon = platform::MessageIcon;
using Buttons = platform::MessageButtons;
enum class Answer { Ok, Cancel, Yes, No, Retry };

// Shows a message box. An empty title shows the program's name, as a message without a title
// of its own does. Without a parent the box belongs to the active window, so it opens over it.
// The text is plain text unless told otherwise: messages carry file names, imported cells and
// downloaded lines, which must never turn into markup or links.
Answer message(const QString& text, const QString& title = {}, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
    QWidget* parent = nullptr, Qt::TextFormat format = Qt::PlainText);

// A file-open dialog; empty when cancelled. `filter` in Qt form ("Excel (*.xlsx *.xls)").
QString openFileName(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {});
// A file-save dialog; empty when cancelled. With confirmOverwrite false it asks nothing when the
// chosen file exists.
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {},
    bool confirmOverwrite = true);
// A colour dialog; nothing when cancelled.
std::optional<QColor> chooseColor(QWidget* parent, const QString& title, const QColor& initial = Qt::white);
// A font dialog with the font's effects (underline, strike-out); nothing when cancelled.
std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial);

// The window a dialog belongs to: `parent` when given, else the window the user works in, so that
// a window manager places the dialog over that window rather than anywhere on the screen.
QWidget* dialogOwner(QWidget* parent);

// Shows one of the program's own dialogs modally and returns its result (QDialog::DialogCode).
// What the dialog was asked is read back from it by the caller after this returns.
int execModal(QDialog& dialog);

// What a file dialog was opened with.
struct RecordedFileDialog {
    QString caption;
    QString dir;
    QString filter;
    bool confirmOverwrite = true;
};

struct RecordedMessage {
    QString text;
    QString title;
    Icon icon;
    Buttons buttons;
    Qt::TextFormat format = Qt::PlainText;
};

// The test stand-in. While one is installed no message box or standard dialog opens. Unqueued
// questions get the first button's answer; unqueued file and colour dialogs count as cancelled.
// The program's own modal dialogs run as usual unless `modal` is set: then each is handed to it
// (filled in, not shown) and its answer is the dialog's result.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answer(Answer a) { answers.push_back(a); }
    void fileName(const QString& name) { fileNames.push_back(name); }
    void color(std::optional<QColor> c) { colors.push_back(c); }
    void font(std::optional<QFont> f) { fonts.push_back(std::move(f)); }

    std::vector<RecordedMessage> messages;
    std::vector<QString> dialogCaptions;
    std::vector<RecordedFileDialog> fileDialogs;
    std::vector<QColor> colorStarts;
    std::deque<Answer> answers;
    std::deque<QString> fileNames;
    std::deque<std::optional<QColor>> colors;
    std::deque<std::optional<QFont>> fonts;
    std::function<int(QDialog&)> modal;
    // Called as each message box would show, for a test to look at the windows behind it.
    std::function<void(const RecordedMessage&)> shown;

    // Texts of all messages so far, for quick assertions.
    QStringList texts() const;
};

} // namespace ui
