/*
 * Turns print settings, column widths and a record count into one tall drawing in device units,
 * then cuts single pages out of it. layoutTable works downwards with a running y through title,
 * heading, records and date, and rules the grid last because it needs the positions found before.
 * breakBefore is the shared rule that moves y to the next page. tablePage only reads the finished
 * layout, takes what overlaps its band and shifts it to the page's origin.
 */
#include "printdll/TablePrintLayout.h"

#include <algorithm>
#include <cstdlib>

namespace quillon {

namespace {

    // Moves y to the next page, after its top margin, when what is to come at y (`height` high)
    // and the bottom margin no longer fit on y's page.
    int breakBefore(int y, int height, const PrintSettings& s, int pageHeight)
    {
        // With pages 1000 high, a bottom margin of 50 and a height of 30, y = 920 leaves exactly
        // 80 and stays; 925 leaves 75 and moves to 1000 plus the top margin.
        if (pageHeight - y % pageHeight < height + s.bottomMargin)
            return (y / pageHeight + 1) * pageHeight + s.topMargin;
        return y;
    }

    void addGrid(TablePrintLayout& l, const PrintSettings& s)
    {
        const int ph = l.pageHeight;
        const int x0 = s.leftMargin - FrameOutset;
        const int x1 = l.tableRight;
        // With rows of 20 and a top margin of 100, b starts at 100 under a title and reaches the
        // heading's end, 160, after three rows; without a title it starts at 90 and reaches 130
        // after two.
        int top = l.hasTitle ? s.topMargin + l.band : s.topMargin;
        // b steps by rows from here and lands on the row boundaries.
        int b = l.hasTitle ? s.topMargin : s.topMargin - l.rowH / 2;
        if (b > l.gridEnd)
            return;
        const size_t n = l.listWidths.size();
        auto line = [&](int ax, int ay, int bx, int by, int width) {
            l.gridLines.push_back({ ax, ay, bx, by, width });
        };
        for (;;) {
            // The test of breakBefore turned round, so that the frame ends where layoutTable
            // breaks the records; the two must change together.
            while (ph - b % ph >= s.bottomMargin + l.rowH)
                b += l.rowH;
            b = std::min(b, l.gridEnd);
            line(x0, top, x1, top, FrameLineWidth);
            line(x1, top, x1, b, FrameLineWidth);
            line(x1, b, x0, b, FrameLineWidth);
            line(x0, b, x0, top, FrameLineWidth);
            // On the first page the heading row is one and a half rows high.
            for (int h = top + l.rowH + (top < ph ? l.rowH / 2 : 0); h < b; h += l.rowH)
                line(x0, h, x1, h, InnerLineWidth);
            // Column lines stand 10 units left of the text's column edges; the last shown column
            // has none, the frame closes it.
            int x = x0;
            for (size_t i = 0; i + 1 < n; ++i) {
                const bool laterShown
                    = std::any_of(l.listWidths.begin() + long(i) + 1, l.listWidths.end(), [](int w) { return w > 0; });
                if (l.listWidths[i] <= 0 || !laterShown)
                    continue;
                x = std::min(x + l.printWidths[i], l.limit);
                if (x + l.listWidths[i + 1] > l.limit)
                    x = l.limit;
                line(x, top, x, b, InnerLineWidth);
            }
            b = (b / ph + 1) * ph + s.topMargin;
            if (b > l.gridEnd)
                return;
            top = b;
        }
    }

    QString printed(const QString& text) { return text.left(MaxPrintedChars); }

    bool overlaps(int top, int bottom, int bandTop, int bandBottom) { return top < bandBottom && bottom > bandTop; }

