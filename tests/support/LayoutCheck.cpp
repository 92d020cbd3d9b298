#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <map>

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
    };

    bool isOverlayPanel(const QWidget* w)
    {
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

    // Two siblings may overlap when one is a picture the other is drawn over, a frame drawn round
    // the whole of the other, or a panel laid over the form; or when they only share an edge.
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
    std::map<QWidget*, std::vector<QWidget*>> byHolder;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || !isControl(w) || insideCompound(w, window))
            continue;
        byHolder[w->parentWidget()].push_back(w);
    }
    std::vector<LayoutFinding> findings;
    for (const auto& [holder, controls] : byHolder) {
        const QRect inside = holder->rect();
        for (size_t i = 0; i < controls.size(); ++i) {
            const QRect ri = shownRect(controls[i]);
            // A picture is a backdrop: what of it lies past the window's edge is meant to be cut.
            if (!ri.isEmpty() && !isPicture(controls[i]) && !mayStandOutside(holder) && !inside.contains(ri))
                findings.push_back({ controls[i], nullptr, ri, inside });
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const QRect rj = shownRect(controls[j]);
                if (ri.intersects(rj) && !overlapAllowed(controls[i], ri, controls[j], rj))
                    findings.push_back({ controls[i], controls[j], ri, rj });
            }
        }
    }
    return findings;
}

void expectLayoutClear(QWidget* window, const QString& where)
{
    for (const LayoutFinding& f : layoutFindings(window)) {
        if (f.second)
            ADD_FAILURE() << where.toStdString() << ": " << describe(f.first, f.firstRect) << " overlaps "
                          << describe(f.second, f.secondRect);
        else
            ADD_FAILURE() << where.toStdString() << ": " << describe(f.first, f.firstRect) << " lies outside "
                          << f.first->parentWidget()->objectName().toStdString() << " ("
                          << f.first->parentWidget()->metaObject()->className() << ", " << f.secondRect.width() << "x"
                          << f.secondRect.height() << ")";
    }
}

} // namespace testsupport
