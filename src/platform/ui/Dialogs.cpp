#include "platform/ui/Dialogs.h"

#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <utility>

namespace ui {

namespace {
    // The dialogs installed in place of the real ones; none: the real ones.
    Dialogs* g_dialogs = nullptr;

    QMessageBox::Icon toQt(Icon icon)
    {
        switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        default:
            return QMessageBox::NoIcon;
        }
    }

    QMessageBox::StandardButtons toQt(Buttons buttons)
    {
        switch (buttons) {
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
        }
    }
    // Room in a title bar besides its text: the window icon, the three buttons and their margins.
    constexpr int TitleBarChromePx = 140;

    // The window manager writes a title with the program's name after it ("系统提示 — Quorvella") in
    // a bold font between the icon and the buttons. A box sized for a short message alone cut that
    // down to "系统提示 ... orvella", or "Qu… lla" for an untitled box; a spacer under the buttons keeps
    // the box as wide as the whole title needs.
    void makeRoomForTitle(QMessageBox& box)
    {
        const QString program = QApplication::applicationDisplayName();
        QString shown = box.windowTitle();
        if (shown.isEmpty())
            shown = program;
        else if (!program.isEmpty() && !shown.endsWith(program))
            shown += QStringLiteral(" \u2014 ") + program;
        QFont bold = box.font();
        bold.setBold(true);
        const int width = QFontMetrics(bold).horizontalAdvance(shown) + TitleBarChromePx;
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
    }

} // namespace

QWidget* dialogOwner(QWidget* parent)
{
    if (parent)
        return parent;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

Dialogs* setDialogs(Dialogs* dialogs) { return std::exchange(g_dialogs, dialogs); }

Answer message(
    const QString& text, const QString& title, Icon icon, Buttons buttons, QWidget* parent, Qt::TextFormat format)
{
    if (g_dialogs)
        return g_dialogs->message({ text, title, icon, buttons, format });
    QMessageBox box(toQt(icon), title.isEmpty() ? QApplication::applicationDisplayName() : title, text, toQt(buttons),
        dialogOwner(parent));
    box.setTextFormat(format);
    makeRoomForTitle(box);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        return Answer::Ok;
    }
}

QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (g_dialogs)
        return g_dialogs->openFileName({ caption, dir, filter, true });
    return QFileDialog::getOpenFileName(dialogOwner(parent), caption, dir, filter);
}

QString saveFileName(
    QWidget* parent, const QString& caption, const QString& dir, const QString& filter, bool confirmOverwrite)
{
    if (g_dialogs)
        return g_dialogs->saveFileName({ caption, dir, filter, confirmOverwrite });
    return QFileDialog::getSaveFileName(dialogOwner(parent), caption, dir, filter, nullptr,
        confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

std::optional<QColor> chooseColor(QWidget* parent, const QString& title, const QColor& initial)
{
    if (g_dialogs)
        return g_dialogs->chooseColor(title, initial);
    const QColor c = QColorDialog::getColor(initial, dialogOwner(parent), title);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial)
{
    if (g_dialogs)
        return g_dialogs->chooseFont(initial);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, dialogOwner(parent));
    if (!ok)
        return std::nullopt;
    return f;
}

int execModal(QDialog& dialog)
{
    placeOnScreen(&dialog, Placement::OverOwner);
    if (g_dialogs)
        return g_dialogs->execModal(dialog);
    return dialog.exec();
}

} // namespace ui
