#pragma once

// Printing and exporting the list a page's grid shows: the print goes through the report print
// dialog with the list's titles, the export writes the grid into OutPut as a GBK comma-separated
// file, asking before it replaces an earlier file of the same name. A grid with its heading row
// only does neither.

#include <QDate>
#include <QString>

class QWidget;

namespace report {
class FlexGrid;
}

namespace warehouse {

// The titles and file name of one page's list.
struct GridReportTitles {
    QString printTitle; // Title1 of the report
    QString exportTitle; // the list title T of the file's name and first line
    int commas = 4; // N, the commas before the title in the first line
};

// The stock page's titles: `single` when "单个仓库名称" is chosen.
GridReportTitles stockListTitles(const QString& caption, const QString& warehouseName, bool single);

// The stock-taking page's titles: `single` when "单个仓库名称" is chosen.
GridReportTitles countSheetTitles(const QString& caption, const QString& warehouseName, bool single);

// The balance page's print title: caption, warehouse name and "货物平衡表" run together.
GridReportTitles balanceSheetTitles(const QString& caption, const QString& warehouseName);

// "日期:<yyyy-mm-dd>" and CR LF, the report's subtitle.
QString reportDateLine(const QDate& today);

// Hands the grid to the report print dialog with Title1 and the date line; false for a grid with
// its heading row only (nothing opens).
bool PrintGridReport(
    report::FlexGrid* grid, const GridReportTitles& titles, QWidget* parent, const QDate& today = QDate::currentDate());

// Writes the grid to OutPut/<T>报表<yyyymmdd>.csv after the overwrite question, and reports the
// result or the failure. Returns the file written, or "" when nothing was written.
QString ExportGridCsv(
    report::FlexGrid* grid, const GridReportTitles& titles, QWidget* parent, const QDate& today = QDate::currentDate());

} // namespace warehouse