    report::PrintRect shifted(const report::PrintRect& r, int dy)
    {
        return { r.left, r.top - dy, r.right, r.bottom - dy };
    }

} // namespace

TablePrintLayout layoutTable(const PrintSettings& s, const TableLayoutInput& in)
{
    TablePrintLayout l;
    l.pageWidth = in.pageWidth;
    // The page height is used as a divisor throughout, so zero must not get through.
    l.pageHeight = std::max(1, in.pageHeight);
    l.k = std::abs(s.logFont.height) / 4.0;
    l.tm = in.tm;
    // The settings 0 to 3 give 1, 1.5, 2 and 3.5 times the font height. With tm 20 and spacing 1,
    // a line is 30 high, a row 45 and a band 67.
    const int spacing = std::clamp(s.lineSpacing, 0, 3);
    // Triple spacing adds one whole unit more: spacing / 3 truncates on purpose.
    l.lineH = int(((spacing + 2) * 0.5 + spacing / 3) * in.tm); // NOLINT(bugprone-integer-division)
    // A row is never less than one unit high, so every loop over rows moves on.
    l.rowH = std::max(1, int(l.lineH * 1.5));
    l.band = l.rowH * 3 / 2;
    l.limit = in.pageWidth - s.rightMargin;
    l.listWidths = in.columnWidths;
    for (int w : in.columnWidths)
        l.printWidths.push_back(int(w * l.k));

    for (size_t i = 0; i < l.listWidths.size(); ++i) {
        if (l.listWidths[i] > 0 && s.leftMargin + l.printWidths[i] <= l.limit)
            l.tableWidth += l.printWidths[i];
    }
    // Each column was tested on its own, not against the running total, so the sum can pass the
    // limit: left margin 100, limit 500 and widths 300, 200 and 100 add up to 600, and the edge is
    // held at 500.
    l.tableRight = std::min(s.leftMargin + l.tableWidth, l.limit);

    int x = s.leftMargin;
    for (size_t i = 0; i < l.listWidths.size(); ++i) {
        if (l.listWidths[i] <= 0)
            continue;
        const int right = std::min(x + l.printWidths[i], l.limit);
        // Keeps the column's number in the list, since hidden columns are skipped here. The same
        // three widths give spans 100 to 400, 400 to 500 and an empty one at 500.
        l.columns.push_back({ int(i), x, right });
        x = right;
    }

    const int ph = l.pageHeight;
    int y = s.topMargin;
    l.hasTitle = in.hasTitle;
    if (l.hasTitle) {
        l.titleRect = { s.leftMargin - FrameOutset, y, l.tableRight, y + l.band };
        y += l.band;
    }
    l.headingTop = y;
    y += l.band;
    l.rowTops.reserve(size_t(std::max(0, in.rowCount)));
    for (int r = 0; r < in.rowCount; ++r) {
        // A top that does not follow directly on the record before means breakBefore moved it; r >
        // 0 keeps back() from being read on an empty list.
        if (r > 0 && y != l.rowTops.back() + l.rowH)
            l.pageBreaks.push_back(r);
        l.rowTops.push_back(y);
        y = breakBefore(y + l.rowH, l.rowH, s, ph);
    }
    l.gridEnd = y;
    l.hasDate = s.drawDate;
    if (l.hasDate) {
        y = breakBefore(y, l.band, s, ph);
        l.dateRect = { s.leftMargin - FrameOutset, y + l.rowH / 2, l.tableRight, y + l.band };
        y += l.band;
    }
    if (s.drawGrid)
        addGrid(l, s);
    l.tableHeight = y;
    l.pagesDown = pagesDown(y, ph);
    return l;
}

int pagesDown(int tableHeight, int pageHeight)
{
    // Rounds up: on pages of 1000, a height of 2000 needs 2 pages and 2001 needs 3.
    return tableHeight / pageHeight + (tableHeight % pageHeight > 0 ? 1 : 0);
}

int printFontHeight(const ListFont& font) { return font.height * 6; }

QString dateLineText(const QDate& date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

report::PageDrawing tablePage(const TablePrintLayout& l, const PrintSettings& s, const TableTexts& texts, int page,
    const report::DeviceScale& scale, const QDate& today)
{
    using namespace report::TextFlags;
    report::PageDrawing d;
    d.pageNumber = page;
    d.scale = scale;
    d.paperTwips = QRectF(0, 0, l.pageWidth / scale.unitsPerTwipX, l.pageHeight / scale.unitsPerTwipY);
    d.background = s.backColor;
    d.textColor = s.textColor;

    // Units divided by units per twip give twips, and 20 twips are a point: a list height of 12
    // becomes 72 units, which at 600 units per inch is 8.64 points.
    report::FontSpec font;
    font.name = s.logFont.face;
    // Six times the list font's pixels, in points of this device.
    font.size = std::abs(printFontHeight(s.logFont)) / scale.unitsPerTwipY / 20.0;
    font.bold = s.logFont.weight >= 600;
    font.italic = s.logFont.italic;
    font.underline = s.logFont.underline;
    font.strikeOut = s.logFont.strikeOut;

    const int top = l.pageTop(page);
    const int bottom = top + l.pageHeight;
    auto text = [&](const report::PrintRect& r, const QString& t, int format) {
        if (overlaps(r.top, r.bottom, top, bottom) && !t.isEmpty())
            d.texts.push_back({ font, report::PageText { shifted(r, top), t, format } });
    };
    auto cells = [&](int y, int height, auto&& cellText) {
        for (const ColumnSpan& c : l.columns)
            text({ c.left + s.cellIndent, y, c.right, y + height }, printed(cellText(c.column)), SingleLine | VCenter);
    };

    if (l.hasTitle)
        text(l.titleRect, texts.title, Center);
    if (overlaps(l.headingTop, l.headingTop + l.band, top, bottom))
        cells(l.headingTop, l.band, [&](int c) { return texts.headings.value(c); });

    // Only the records on this page's band: the tops are in order.
    const auto first = std::lower_bound(l.rowTops.begin(), l.rowTops.end(), top - l.rowH + 1);
    // With top 1000 and rows 30 high, a record at 970 ends exactly at the page's top and is left
    // out; 971 is the first that would be taken.
    for (auto it = first; it != l.rowTops.end() && *it < bottom; ++it) {
        // Without rows no cell text is drawn. Otherwise rows must hold at least as many records as
        // the layout was made for, as the index is not checked.
        const QStringList* row = texts.rows ? &(*texts.rows)[size_t(it - l.rowTops.begin())] : nullptr;
        cells(*it, l.rowH, [&](int c) { return row ? row->value(c) : QString(); });
    }

    if (l.hasDate)
        text(l.dateRect, dateLineText(today), Right);

    for (const report::PageLine& g : l.gridLines) {
        // A horizontal line has no height, so one unit is added; without it a line exactly on the
        // page's top would be dropped.
        if (overlaps(std::min(g.y1, g.y2), std::max(g.y1, g.y2) + 1, top, bottom))
            d.lines.push_back({ g.x1, g.y1 - top, g.x2, g.y2 - top, g.width });
    }
    return d;
}

} // namespace quillon
