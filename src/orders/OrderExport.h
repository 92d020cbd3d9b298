#pragma once

// The Excel export of the order query: the listed orders go into a fresh copy of the export
// template, temp.xlsx in the account's own folder (RunFolder.h: never the shared data folder, where
// a colleague could swap it before the spreadsheet program opens it), from row 9 on, and that copy
// is shown in the desktop's spreadsheet program for the user to go on with. The program never saves
// it again.

#include <QString>

namespace report {
class FlexGridModel;
}

namespace orders {

// The working copy the export writes: temp.xlsx in the account folder.
QString exportWorkingCopyPath();

// Writes grid rows 1 to the last, columns 1 to 11 (the hidden key in column 0 is left out), into
// sheet 资料信息表 of a fresh copy of the template, grid row i to sheet row i + 8 and grid column j
// to sheet column j, replacing an older working copy. Returns the working copy's path.
// The payment time goes in as a date, amount and postage as numbers, as a spreadsheet program
// makes them of those texts; every other cell as the text the grid shows. Empty texts write nothing.
// A LibreOffice lock on the working copy that no running program holds any more is removed.
// Throws office::WorkbookError when the template is unreadable, the sheet is missing, or the working
// copy is open in a spreadsheet program or cannot be written; an older copy then stays as it was.
QString exportOrderGrid(const report::FlexGridModel& grid);

// Shows the workbook in the desktop's spreadsheet program; throws office::WorkbookError when no
// program could open it.
void showWorkbook(const QString& path);

} // namespace orders
