/*
 * Builds the titles of a warehouse page's list and carries the grid to paper or to a CSV file. The
 * title functions only join texts into a GridReportTitles: PrintGridReport takes its printTitle,
 * while ExportGridCsv takes exportTitle and commas, so the two outputs can be named differently.
 * The export runs path, overwrite question, cell copy and write in that order, and turns a failure
 * into a message and an empty return.
 */
#include "warehouse/stock/GridReport.h"
#include "platform/FolderFiles.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "report/FlexGrid.h"
#include "report/frm_PrinterConfig.h"
#include "warehouse/stock/GridExport.h"

#include <QFileInfo>

namespace warehouse {

// With caption "库存" and warehouse "A", single gives "库存------A库存明细表"; otherwise the name is left
// out and the title is "库存------总库存量明细表".
GridReportTitles stockListTitles(const QString& caption, const QString& warehouseName, bool single)
{
    GridReportTitles titles;
    titles.printTitle = caption + QStringLiteral("------")
        + (single ? warehouseName + QStringLiteral("库存明细表") : QStringLiteral("总库存量明细表"));
    titles.exportTitle = warehouseName;
    titles.commas = 4;
    return titles;
}

GridReportTitles countSheetTitles(const QString& caption, const QString& warehouseName, bool single)
{
    GridReportTitles titles;
    titles.printTitle
        = caption + (single ? warehouseName + QStringLiteral("库存盘点表") : QStringLiteral("总的库存盘点表"));
    titles.exportTitle = single ? warehouseName + QStringLiteral("库存盘点") : QStringLiteral("总的库存盘点");
    titles.commas = 6;
    return titles;
}

// Sets the print title alone: exportTitle stays empty and commas keeps its default of 4.
GridReportTitles balanceSheetTitles(const QString& caption, const QString& warehouseName)
{
    GridReportTitles titles;
    titles.printTitle = caption + warehouseName + QStringLiteral("货物平衡表");
    return titles;
}

QString reportDateLine(const QDate& today)
{
    return QStringLiteral("日期:") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("\r\n");
}

bool PrintGridReport(report::FlexGrid* grid, const GridReportTitles& titles, QWidget* parent, const QDate& today)
{
    return report::frm_PrinterConfig::printReport(
        grid, titles.printTitle, reportDateLine(today), report::flexAlignCenterCenter, parent);
}

QString ExportGridCsv(report::FlexGrid* grid, const GridReportTitles& titles, QWidget* parent, const QDate& today)
{
    // rows() counts the heading, so 1 means a grid without data: no path is made and no question
    // asked.
    if (grid->rows() <= 1)
        return {};
    try {
        const QString path = exportFilePath(titles.exportTitle, today);
        // Only the program's own file is offered for overwriting: a link, pipe or folder planted at
        // the name is refused before anything is asked.
        if (platform::FolderFiles::holding(path, platform::Place::ShopFolder).holdsFile(QFileInfo(path).fileName())
            && ui::message(QStringLiteral("导出文件已存在,是否继续(如继续,将覆盖原文件)?"),
                   QStringLiteral("关键操作的确认"), ui::Icon::None, ui::Buttons::OkCancel, parent)
                != ui::Answer::Ok)
            return {};
        std::vector<QStringList> rows;
        rows.reserve(size_t(grid->rows()));
        const report::FlexGridModel& model = grid->grid();
        // Starting at row 0 takes the heading along, which gridCsvBytes expects first.
        for (int row = 0; row < model.rows(); ++row) {
            QStringList cells;
            cells.reserve(model.cols());
            for (int column = 0; column < model.cols(); ++column)
                cells << model.textMatrix(row, column);
            rows.push_back(std::move(cells));
        }
        writeExportFile(path, gridCsvBytes(titles.exportTitle, titles.commas, rows));
        ui::message(QStringLiteral("导出为Excel文件完成\r\n导出文件全路径文件名为：") + path,
            QStringLiteral("操作结果报告"), ui::Icon::None, ui::Buttons::Ok, parent);
        return path;
    } catch (const std::exception& error) {
        // A refused target or failed write ends here; the empty path returned is the same as after
        // a cancelled question.
        ui::reportHandlerFailure(QStringLiteral("XPBut_DCExcel_Click："), error, parent);
        return {};
    }
}

} // namespace warehouse
