#include "orders/OrderExport.h"

#include "orders/OrderExportTemplate.h"
#include "platform/DateText.h"
#include "platform/Decimal.h"
#include "platform/RunFolder.h"
#include "platform/office/DocumentLock.h"
#include "platform/office/Workbook.h"
#include "platform/ui/Desktop.h"
#include "report/FlexGridModel.h"

#include <cstdint>
#include <optional>

namespace orders {

namespace {

    constexpr int LastExportedColumn = 11;
    // Grid columns whose texts go into the sheet as what they stand for.
    constexpr int PaymentTimeColumn = 1;
    constexpr int AmountColumn = 3;
    constexpr int PostageColumn = 5;

    // The units (ten-thousandths) of an amount written plainly, "-12" or "10.50": what
    // Decimal::fromText makes of it, read here without its general reader, which takes every other
    // form (blanks, '+', digit groups, exponents, more than four places or fourteen digits).
    std::optional<std::int64_t> plainUnits(QStringView text)
    {
        const char16_t* p = text.utf16();
        const char16_t* const end = p + text.size();
        const bool negative = p != end && *p == u'-';
        if (negative)
            ++p;
        const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
        std::int64_t whole = 0;
        int digits = 0;
        for (; p != end && isDigit(*p); ++p, ++digits)
            whole = whole * 10 + (*p - u'0');
        if (digits == 0 || digits > 14)
            return std::nullopt;
        std::int64_t fraction = 0;
        int places = 0;
        if (p != end && *p == u'.') {
            for (++p; p != end && isDigit(*p); ++p, ++places)
                fraction = fraction * 10 + (*p - u'0');
            if (places == 0 || places > platform::Decimal::Places)
                return std::nullopt;
        }
        if (p != end)
            return std::nullopt;
        for (int i = places; i < platform::Decimal::Places; ++i)
            fraction *= 10;
        const std::int64_t units = whole * platform::Decimal::UnitsPerOne + fraction;
        return negative ? -units : units;
    }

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
                const auto units = plainUnits(text);
                return (units ? platform::Decimal::fromUnits(*units) : platform::Decimal::fromText(text)).toDouble();
            } catch (const platform::DecimalError&) {
                // Written as the text it is.
            }
        }
        return text;
    }

} // namespace

QString exportWorkingCopyPath() { return platform::accountPath(OrderExportWorkingCopyName); }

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
