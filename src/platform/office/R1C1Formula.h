#pragma once

// Formulas of the XML workbook of the 2003 kind are written in R1C1 form, each reference counted
// from the formula's own cell ("=R2C4*RC[-1]", "=SUM(R[-3]C:R[-1]C)"); .xlsx and LibreOffice take
// A1 form.

#include <QString>
#include <QStringView>

namespace office::detail {

// `formula` of the cell at `row`, `column` (from 1) in A1 form: an absolute row or column with
// "$", a relative one without ("=R2C4*RC[-1]" in E5 is "=$D$2*D5"), a whole row or column as
// "2:2" or "D:D", a range of them as "2:3". Texts in quotes, quoted sheet names and what is in
// brackets elsewhere stay as written, and so do names and functions. A reference that leaves the
// sheet becomes "#REF!", as a spreadsheet program shows it.
QString a1Formula(QStringView formula, int row, int column);

} // namespace office::detail
