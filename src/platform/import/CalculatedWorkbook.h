#pragma once

// A workbook as an import reads it: with the values a spreadsheet program shows. Programs that
// write workbooks without calculating them (scripts, web back-ends) leave a formula's result out,
// or write 0 and ask to be calculated when the file is opened; the import would store an amount
// empty or 0 without a word. Such a workbook is handed to a LibreOffice of its own, sealed off from
// every other file and the network (office::calculateInSandbox), which calculates every formula and
// saves a copy. The workbook is still read as the program reads the file; the copy gives only the
// results of the formulas the file left without one (imports::withCalculatedResults), its sheets
// matched to the file's by their places. Where LibreOffice cannot do that, the workbook is refused
// by reason, naming the cells; a refusal never sends the shop to calculate the file elsewhere,
// save for a function LibreOffice lacks whose result the file does not hold.

#include "platform/office/Workbook.h"

#include <memory>
#include <optional>

namespace office {
class StartedCalculation;
class WorkbookFile;
}

namespace ui {
class Progress;
}

namespace imports {

// Reads `fileName` on a worker under `progress` and, when the formulas of the sheet to be read
// (`sheetName`) need calculating, waits for LibreOffice on the worker (the window's events flow
// meanwhile) and takes their results from its copy; other sheets do not decide. Formulas that
// reach other workbooks refuse the calculation; where each of them stores a result and nothing
// else wants calculating, the sheet is read with those results, as a spreadsheet shows them.
// Where LibreOffice cannot compute a function the file uses, the result the file stores is kept
// (withCalculatedResults). Nothing when the operator cancelled; LibreOffice is then killed at
// once. A sandbox `startedAhead` (when the file dialog opened) calculates the workbook when it
// needs calculating, and is ended unused otherwise. Throws office::WorkbookError for a file that
// cannot be read, and uncalculatedRefusal's error when the formulas could not be calculated.
std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(
    ui::Progress& progress, const QString& fileName, const QString& sheetName);
std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(ui::Progress& progress, const QString& fileName,
    const QString& sheetName, std::unique_ptr<office::StartedCalculation> startedAhead);
// The same for a file opened already: the reader and the copy LibreOffice is handed both read
// through its one descriptor, so they read the same file whatever stands at its name meanwhile.
std::optional<std::unique_ptr<office::Workbook>> openCalculatedWorkbook(ui::Progress& progress,
    const std::shared_ptr<const office::WorkbookFile>& file, const QString& sheetName,
    std::unique_ptr<office::StartedCalculation> startedAhead);

// The refusal of a workbook whose formulas have no results that could be read because LibreOffice
// lacks a function they use: the cells, why, and that a spreadsheet program that has it can save
// the results into the file.
office::WorkbookError uncalculatedRefusal(
    const QString& fileName, const office::UncalculatedFormulas& formulas, const QString& why);

} // namespace imports
