#pragma once

// What a calculation adds to a workbook: the results of the formulas the file left without one,
// and nothing else. Every other cell is read by the program's own readers, whatever LibreOffice
// makes of it when it loads the file (it takes a number after a date cell for a date, a truth
// value for nothing, a date without a style of its own for a serial number, cuts a text's
// superscript run off).
//
// LibreOffice calculates what a spreadsheet program calculates, save for functions it does not
// have (XLOOKUP, in the LibreOffice Debian ships): those cells come back "#NAME?". A writer that
// asks for a full calculation on opening may still have stored the right results (xlsxwriter does
// when told them), and a spreadsheet program would show those; a writer's placeholder (no result,
// an empty one, 0 under "calculate on open") is no result, and is never shown as one.

#include "platform/office/Workbook.h"

#include <memory>
#include <vector>

namespace imports {

// The workbook as the file holds it (`asStored`), each of its formula cells without a result
// showing the result in the sheet of LibreOffice's copy that calculated it: `calculated[i]` for
// the file's sheet i, nullptr for a sheet the copy lacks (read as the file holds it). A cell that
// comes back "#NAME?" shows the file's own result instead; where the file holds only a
// placeholder there, the cell stays among the sheet's uncalculated formulas, which the caller
// refuses. The sheets of `calculated` are only read during the call.
std::unique_ptr<office::Workbook> withCalculatedResults(
    std::shared_ptr<const office::Workbook> asStored, const std::vector<const office::Sheet*>& calculated);

// The workbook as the file holds it, its sheet `sheetName` read with the results the file stores
// (formulas that reach other workbooks, whose results a spreadsheet shows without updating them).
std::unique_ptr<office::Workbook> withStoredResults(
    std::shared_ptr<const office::Workbook> asStored, const QString& sheetName);

} // namespace imports
