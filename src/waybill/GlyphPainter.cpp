#include "waybill/GlyphPainter.h"

#include "platform/FontMap.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace waybill {

void useTwips(QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    painter.resetTransform();
    painter.scale(device->logicalDpiX() / 1440.0, device->logicalDpiY() / 1440.0);
}

void paintGlyphs(QPainter& painter, const std::vector<Glyph>& glyphs, double fontSize)
{
    painter.save();
    QFont font = platform::mappedFont(QStringLiteral("宋体"), 0);
    // A point is 20 twips, and the user unit is a twip.
    font.setPixelSize(std::max(1, int(fontSize * 20 + 0.5)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Text is placed by its baseline; the cell's top lies one ascent above it.
    const double ascent = QFontMetricsF(font).ascent();
    for (const Glyph& glyph : glyphs)
        painter.drawText(QPointF(glyph.x, glyph.y + ascent), glyph.text);
    painter.restore();
}

} // namespace waybill
