#include "orders/OrderExport.h"

#include "platform/DataFolder.h"
#include "platform/office/OrderExportTemplate.h"
#include "platform/office/Workbook.h"
#include "platform/ui/Desktop.h"
#include "report/FlexGridModel.h"

#include <QFileInfo>

namespace orders {

namespace {

    constexpr int LastExportedColumn = 11;

    // LibreOffice marks a document it has open with ".~lock.<name>#" beside it. Writing the working
    // copy under an open workbook would pull the file away from the user's unsaved work.
    bool isOpenInSpreadsheetProgram(const QString& path)
    {
        const QFileInfo file(path);
        return QFileInfo::exists(file.absolutePath() + QStringLiteral("/.~lock.") + file.fileName() + QLatin1Char('#'));
    }

} // namespace

QString exportWorkingCopyPath() { return platform::dataPath(office::OrderExportWorkingCopyName); }

QString exportOrderGrid(const report::FlexGridModel& grid)
{
    const QString workingCopy = exportWorkingCopyPath();
    if (isOpenInSpreadsheetProgram(workingCopy))
        throw office::WorkbookError(
            QStringLiteral("“%1”正在电子表格程序中打开，请先关闭它再导出").arg(office::OrderExportWorkingCopyName));

    office::XlsxTemplateWriter writer(office::ensureOrderExportTemplate());
    const int lastColumn = std::min(grid.cols() - 1, LastExportedColumn);
    for (int row = 1; row < grid.rows(); ++row) {
        for (int col = 1; col <= lastColumn; ++col) {
            const QString text = grid.textMatrix(row, col);
            if (!text.isEmpty())
                writer.setCell(office::OrderExportSheetName, row + office::OrderExportFirstDataRow - 1, col, text);
        }
    }
    writer.save(workingCopy);
    return workingCopy;
}

void showWorkbook(const QString& path)
{
    if (!ui::openFile(path))
        throw office::WorkbookError(QStringLiteral("没有能打开“%1”的电子表格程序").arg(path));
}

} // namespace orders
