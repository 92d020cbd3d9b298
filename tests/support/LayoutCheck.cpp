// The layout check: controls inside their holders, none overlapping another, texts fitting their control.
#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace testsupport {

namespace {

    // A control made of parts (a combo box's line box, a list's scroll bars, a calendar's buttons):
    // the parts are its own business, not the window's layout.
    bool isCompound(const QWidget* w)
    {
        if (qobject_cast<const QScrollArea*>(w))
            return false;
        return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
            || qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QCalendarWidget*>(w)
            || qobject_cast<const QTabBar*>(w);
    }

    bool insideCompound(const QWidget* w, const QWidget* window)
    {
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (isCompound(p))
                return true;
        return false;
    }

    bool isFrame(const QWidget* w)
    {
        if (qobject_cast<const QGroupBox*>(w))
            return true;
        const auto* frame = qobject_cast<const QFrame*>(w);
        return frame && !qobject_cast<const QLabel*>(w) && !isCompound(w) && frame->frameShape() != QFrame::NoFrame
            && frame->frameShape() != QFrame::HLine && frame->frameShape() != QFrame::VLine;
    }

    bool isPicture(const QWidget* w)
    {
        const auto* label = qobject_cast<const QLabel*>(w);
        return label && !label->pixmap().isNull();
    }

    bool isControl(const QWidget* w)
    {
        return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w)
            || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
            || qobject_cast<const QAbstractSpinBox*>(w)
            || (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w))
            || qobject_cast<const QCalendarWidget*>(w) || isFrame(w);
    }

    // Where a control shows itself: a one-line caption where its text stands, the rest whole.
    QRect shownRect(const QWidget* w)
    {
        const auto* label = qobject_cast<const QLabel*>(w);
        if (label && label->pixmap().isNull() && label->text().isEmpty())
            return {};
        if (!label || label->wordWrap() || !label->pixmap().isNull())
            return w->geometry();
        const QString text
            = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()) ? QString() : label->text();
        if (text.isEmpty())
            return w->geometry();
        const int margins = 2 * (label->margin() + label->frameWidth());
        const int textWidth
            = std::min(label->width(), label->fontMetrics().horizontalAdvance(text) + margins + label->indent());
        return QStyle::alignedRect(
            label->layoutDirection(), label->alignment(), QSize(textWidth, label->height()), label->geometry());
    }

    // Boxes placed on the 15-twip grid meet with their borders drawn over each other, and a caption's
    // advance ends in the blank side of its last glyph: two pixels of overlap are a shared edge.
    constexpr int SharedEdgePx = 2;

    // Panels laid over the form on purpose, each with its reason.
    struct OverlayPanel {
        const char* name;
        const char* reason;
    };
    constexpr OverlayPanel OverlayPanels[] = {
        { "XPFrame3", "the batch list covers the form while waybills are chosen for a batch" },
        { "XPFrame2", "the calibration offsets float over the form while calibrating" },
        { "Text_Add", "a calibration stand-in takes a combo box's place while calibrating" },
        { "RichTextBox1", "the help text covers the window's pages while it is shown" },
    };

    // A panel laid over the form, or anything it holds.
    bool isOverlayPanel(const QWidget* w)
    {
        for (; w; w = w->parentWidget())
            for (const OverlayPanel& panel : OverlayPanels)
                if (w->objectName().startsWith(QLatin1String(panel.name)))
                    return true;
        return false;
    }

    // Windows whose controls may stand past their edge, each with its reason.
    struct CutWindow {
        const char* className;
        const char* reason;
    };
    constexpr CutWindow CutWindows[] = {
        { "selection::SelectionDialog", "the short pick form ends above its buttons: a double-click or Enter picks" },
    };

    bool mayStandOutside(const QWidget* holder)
    {
        for (const CutWindow& cut : CutWindows)
            if (QLatin1String(holder->metaObject()->className()) == QLatin1String(cut.className))
                return true;
        return false;
    }

    // Two controls (or panels) may overlap when one is a picture the other is drawn over, a frame
    // drawn round the whole of the other, or a panel laid over the form; or when they only share an edge.
    bool overlapAllowed(const QWidget* a, const QRect& ra, const QWidget* b, const QRect& rb)
    {
        const QRect both = ra.intersected(rb);
        // A caption's line is as tall as its glyphs: a caption shares no more than one row above or below.
        const bool caption = qobject_cast<const QLabel*>(a) || qobject_cast<const QLabel*>(b);
        if (both.width() <= SharedEdgePx || both.height() <= (caption ? 1 : SharedEdgePx))
            return true;
        if (isPicture(a) || isPicture(b) || isOverlayPanel(a) || isOverlayPanel(b))
            return true;
        if (isFrame(a) && ra.contains(rb))
            return true;
        if (isFrame(b) && rb.contains(ra))
            return true;
        return false;
    }

    // A text as it shows: "&&" is an ampersand, a lone "&" marks the shortcut and takes no room.
    QString shownText(QString text)
    {
        text.replace(QLatin1String("&&"), QChar(0x1));
        text.remove(QLatin1Char('&'));
        text.replace(QChar(0x1), QLatin1Char('&'));
        return text;
    }

    struct TextRoom {
        int needed = 0; // pixels the text (with its icon) takes
        QRect room; // where it has to fit, in the control's coordinates
    };

    // The room of a control's one-line text: a caption's whole width but its margins, a button's
    // contents, a check box's or an option's width beside its indicator. Empty for controls without
    // a one-line text of their own.
    std::optional<TextRoom> textRoom(const QWidget* w)
    {
        const QFontMetrics metrics = w->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || label->wordWrap() || !label->pixmap().isNull() || text.contains(QLatin1Char('\n'))
                || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
                return std::nullopt;
            const int margin = label->margin() + label->frameWidth();
            return TextRoom { metrics.horizontalAdvance(text) + label->indent() + 2 * margin, label->rect() };
        }
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        if (!button || button->text().isEmpty() || button->text().contains(QLatin1Char('\n')))
            return std::nullopt;
        const int advance = metrics.horizontalAdvance(shownText(button->text()));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (qobject_cast<const QCheckBox*>(w))
            return TextRoom { advance + icon, w->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w) };
        if (qobject_cast<const QRadioButton*>(w))
            return TextRoom { advance + icon, w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w) };
        if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
            const bool beside = tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
            return TextRoom { advance + (beside ? icon : 0), w->rect() };
        }
        if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            return TextRoom { advance + icon, w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w) };
        }
        return std::nullopt;
    }

    // A text may run a pixel into the room's edge: the advance ends in the blank side of its last glyph.
    constexpr int TextEdgePx = 1;

    // Where `w` shows in the window: its rectangle (a caption's text) cut to what its holders show.
    QRect inWindow(const QWidget* w, const QWidget* window)
    {
        const QRect shown = shownRect(w);
        if (shown.isEmpty())
            return {};
        const QWidget* holder = w->parentWidget();
        QRect rect = shown.translated(holder->mapTo(window, QPoint(0, 0)));
        for (const QWidget* p = holder; p && p != window; p = p->parentWidget())
            rect &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        return rect;
    }

    std::string describe(const QWidget* w, const QRect& r)
    {
        QString text = w->property("text").toString();
        if (text.isEmpty())
            text = w->property("title").toString();
        return QStringLiteral("%1 \"%2\" (%3) at %4,%5 %6x%7")
            .arg(w->objectName(), text, QString::fromLatin1(w->metaObject()->className()))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    }

} // namespace

