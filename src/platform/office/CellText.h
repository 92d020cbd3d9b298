#pragma once

// How cell values become the text the imports see. One place, so that .xlsx, .xls and .csv
// agree: numbers as a spreadsheet's General format shows them, dates as yyyy-MM-dd (with
// " HH:mm:ss" when the value carries a time of day, "HH:mm:ss" alone for a pure time).

#include <QString>

namespace office::detail {

// Up to 15 significant digits, no trailing zeros, no ".0" on whole numbers; plain digits for
// 1E-5 <= |value| < 1E15, otherwise Excel's exponent form ("1.23456789012346E+17", "1E-06").
QString generalNumberText(double value);

// A date serial of the 1900 date system (or the 1904 one) as text; empty when the serial lies
// outside the years a spreadsheet can show, in which case callers show the number instead.
QString dateSerialText(double serial, bool date1904);

// Whether a number format shows its value as a date or time: the built-in date and time
// formats (14-22, 45-47 and the East-Asian ones 27-36, 50-58) and custom formats that hold
// y, m, d, h or s outside quotes, brackets and escapes.
bool isDateFormat(int numFmtId, const QString& formatCode);

// "2026-12-12T10:11:12" (the ISO form of a t="d" cell) in the same display as a serial.
QString isoDateText(const QString& iso);

} // namespace office::detail
