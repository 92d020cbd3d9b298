#pragma once

// LibreOffice calculates what a spreadsheet program calculates, save for functions it does not
// have (XLOOKUP, in the LibreOffice Debian ships): those cells come back "#NAME?". A writer that
// asks for a full calculation on opening may still have stored the right results (xlsxwriter does
// when told them), and a spreadsheet program would show those; a writer's placeholder (no result,
// an empty one, 0 under "calculate on open") is no result, and is never shown as one.

#include "platform/office/Workbook.h"

#include <memory>

namespace imports {

// The calculated workbook with, in `sheetName`, each "#NAME?" cell that the file as written
// (`asStored`) holds a result for showing that result instead. The cells where the file holds
// only a placeholder go into `unresolved` (named as "订单!E2"), which the caller refuses.
// `calculated` comes back unchanged when no cell needed the file's result.
std::unique_ptr<office::Workbook> keepStoredResults(const office::Workbook& asStored,
    std::unique_ptr<office::Workbook> calculated, const QString& sheetName, office::UncalculatedFormulas& unresolved);

} // namespace imports
