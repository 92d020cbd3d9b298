/*
 * Turns one page of a paginated grid into a PageDrawing, in the units of the given scale.
 * DrawGridPage stores the page's footer texts in the settings, has DrawPageTitles place the title
 * and footer bands around the body, then copies the page's cells with a shift. The cell table must
 * already be filled for that page and scale. The settings are written as well as read, so after
 * each call they hold that page's texts and bands.
 */
#include "report/PageLayout.h"

#include "platform/Rounding.h"
#include "report/FlexGridModel.h"
#include "report/Pagination.h"

#include <QLocale>

#include <cmath>

namespace report {

// A font sized in pixels has no point size, so three quarters of its pixels are taken: 16 px gives
// 12 points. Bold, italic and the other effects are not carried over.
FontSpec gridFontSpec(const FlexGridModel& grid)
{
    const QFont font = grid.font();
    double size = font.pointSizeF();
    if (size <= 0)
        size = font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 9;
    return { font.family(), size, false };
}

// The program's locale (Chinese), not the machine's.
QString footerDateText(const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); }

QString footerTimeText(const QTime& time)
{
    // The long time form without a time zone.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

void DrawPageTitles(GridPrintSettings& s, const DeviceScale& scale, int x0, int y0, PageDrawing& page)
{
    const double L = scale.toUnitsX(s.BodyLeft);
    const double R = scale.toUnitsX(s.BodyRight);
    const double T = scale.toUnitsY(s.BodyTop);
    const double B = scale.toUnitsY(s.BodyBottom);
    const double H = scale.toUnitsY(s.PageHeight);
    const int l = platform::roundHalfEvenToInt(L);
    const int r = platform::roundHalfEvenToInt(R);
    // The titles share the lower half of the top margin: with T = 1440, Title1Rect runs from 720
    // to 1080 and Title2Rect from 1080 to 1440; without a second title, Title1Rect runs from 720
    // to 1440.
    if (!s.Title2Text.isEmpty()) {
        s.Title1Rect = { l, platform::roundHalfEvenToInt(T / 2), r, platform::roundHalfEvenToInt(3 * T / 4) };
        s.Title2Rect = { l, platform::roundHalfEvenToInt(3 * T / 4), r, platform::roundHalfEvenToInt(T) };
    } else {
        s.Title1Rect = { l, platform::roundHalfEvenToInt(T / 2), r, platform::roundHalfEvenToInt(T) };
    }
    // The footer takes the upper half of the bottom margin; fabs keeps its height from going
    // negative.
    s.FootRect = { l, platform::roundHalfEvenToInt(B), r, platform::roundHalfEvenToInt(B + std::fabs(H - B) / 2) };
    // Brings the body corner (L, T) onto (x0, y0); the bands kept in the settings stay unshifted.
    const int dx = platform::roundHalfEvenToInt(x0 - L);
    const int dy = platform::roundHalfEvenToInt(y0 - T);

    using namespace TextFlags;
    constexpr int oneLine = NoPrefix | ExpandTabs | SingleLine | WordBreak;
    const FontSpec title1 { s.Title1Font, double(s.Title1Size), s.Title1Bold };
    page.texts.push_back({ title1, { ShiftRect(s.Title1Rect, dx, dy), s.Title1Text, oneLine | Center | VCenter } });
    if (!s.Title2Text.isEmpty()) {
        const FontSpec title2 { s.Title2Font, double(s.Title2Size), s.Title2Bold };
        page.texts.push_back({ title2, { ShiftRect(s.Title2Rect, dx, dy), s.Title2Text, oneLine | VCenter } });
    }
    const FontSpec foot { s.FootFont, double(s.FootSize), s.FootBold };
    const PrintRect footRect = ShiftRect(s.FootRect, dx, dy);
    // A custom footer replaces all three default texts, which share one rectangle and are kept
    // apart only by alignment: time right, date centred, page number left.
    if (!s.FootText.isEmpty()) {
        page.texts.push_back({ foot, { footRect, s.FootText, oneLine | Center | VCenter } });
    } else {
        page.texts.push_back({ foot, { footRect, s.TimeText, oneLine | Right | VCenter } });
        page.texts.push_back({ foot, { footRect, s.DateText, oneLine | Center | VCenter } });
        page.texts.push_back({ foot, { footRect, s.PageText, oneLine | VCenter } });
    }
}

PageDrawing DrawGridPage(const FlexGridModel& grid, const DeviceScale& scale, GridPrintSettings& settings, int x0Twips,
    int y0Twips, const GridPrintCellTable& cells, const std::vector<int>& rowBreaks, const std::vector<int>& colBreaks,
    PageRef page, int fixedHeight, int rowPages, const QDateTime& now)
{
    PageDrawing drawing;
    drawing.scale = scale;
    drawing.paperTwips = QRectF(x0Twips - settings.BodyLeft, y0Twips - settings.BodyTop, double(settings.PageWidth),
        double(settings.PageHeight));
    int x0 = platform::roundHalfEvenToInt(scale.toUnitsX(x0Twips));
    const int y0 = platform::roundHalfEvenToInt(scale.toUnitsY(y0Twips));

    // Column page 2, row page 3 of 4 gives 7. The footer texts must be set before DrawPageTitles
    // reads them.
    drawing.pageNumber = pageNumber(page.colPage, page.rowPage, rowPages);
    settings.PageText = QStringLiteral("第 - %1 - 页").arg(drawing.pageNumber);
    settings.DateText = footerDateText(now.date());
    settings.TimeText = footerTimeText(now.time());
    DrawPageTitles(settings, scale, x0, y0, drawing);

    const int colFirst = pageFirst(colBreaks, page.colPage);
    const int colLast = pageLast(colBreaks, page.colPage);
    const int rowFirst = pageFirst(rowBreaks, page.rowPage);
    const int rowLast = pageLast(rowBreaks, page.rowPage);
    if (cells.rows() == 0 || cells.cols() == 0 || colLast < colFirst)
        return drawing;

    // Later column pages start their first column at the body's left edge.
    if (page.colPage >= 2)
        x0 -= cells(0, colFirst).Left;
    // Later row pages start their first body row right under the fixed rows.
    int yb = y0;
    // With fixed rows of 600, y0 = 1440 and the previous row ending at 9000, yb is -6960, so a row
    // starting at 9000 lands at 2040, right under the fixed rows.
    if (page.rowPage >= 2)
        yb = platform::roundHalfEvenToInt(scale.toUnitsY(fixedHeight) + (y0 - cells(rowFirst - 1, 0).Bottom));

    drawing.cellFont = gridFontSpec(grid);
    drawing.cellColor = grid.foreColor();
    const int fixedRows = grid.fixedRows();
    // On row page 1 rowFirst is 0; starting at fixedRows keeps the fixed rows from being drawn
    // twice.
    const int bodyFirst = MaxOf(rowFirst, fixedRows);
    drawing.cells.reserve(size_t(colLast - colFirst + 1) * size_t(fixedRows + MaxOf(0, rowLast - bodyFirst + 1)));
    for (int c = colFirst; c <= colLast; ++c) {
        for (int r = 0; r < fixedRows; ++r) {
            const GridPrintCell& cell = cells(r, c);
            drawing.cells.push_back({ ShiftRect(cell.rect(), x0, y0), cell.Text, cell.TextFormat });
        }
        for (int r = bodyFirst; r <= rowLast; ++r) {
            const GridPrintCell& cell = cells(r, c);
            drawing.cells.push_back({ ShiftRect(cell.rect(), x0, yb), cell.Text, cell.TextFormat });
        }
    }
    return drawing;
}

} // namespace report