std::vector<LayoutFinding> layoutFindings(QWidget* window)
{
    std::vector<QWidget*> controls;
    std::set<QWidget*> panels;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || !isControl(w) || insideCompound(w, window))
            continue;
        controls.push_back(w);
        // Every plain widget that holds a control is a panel: it takes its room in the window too.
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (!isControl(p))
                panels.insert(p);
    }
    std::vector<LayoutFinding> findings;
    struct Placed {
        QWidget* widget;
        QRect rect;
    };
    std::vector<Placed> placed;
    for (QWidget* w : controls) {
        const QRect own = shownRect(w);
        const QRect inside = w->parentWidget()->rect();
        // A picture is a backdrop: what of it lies past the window's edge is meant to be cut.
        if (!own.isEmpty() && !isPicture(w) && !mayStandOutside(w->parentWidget()) && !inside.contains(own))
            findings.push_back({ LayoutFault::Outside, w, nullptr, own, inside });
        if (const std::optional<TextRoom> text = textRoom(w); text && text->needed > text->room.width() + TextEdgePx)
            findings.push_back({ LayoutFault::TextTooWide, w, nullptr,
                QRect(text->room.topLeft(), QSize(text->needed, text->room.height())), text->room });
        placed.push_back({ w, inWindow(w, window) });
    }
    for (QWidget* p : panels)
        placed.push_back({ p, inWindow(p, window) });
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& b = placed[j];
            if (!a.rect.intersects(b.rect) || a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget))
                continue;
            if (!overlapAllowed(a.widget, a.rect, b.widget, b.rect))
                findings.push_back({ LayoutFault::Overlap, a.widget, b.widget, a.rect, b.rect });
        }
    }
    return findings;
}

void expectLayoutClear(QWidget* window, const QString& where)
{
    for (const LayoutFinding& f : layoutFindings(window)) {
        switch (f.fault) {
        case LayoutFault::Overlap:
            ADD_FAILURE() << where.toStdString() << ": " << describe(f.first, f.firstRect) << " overlaps "
                          << describe(f.second, f.secondRect);
            break;
        case LayoutFault::Outside:
            ADD_FAILURE() << where.toStdString() << ": " << describe(f.first, f.firstRect) << " lies outside "
                          << f.first->parentWidget()->objectName().toStdString() << " ("
                          << f.first->parentWidget()->metaObject()->className() << ", " << f.secondRect.width() << "x"
                          << f.secondRect.height() << ")";
            break;
        case LayoutFault::TextTooWide:
            ADD_FAILURE() << where.toStdString() << ": the text of " << describe(f.first, f.first->geometry())
                          << " needs " << f.firstRect.width() << " px and has " << f.secondRect.width();
            break;
        }
    }
}

} // namespace testsupport
