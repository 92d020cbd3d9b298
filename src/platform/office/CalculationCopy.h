#pragma once

// The workbook LibreOffice calculates, written by the program from its own reading of the file.
// LibreOffice reads some files other than a spreadsheet program does: the XML workbook of the
// 2003 kind loses its truth values and error values, a text's superscript runs, and its dates of
// January and February 1900 a day. A formula reading such a cell would be calculated from what
// LibreOffice made of it. The copy holds instead each cell as the program read it (texts, numbers,
// truth values, error values, dates) and each formula without a result, so every input a formula
// reads is the one the shop's spreadsheet shows.

#include <QString>

namespace office {

class Workbook;

// Writes `reading` as an .xlsx at `path`: its sheets in their order under their names, every cell
// as read, every formula of Workbook::formulas, dates in the workbook's own date system (the 1900
// one as LibreOffice counts it, so that it reads the day written). False, with nothing written,
// where the reading keeps no formulas (or met what the copy would not hold: names a formula may
// use, array formulas) or its sheet names are none an .xlsx can hold (two alike but
// for case, one empty, too long or with a character a sheet name cannot have): LibreOffice then
// reads the file itself. Throws WorkbookError when the copy cannot be written.
bool writeCalculationCopy(const Workbook& reading, const QString& path);

} // namespace office
