#pragma once

// Every message box and standard dialog of the program goes through here, so tests can script
// them: a test installs a Dialogs of its own that records each message (title, text, icon,
// buttons) and hands back the answer the test queued.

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

// What a message box is asked: its text, its title (empty: the program's name), icon, buttons and
// the text's format.
struct MessageRequest {
    QString text;
    QString title;
    Icon icon;
    Buttons buttons;
    Qt::TextFormat format = Qt::PlainText;
};

// What a file dialog is opened with.
struct FileDialogRequest {
    QString caption;
    QString dir;
    QString filter;
    bool confirmOverwrite = true;
};

// What answers the functions above in place of the message boxes and standard dialogs while one is
// installed (setDialogs): none of them opens then, and the program's own modal dialogs are handed
// to it, placed but not shown. The tests install their scripts through it.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual Answer message(const MessageRequest& message) = 0;
    // The chosen file; empty for a cancelled dialog.
    virtual QString openFileName(const FileDialogRequest& dialog) = 0;
    virtual QString saveFileName(const FileDialogRequest& dialog) = 0;
    virtual std::optional<QColor> chooseColor(const QString& title, const QColor& initial) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;
    // The dialog's result (QDialog::DialogCode).
    virtual int execModal(QDialog& dialog) = 0;
};

// Installs `dialogs` (nullptr: the real ones) for every later call; returns the one installed before.
Dialogs* setDialogs(Dialogs* dialogs);

} // namespace ui
