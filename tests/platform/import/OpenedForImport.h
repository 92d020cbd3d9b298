// The workbook as the import opens it, for the tests of the calculation.
#pragma once

#include "platform/office/Workbook.h"

#include <memory>
#include <variant>

namespace importtest {

// The workbook as the import opens `file` for reading `sheetName` (imports::openCalculatedWorkbook
// under a scripted progress), or the refusal's text; "cancelled" when the progress was cancelled.
std::variant<std::unique_ptr<office::Workbook>, QString> openForImport(const QString& file, const QString& sheetName);

} // namespace importtest
