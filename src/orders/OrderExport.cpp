#include "orders/OrderExport.h"

#include "orders/OrderExportTemplate.h"
#include "platform/DataFolder.h"
#include "platform/DateText.h"
#include "platform/Decimal.h"
#include "platform/office/DocumentLock.h"
#include "platform/office/Workbook.h"
#include "platform/ui/Desktop.h"
#include "report/FlexGridModel.h"

namespace orders {

namespace {

    constexpr int LastExportedColumn = 11;
    // Grid columns whose texts go into the sheet as what they stand for.
    constexpr int PaymentTimeColumn = 1;
    constexpr int AmountColumn = 3;
    constexpr int PostageColumn = 5;

    // A grid text as the value a spreadsheet makes of it when it is typed into the cell: the
    // payment time a date, amount and postage numbers (so that a sum over them adds up), anything
    // else, and a time or amount that is no such thing, the text itself. Nothing for an empty text,
    // which leaves the template's cell as it is.
    QVariant exportValue(int column, const QString& text)
    {
        if (text.isEmpty())
            return {};
        if (column == PaymentTimeColumn) {
            if (const auto time = platform::parseDateTimeText(text))
                return *time;
        } else if (column == AmountColumn || column == PostageColumn) {
            try {
                // A workbook keeps every number as a binary double; its shortest text, which the
                // cell gets, is the amount's own.
                return platform::Decimal::fromText(text).toDouble();
            } catch (const platform::DecimalError&) {
                // Written as the text it is.
            }
        }
        return text;
    }

} // namespace

QString exportWorkingCopyPath() { return platform::dataPath(OrderExportWorkingCopyName); }

QString exportOrderGrid(const report::FlexGridModel& grid)
{
    const QString workingCopy = exportWorkingCopyPath();
    if (office::DocumentLock(workingCopy).isHeld())
        throw office::WorkbookError(
            QStringLiteral("“%1”正在电子表格程序中打开，请先关闭它再导出").arg(OrderExportWorkingCopyName));

    office::XlsxTemplateWriter writer(ensureOrderExportTemplate());
    const int lastColumn = std::max(0, std::min(grid.cols() - 1, LastExportedColumn));
    const int offset = OrderExportFirstDataRow - 1; // grid row 1 is sheet row 9
    writer.setRows(OrderExportSheetName, OrderExportFirstDataRow, std::max(0, grid.rows() - 1), lastColumn,
        [&grid, offset](int row, int column) { return exportValue(column, grid.textMatrix(row - offset, column)); });
    writer.save(workingCopy);
    return workingCopy;
}

void showWorkbook(const QString& path)
{
    if (!ui::openFile(path))
        throw office::WorkbookError(QStringLiteral("没有能打开“%1”的电子表格程序").arg(path));
}

} // namespace orders
