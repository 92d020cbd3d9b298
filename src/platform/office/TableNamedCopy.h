#pragma once

// The workbook handed to LibreOffice to calculate, with its tables' formulas named. A formula
// inside a table that names the table's columns without its name ("SUBTOTAL(109,[金额])" in a
// totals row, as .NET libraries write it) is the table's own to a spreadsheet program, but a link
// to another workbook to LibreOffice, which the calculation's seal then refuses.

#include <QString>

namespace office {

// `workbook`, or, where a formula of it inside a table names none, a copy of it in `folder` under
// its own file name in which each such formula names its table. A file that is no .xlsx, or none
// with such formulas, or one whose copy could not be written, is handed as it is: LibreOffice
// judges it. The copy's folder `tables` is made in `folder` as the program makes its own folders:
// throws platform::PlantedAtName when anything else stands at that name (a link is never written
// through), platform::FolderFileFailure when the system refuses.
QString tableNamedCopy(const QString& workbook, const QString& folder);

} // namespace office
