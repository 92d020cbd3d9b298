/*
 * Turns each outcome of opening a workbook for import into a value: the workbook, "cancelled" for
 * an empty optional, or a WorkbookError's message. Other exceptions pass through to the test.
 */
#include "platform/import/OpenedForImport.h"

#include "platform/import/CalculatedWorkbook.h"
#include "platform/ui/Progress.h"
#include "support/ProgressScript.h"

namespace importtest {

std::variant<std::unique_ptr<office::Workbook>, QString> openForImport(const QString& file, const QString& sheetName)
{
    // Declared outside the try, so it outlives the Progress.
    testsupport::ProgressScript progressScript;
    try {
        ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
        std::optional<std::unique_ptr<office::Workbook>> opened
            = imports::openCalculatedWorkbook(progress, file, sheetName);
        if (!opened)
            return QStringLiteral("cancelled");
        return std::move(*opened);
    } catch (const office::WorkbookError& error) {
        return error.message();
    }
}

} // namespace importtest
