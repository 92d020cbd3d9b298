#pragma once

// The tables of an .xlsx sheet (its table parts, xl/tables/tableN.xml) and the references their
// formulas make to them. A spreadsheet program resolves a structured reference without a table's
// name ("[金额]", "[#Totals]", "[@金额]") to the table the formula stands in, and .NET libraries
// write a totals row that way; LibreOffice takes the bracket for another workbook's number and the
// formula for a link. Such a reference is given its table's name where the workbook is handed to
// LibreOffice, as a spreadsheet program itself writes it.

#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

namespace office::detail {

class ZipReader;

struct SheetTable {
    QString name; // the name formulas use (displayName)
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    // The names the table part gives its columns; nameColumnsByHeader() adds the header row's.
    QStringList columns;
    // Whether its first row is a header row (headerRowCount is not 0).
    bool headerRow = true;

    bool holds(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

// The tables of the sheet part `sheetPath`, as its relationships name them; a table part without
// a name or a range is none. Throws WorkbookError for a part that is not well-formed.
std::vector<SheetTable> sheetTables(const ZipReader& zip, const QString& sheetPath, const QString& fileName);

// The texts of the shared-string items numbered `wanted` of the part `path` (rich text runs joined,
// phonetic runs left out), read only as far as the last of them. Throws WorkbookError for a part
// that is not well-formed.
std::map<quint32, QString> sharedTexts(
    const ZipReader& zip, const QString& path, const std::set<quint32>& wanted, const QString& fileName);

// A spreadsheet program names a table's columns by its header cells, whatever names the table part
// gives them (it writes them back on saving): `headerTexts`, one for each column in order, join the
// names a reference may use; an empty one (a blank header cell) adds nothing.
void nameColumnsByHeader(SheetTable& table, const QStringList& headerTexts);

// `formula` (as the file stores it, without "=") with each structured reference that names no table
// given `table`'s name: a bracket that follows no name, holding one of the table's columns, a
// special item ("#Totals") or a reference of its own ("[#This Row],[金额]", "@金额"). Texts in
// quotes, quoted sheet names and another workbook's number ("[1]Sheet1!A1") are left as they are.
QString withTableName(const QString& formula, const SheetTable& table);

} // namespace office::detail
