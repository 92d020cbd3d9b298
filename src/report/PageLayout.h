#pragma once

#include "report/GridPrintCell.h"

#include <QColor>
#include <QDateTime>
#include <QRectF>
#include <QString>

#include <vector>

namespace report {

// A font as the report names it: a Windows face name (mapped when drawn), points, bold.
struct FontSpec {
    QString name;
    double size = 9;
    bool bold = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// A text to draw in a rectangle with text-drawing flags.
struct PageText {
    PrintRect rect;
    QString text;
    int format = 0;
};

// One laid-out page as plain data, ready for paint() on any device: free texts, each in its own
// font (a report's title and footer bands, a waybill's fields), then outlined cells with their
// texts in one font and colour (a report's grid), in drawing order. Rectangles are page units,
// `scale` of them to a twip across and down; paperTwips is where the page's paper lies on the
// output, in twips (the preview outlines it).
struct PageDrawing {
    int pageNumber = 0;
    DeviceScale scale;
    QRectF paperTwips;
    std::vector<std::pair<FontSpec, PageText>> texts;
    FontSpec cellFont;
    QColor cellColor = Qt::black;
    std::vector<PageText> cells;
};

// The grid's font as the cells are drawn in it.
FontSpec gridFontSpec(const FlexGridModel& grid);

// The bands of one page, written into the settings (Title1Rect, Title2Rect, FootRect), and the
// texts drawn in them. x0, y0: the page's body origin in device units.
void DrawPageTitles(GridPrintSettings& settings, const DeviceScale& scale, int x0, int y0, PageDrawing& page);

// Lays one page out: the footer texts for its number, its bands and its cells moved onto the
// page. x0, y0: the body origin in twips; fixedHeight: twips of the fixed rows. `now` gives the
// date and time of the default footer.
PageDrawing DrawGridPage(const FlexGridModel& grid, const DeviceScale& scale, GridPrintSettings& settings, int x0Twips,
    int y0Twips, const GridPrintCellTable& cells, const std::vector<int>& rowBreaks, const std::vector<int>& colBreaks,
    PageRef page, int fixedHeight, int rowPages, const QDateTime& now = QDateTime::currentDateTime());

// The footer's date and time texts: the system's short date, the long time.
QString footerDateText(const QDate& date);
QString footerTimeText(const QTime& time);

} // namespace report
