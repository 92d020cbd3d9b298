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
    if (output.isPrinter() && !settings.PrinterName.isEmpty())
        output.switchPrinter(settings.PrinterName);
    const int mergeMode = grid->mergeCells();

    GridPrintResult result;
    int runningWidth = 0;
    int runningHeight = 0;
    int fixedHeight = 0;
    result.ColPages = PaginateColumns(result.ColBreaks, settings, *grid, runningWidth);
    result.RowPages = PaginateRows(result.RowBreaks, settings, *grid, fixedHeight, runningHeight);

    const int pageCount = result.ColPages * result.RowPages;
    const bool allPages = page < 1 || page > pageCount;
    int onlyCol = 0;
    int onlyRow = 0;
    if (!allPages)
        pageOfNumber(page, result.RowPages, onlyCol, onlyRow);

    if (output.isPrinter()) {
        // The paper is the laid-out page, turned as it is laid out, so no part of it is cut off;
        // a paper the printer refuses leaves it with its own.
        output.setPage(settings.PageWidth, settings.PageHeight);
    } else {
        const double factor = allPages ? 2.0 : 1.0;
        output.sizePicture(factor * settings.PageWidth, factor * settings.PageHeight);
        output.clear();
    }

    const DeviceScale scale = output.scale();
    GridPrintCellTable cells(grid->rows(), grid->cols());
    BuildHeaderCells(cells, *grid, scale);

    const int colFrom = allPages ? 1 : onlyCol;
    const int colTo = allPages ? result.ColPages : onlyCol;
    const int rowFrom = allPages ? 1 : onlyRow;
    int rowTo = allPages ? result.RowPages : onlyRow;
    int lastColPage = colTo;
    if (allPages && !output.isPrinter()) {
        // The picture holds two pages across and two down; later pages would land outside it.
        rowTo = std::min(rowTo, 2);
        lastColPage = std::min(colTo, 2);
    }
    for (int colPage = colFrom; colPage <= lastColPage; ++colPage) {
        for (int rowPage = rowFrom; rowPage <= rowTo; ++rowPage) {
            int x0 = settings.BodyLeft;
            int y0 = settings.BodyTop;
            if (!output.isPrinter() && allPages) {
                x0 = platform::roundHalfEvenToInt(double(settings.PageWidth) * (colPage - 1) + settings.BodyLeft);
                y0 = platform::roundHalfEvenToInt(double(settings.PageHeight) * (rowPage - 1) + settings.BodyTop);
            } else if (!output.isPrinter()) {
                output.clear();
            }
            const PageRef ref { rowPage, colPage };
            BuildBodyCells(cells, *grid, scale, ref, result.ColBreaks, result.RowBreaks);
            ApplyCellMerge(cells, mergeMode, *grid, ref, result.ColBreaks, result.RowBreaks);
            const PageDrawing drawing = DrawGridPage(*grid, scale, settings, x0, y0, cells, result.RowBreaks,
                result.ColBreaks, ref, fixedHeight, result.RowPages);
            output.drawPage(drawing);
            if (!output.isPrinter())
                output.outlinePage(x0 - settings.BodyLeft, y0 - settings.BodyTop,
                    x0 - settings.BodyLeft + double(settings.PageWidth),
                    y0 - settings.BodyTop + double(settings.PageHeight));
            QCoreApplication::processEvents();
            if (output.isPrinter())
                output.newPage();
        }
    }
    if (output.isPrinter())
        output.endDoc();
    return result;
}

QString printErrorText(const PrintError& error)
{
    return QString::number(error.number()) + QStringLiteral("\r\n") + error.source() + QStringLiteral("\r\n")
        + error.description();
}

void ShowPrintError(QWidget* parent)
{
    const PrintError error = toPrintError(std::current_exception());
    ui::message(printErrorText(error), QStringLiteral("错误提示"), ui::Icon::Information, ui::Buttons::Ok, parent);
}

} // namespace report
