#pragma once

#include "report/GridPrintCell.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace report {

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
