#pragma once

// A laid-out page as plain data, the one form every printed thing takes before the page painter
// (PagePainter.h) draws it on a printer, a PDF, an image or the screen: report pages, waybills,
// previews.

#include <QColor>
#include <QRectF>
#include <QString>

#include <utility>
#include <vector>

namespace report {

// Text-drawing flags of a cell or band, the classic DrawText bits.
namespace TextFlags {
    constexpr int Left = 0x0;
    constexpr int Center = 0x1;
    constexpr int Right = 0x2;
    constexpr int VCenter = 0x4;
    constexpr int Bottom = 0x8;
    constexpr int WordBreak = 0x10;
    constexpr int SingleLine = 0x20;
    constexpr int ExpandTabs = 0x40;
    constexpr int NoPrefix = 0x800;
} // namespace TextFlags

// A rectangle as the drawing keeps it: left, top, right, bottom (right and bottom are edges,
// not the last pixel inside), in page units.
struct PrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PrintRect&, const PrintRect&) = default;
};

// How many page units a twip is, across and down. The report lays its pages out in the units of
// its output: the preview picture's pixels (1/15) or, for the printer, twips (1); the painter
// scales them to the device.
struct DeviceScale {
    double unitsPerTwipX = 1.0;
    double unitsPerTwipY = 1.0;
    double toUnitsX(double twips) const { return twips * unitsPerTwipX; }
    double toUnitsY(double twips) const { return twips * unitsPerTwipY; }
};

// A font as the report names it: a Windows face name (mapped when drawn), points, bold and the
// other effects a font description carries.
struct FontSpec {
    QString name;
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// A text to draw in a rectangle with text-drawing flags.
struct PageText {
    PrintRect rect;
    QString text;
    int format = 0;
};

// A solid black line from (x1, y1) to (x2, y2), `width` page units wide (0: one device pixel).
struct PageLine {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int width = 0;
    friend bool operator==(const PageLine&, const PageLine&) = default;
};

// One laid-out page as plain data, ready for paint() on any device: free texts, each in its own
// font (a report's title and footer bands, a waybill's fields), then outlined cells with their
// texts in one font and colour (a report's grid), then lines, in drawing order. Rectangles are
// page units, `scale` of them to a twip across and down; paperTwips is where the page's paper lies
// on the output, in twips (the preview outlines it, and a valid background fills it first).
struct PageDrawing {
    int pageNumber = 0;
    DeviceScale scale;
    QRectF paperTwips;
    QColor background;
    QColor textColor = Qt::black;
    std::vector<std::pair<FontSpec, PageText>> texts;
    FontSpec cellFont;
    QColor cellColor = Qt::black;
    std::vector<PageText> cells;
    std::vector<PageLine> lines;
};

} // namespace report
