#pragma once

#include "printdll/PrintSettings.h"
#include "report/PageDrawing.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace quillon {

// What the table print is laid out from: the printable page of the device, the height of the
// printing font there (its text metrics), the list's column widths in screen pixels (0 leaves a
// column out), whether a title is printed and how many records follow the heading row.
struct TableLayoutInput {
    int pageWidth = 0;
    int pageHeight = 0;
    int tm = 0;
    std::vector<int> columnWidths;
    bool hasTitle = false;
    int rowCount = 0;
};

// A printed column: its text starts cellIndent right of `left` and is cut at `right`.
struct ColumnSpan {
    int column = 0;
    int left = 0;
    int right = 0;
    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

// The whole table printed as one tall drawing in printer device units, in which page p (from 1)
// is the band from (p - 1) x pageHeight to p x pageHeight: title band, heading row, the records
// (a record that would leave less than a row and the bottom margin below it moves to the next
// page, after its top margin), the date line (moved by the same rule, so it is never cut across
// two pages nor printed in the bottom margin) and the grid, framed anew on every page.
struct TablePrintLayout {
    int pageWidth = 0;
    int pageHeight = 0;
    double k = 4.0; // list pixels to printer units: the list font's height / 4
    int tm = 0;
    int lineH = 0;
    int rowH = 0;
    int band = 0; // one and a half rows: title, heading and date
    int limit = 0; // the right margin's edge
    int tableWidth = 0;
    int tableRight = 0;
    std::vector<int> listWidths; // screen pixels
    std::vector<int> printWidths; // list widths times k
    std::vector<ColumnSpan> columns;

    bool hasTitle = false;
    report::PrintRect titleRect;
    int headingTop = 0;
    std::vector<int> rowTops;
    std::vector<int> pageBreaks; // the records that start a page of their own
    bool hasDate = false;
    report::PrintRect dateRect;
    int gridEnd = 0; // the bottom of the last record, where the grid ends
    std::vector<report::PageLine> gridLines;
    int tableHeight = 0;
    int pagesDown = 0;

    // The band of a page, from 1.
    int pageTop(int page) const { return (page - 1) * pageHeight; }
};

// Frames are ruled two device units wide, the lines inside one unit.
constexpr int FrameLineWidth = 2;
constexpr int InnerLineWidth = 1;
// The title, date and grid frame start this far left of the left margin.
constexpr int FrameOutset = 10;
// Headings and cells are printed up to this many characters.
constexpr int MaxPrintedChars = 254;

TablePrintLayout layoutTable(const PrintSettings& settings, const TableLayoutInput& input);

// Pages needed for a drawing `tableHeight` high.
int pagesDown(int tableHeight, int pageHeight);
// The printing font's height: the list font's, six times.
int printFontHeight(const ListFont& font);

// The texts the table prints: the page title, the column headings and the records' cells.
struct TableTexts {
    QString title;
    QStringList headings;
    const std::vector<QStringList>* rows = nullptr;
};

// The date line's text: year, month and day without leading zeros.
QString dateLineText(const QDate& date);

// Page `page` (from 1) of the laid-out table as a drawing of its own band only, moved to the
// page's origin: what is drawn there by the page painter on the printer. `scale` gives the
// device's units per twip, so the printing font comes out six times the list font's height.
report::PageDrawing tablePage(const TablePrintLayout& layout, const PrintSettings& settings, const TableTexts& texts,
    int page, const report::DeviceScale& scale, const QDate& today);

} // namespace quillon
