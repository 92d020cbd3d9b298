#pragma once

#include "printdll/TablePrintLayout.h"

#include <QDate>

class QPrinter;

namespace quillon {

// The table's layout on this printer: its printable page, the printing font's height there and
// the list's column widths.
TablePrintLayout layoutForPrinter(
    QPrinter& printer, const PrintSettings& settings, const TableTexts& texts, const std::vector<int>& columnWidths);

// Prints the table on the printer, one sheet a page, with the page painter: the pages the printer
// was asked for (its from/to range; all when none). Returns the number of pages printed, 0 when
// the printer could not be painted on.
int printTable(QPrinter& printer, const PrintSettings& settings, const TableTexts& texts,
    const std::vector<int>& columnWidths, const QDate& today);

} // namespace quillon
