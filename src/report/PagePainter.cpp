#include "report/PagePainter.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

    constexpr double TwipsPerInch = 1440.0;
    constexpr double TwipsPerPoint = 20.0;

    // Device pixels per twip. On the screen (widgets, pixmaps) a logical pixel is 15 twips, as in
    // every window; printers, PDFs and images have their own resolution.
    QPointF pixelsPerTwip(const QPaintDevice& device)
    {
        const int type = device.devType();
        if (type == QInternal::Widget || type == QInternal::Pixmap)
            return { 1.0 / platform::TwipsPerPixel, 1.0 / platform::TwipsPerPixel };
        return { device.logicalDpiX() / TwipsPerInch, device.logicalDpiY() / TwipsPerInch };
    }

    QRectF toRectF(const PrintRect& r) { return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top); }

    void drawText(QPainter& painter, const QRectF& rect, const PageText& text)
    {
        if (text.text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
            return;
        painter.drawText(rect, qtTextFlags(text.format), text.text);
    }

    // Whether `text` in the painter's font fits `rect`: no line wider than the cell, and no more
    // lines than the cell is high (a single line may stand a little over a low row, as it always has).
    bool fitsCell(QPainter& painter, const QRectF& rect, int flags, const QString& text)
    {
        const QRectF needed = painter.boundingRect(rect, flags, text);
        if (needed.width() > rect.width() + 0.5)
            return false;
        const double lineHeight = QFontMetricsF(painter.font(), painter.device()).height();
        return needed.height() <= rect.height() + 0.5 || needed.height() < 1.5 * lineHeight;
    }

    void drawCellText(QPainter& painter, const QRectF& rect, const PageText& cell)
    {
        if (cell.text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
            return;
        const int flags = qtTextFlags(cell.format);
        if (fitsCell(painter, rect, flags, cell.text)) {
            painter.drawText(rect, flags, cell.text);
            return;
        }
        // Too wide: smaller first, so that nothing is lost. A figure is shrunk as far as it takes,
        // since a number with a digit missing is another number; any other text stops at the
        // floor and is then cut at its end, never at its start.
        const QFont font = painter.font();
        const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
        const bool figure = isFigureText(cell.text);
        const double floor = figure ? 0.0 : CellTextFloor;
        for (double scale = 0.95; scale > floor; scale -= 0.05) {
            QFont smaller = font;
            if (font.pixelSize() > 0)
                smaller.setPixelSize(std::max(1, int(std::lround(size * scale))));
            else
                smaller.setPointSizeF(size * scale);
            painter.setFont(smaller);
            const bool last = scale - 0.05 <= floor;
            if (fitsCell(painter, rect, flags, cell.text) || (last && figure)) {
                painter.drawText(rect, flags | (figure ? int(Qt::TextDontClip) : 0), cell.text);
                painter.setFont(font);
                return;
            }
        }
        // Still too wide at the floor: from the start, cut at the cell's end.
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        const int fromStart = (flags & ~int(Qt::AlignHorizontal_Mask)) | Qt::AlignLeft;
        painter.drawText(rect, fromStart, cell.text);
        painter.restore();
        painter.setFont(font);
    }

} // namespace

bool isFigureText(const QString& text)
{
    // Digits with the marks that figures, telephone numbers and accounts are written with.
    static const QRegularExpression figure(QStringLiteral("^\\s*[-+(]?[0-9][0-9 ,.:/()+\\-]*%?\\s*$"));
    return figure.match(text).hasMatch();
}

int qtTextFlags(int f)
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

QFont pageFont(const FontSpec& spec, const DeviceScale& scale)
{
    QFont font = platform::mappedFont(spec.name, 0, spec.bold);
    font.setPixelSize(std::max(1, int(std::lround(scale.toUnitsY(spec.size * TwipsPerPoint)))));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    return font;
}

void paint(const PageDrawing& page, QPainter& painter)
{
    painter.save();
    if (const QPaintDevice* device = painter.device()) {
        const QPointF perTwip = pixelsPerTwip(*device);
        painter.scale(perTwip.x() / page.scale.unitsPerTwipX, perTwip.y() / page.scale.unitsPerTwipY);
    }
    QPen outline(Qt::black);
    outline.setCosmetic(true);
    outline.setWidth(1);
    if (page.background.isValid()) {
        const QRectF paper = page.paperTwips;
        painter.fillRect(QRectF(page.scale.toUnitsX(paper.x()), page.scale.toUnitsY(paper.y()),
                             page.scale.toUnitsX(paper.width()), page.scale.toUnitsY(paper.height())),
            page.background);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(page.textColor));
    for (const auto& [font, text] : page.texts) {
        painter.setFont(pageFont(font, page.scale));
        drawText(painter, toRectF(text.rect), text);
    }

    // A page without cells may have no cell font; a print preview cannot record a font without
    // a family.
    if (!page.cells.empty())
        painter.setFont(pageFont(page.cellFont, page.scale));
    const QPen textPen(page.cellColor);
    const double margin = page.scale.toUnitsX(CellTextMarginPoints * TwipsPerPoint);
    for (const PageText& cell : page.cells) {
        const QRectF box = toRectF(cell.rect);
        painter.setPen(outline);
        painter.drawRect(box);
        painter.setPen(textPen);
        drawCellText(painter, box.adjusted(margin, 0, -margin, 0), cell);
    }
    for (const PageLine& line : page.lines) {
        QPen pen(Qt::black);
        pen.setWidth(line.width);
        pen.setCosmetic(line.width == 0);
        painter.setPen(pen);
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
    }
    painter.restore();
}

} // namespace report
