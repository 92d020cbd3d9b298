/*
 * Runs a whole grid print and words its errors for the user. PrintGrid normalizes the settings,
 * cuts the grid into pages, opens the output, then builds, merges, lays out and hands over one
 * page at a time. One cell table serves the whole run: its header cells are built once, its body
 * cells again for each page drawn.
 */
#include "report/PrintClsMod.h"

#include "platform/Rounding.h"
#include "platform/ui/Dialogs.h"
#include "report/CellMerge.h"
#include "report/FlexGridModel.h"
#include "report/PageLayout.h"
#include "report/PrintOutput.h"

#include <QCoreApplication>

namespace report {

GridPrintResult PrintGrid(GridPrintSettings& settings, const FlexGridModel* grid, PrintOutput& output, int page)
{
    if (!grid)
        throw PrintError(PrintError::NoGrid, QStringLiteral("PrintClsMod"),
            QStringLiteral("对象变量或 With 块变量没有设置（没有要打印的表格）"));

    NormalizePrintSettings(settings);
    const int mergeMode = grid->mergeCells();

    GridPrintResult result;
    int runningWidth = 0;
    int runningHeight = 0;
    int fixedHeight = 0;
    // Both cuts come before output.begin, so a column or row that fits no page throws before the
    // output is started. Each count is at least 1, even for an empty grid.
    result.ColPages = PaginateColumns(result.ColBreaks, settings, *grid, runningWidth);
    result.RowPages = PaginateRows(result.RowBreaks, settings, *grid, fixedHeight, runningHeight);

    const int pageCount = result.ColPages * result.RowPages;
    // A number outside 1..pageCount means all pages. With 2 column pages and 3 row pages, page 5
    // is column page 2, row page 2, while 0 or 7 prints all six.
    const bool allPages = page < 1 || page > pageCount;
    int onlyCol = 0;
    int onlyRow = 0;
    if (!allPages)
        pageOfNumber(page, result.RowPages, onlyCol, onlyRow);

    const QString title = settings.Title1Text.simplified();
    output.begin({ settings.PageWidth, settings.PageHeight, allPages, settings.PrinterName,
        title.isEmpty() ? settings.Title2Text.simplified() : title });
    const DeviceScale scale = output.scale();
    GridPrintCellTable cells(grid->rows(), grid->cols());
    BuildHeaderCells(cells, *grid, scale);

    const int colFrom = allPages ? 1 : onlyCol;
    const int colTo = allPages ? result.ColPages : onlyCol;
    const int rowFrom = allPages ? 1 : onlyRow;
    const int rowTo = allPages ? result.RowPages : onlyRow;
    for (int colPage = colFrom; colPage <= colTo; ++colPage) {
        for (int rowPage = rowFrom; rowPage <= rowTo; ++rowPage) {
            const PageRef ref { rowPage, colPage };
            // An output may decline a page by giving no corner; its body cells are then not built.
            const std::optional<QPointF> corner = output.pageCorner(ref);
            if (!corner)
                continue;
            const int x0 = platform::roundHalfEvenToInt(corner->x() + settings.BodyLeft);
            const int y0 = platform::roundHalfEvenToInt(corner->y() + settings.BodyTop);
            BuildBodyCells(cells, *grid, scale, ref, result.ColBreaks, result.RowBreaks);
            ApplyCellMerge(cells, mergeMode, *grid, ref, result.ColBreaks, result.RowBreaks);
            output.drawPage(DrawGridPage(*grid, scale, settings, x0, y0, cells, result.RowBreaks, result.ColBreaks, ref,
                fixedHeight, result.RowPages));
            // Pending events run between pages, so their handlers must not destroy the grid,
            // settings or output, which are still in use here.
            QCoreApplication::processEvents();
        }
    }
    output.end();
    return result;
}

QString printErrorText(const PrintError& error)
{
    return QString::number(error.number()) + QStringLiteral("\r\n") + error.source() + QStringLiteral("\r\n")
        + error.description();
}

void ShowPrintError(QWidget* parent)
{
    // Call this from within a catch block: elsewhere current_exception gives a null pointer.
    const PrintError error = toPrintError(std::current_exception());
    ui::message(printErrorText(error), QStringLiteral("错误提示"), ui::Icon::Information, ui::Buttons::Ok, parent);
}

} // namespace report
