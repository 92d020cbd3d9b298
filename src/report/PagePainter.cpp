#include "report/PagePainter.h"

#include "platform/FontMap.h"

#include <QPainter>

namespace report {

PagePainter::PagePainter(QPainter& painter, double unitsPerTwip)
    : m_painter(painter)
    , m_unitsPerTwip(unitsPerTwip)
{
}

int PagePainter::qtTextFlags(int f)
{
    using namespace TextFlags;
    int flags = 0;
    if (f & Center)
        flags |= Qt::AlignHCenter;
    else if (f & Right)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (f & SingleLine) {
        flags |= Qt::TextSingleLine;
        if (f & VCenter)
            flags |= Qt::AlignVCenter;
        else if (f & Bottom)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        // Broken into lines, the text always runs from the top edge down.
        flags |= Qt::AlignTop;
        if (f & WordBreak)
            flags |= Qt::TextWordWrap;
    }
    if (f & ExpandTabs)
        flags |= Qt::TextExpandTabs;
    return flags;
}

QFont PagePainter::fontFor(const FontSpec& spec) const
{
    QFont font = platform::mappedFont(spec.name, 0, spec.bold);
    // A point is 20 twips; the painter's units are device units of the layout.
    font.setPixelSize(std::max(1, int(spec.size * 20.0 * m_unitsPerTwip + 0.5)));
    return font;
}

void PagePainter::drawText(const PageText& text)
{
    if (text.text.isEmpty())
        return;
    const QRectF rect(
        text.rect.left, text.rect.top, text.rect.right - text.rect.left, text.rect.bottom - text.rect.top);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    m_painter.drawText(rect, qtTextFlags(text.format), text.text);
}

void PagePainter::paint(const PageDrawing& page)
{
    m_painter.save();
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setWidth(1);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    for (const auto& [font, text] : page.bands) {
        m_painter.setFont(fontFor(font));
        drawText(text);
    }
    m_painter.setFont(fontFor(page.cellFont));
    QPen textPen(page.cellColor);
    for (const PageText& cell : page.cells) {
        m_painter.setPen(pen);
        m_painter.drawRect(
            QRectF(cell.rect.left, cell.rect.top, cell.rect.right - cell.rect.left, cell.rect.bottom - cell.rect.top));
        m_painter.setPen(textPen);
        drawText(cell);
    }
    m_painter.restore();
}

} // namespace report
