/*
 * Gives the pages their shared background and button size, and one way to read, set and clear an
 * entry box whichever of the two Qt text widgets it is.
 */
#include "warehouse/pages/PageControls.h"

#include "platform/Geometry.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace warehouse {

void paintPage(QWidget* page)
{
    // A plain child widget does not fill itself from its palette by default.
    page->setAutoFillBackground(true);
    platform::setBackColor(page, platform::fromWinColor(16706535));
}

QPushButton* addPageButton(QWidget* page, const char* name, const QString& caption, int leftTwips, int topTwips)
{
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QString::fromUtf8(name));
    platform::setGeometryTwips(button, leftTwips, topTwips, 1500, 400);
    return button;
}

QString boxText(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(box))
        return lines->toPlainText();
    // A null box or another kind of widget reads as empty text; setBoxText leaves such a box
    // alone.
    return {};
}

void setBoxText(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
        lines->setPlainText(text);
}

void clearBox(QWidget* box) { setBoxText(box, QString()); }

} // namespace warehouse
