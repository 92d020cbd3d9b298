/*
 * Prints the laid-out table page by page on a QPrinter. printTable first gets the layout from
 * layoutForPrinter, which measures page and font on that same printer, then narrows the page
 * range, and only then starts the painter and draws each page from that one layout.
 */
#include "printdll/TablePrinter.h"

#include "report/PagePainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace quillon {

namespace {
    constexpr double TwipsPerInch = 1440.0;
}

TablePrintLayout layoutForPrinter(
    QPrinter& printer, const PrintSettings& settings, const TableTexts& texts, const std::vector<int>& columnWidths)
{
    const QFont font = settings.logFont.toFont(printFontHeight(settings.logFont));
    TableLayoutInput input;
    input.pageWidth = printer.width();
    input.pageHeight = printer.height();
    input.tm = QFontMetrics(font, &printer).height();
    input.columnWidths = columnWidths;
    input.hasTitle = !texts.title.isEmpty();
    input.rowCount = texts.rows ? int(texts.rows->size()) : 0;
    return layoutTable(settings, input);
}

int printTable(QPrinter& printer, const PrintSettings& settings, const TableTexts& texts,
    const std::vector<int>& columnWidths, const QDate& today)
{
    const TablePrintLayout layout = layoutForPrinter(printer, settings, texts, columnWidths);
    int from = 1;
    int to = layout.pagesDown;
    // fromPage is 0 when no range was set. On a table of 3 pages, a request for 2 to 5 prints 2
    // and 3.
    if (printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage());
    }
    // Checked before the painter begins, so an empty range starts no print job.
    if (from > to)
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const report::DeviceScale scale { printer.logicalDpiX() / TwipsPerInch, printer.logicalDpiY() / TwipsPerInch };
    const QRect pageRect(0, 0, layout.pageWidth, layout.pageHeight);
    for (int page = from; page <= to; ++page) {
        // begin already provides the first page, so newPage is called only between pages.
        if (page > from && !printer.newPage())
            break;
        painter.save();
        painter.setClipRect(pageRect);
        report::paint(tablePage(layout, settings, texts, page, scale, today), painter);
        painter.restore();
    }
    painter.end();
    return to - from + 1;
}

} // namespace quillon
