#pragma once

// Reading workbooks the way the imports need them: a named sheet, its used range, and each cell
// as the text a spreadsheet program would show for it. Reads .xlsx, legacy .xls and .csv
// (UTF-8, GBK or UTF-16; comma, tab or semicolon between fields), and what is sent named .xls
// without being one: a web page's first table, an XML workbook of the 2003 kind, separated text.
// A CSV file or a web page is its own one sheet, named after the file without its extension
// ("订单.csv" -> "订单") and found under any sheet name asked for, and its fields are kept
// exactly as written (no number or date conversion, so leading zeros, long order numbers and a
// leading apostrophe survive; a field written ="0123" shows 0123, as in a spreadsheet).
// The used range spans the cells present in the file: in .xlsx every cell element, blank
// formatted ones included; in .xls from the first cell with a value to the recorded dimensions;
// in .csv the non-empty fields. It need not start at A1.

#include "platform/ErrorText.h"
#include "platform/office/CellText.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace office {

// Anything that makes a file unreadable as a workbook: missing, not a workbook, damaged. Its
// source, when shown, is "Excel".
class WorkbookError : public platform::SourcedError {
public:
    explicit WorkbookError(const QString& message);
    const QString& message() const { return description(); }
};

// Rows and columns are numbered from 1, as in a spreadsheet. An empty sheet has lastRow 0.
struct CellRange {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 0;
    int lastColumn = 0;
    bool isEmpty() const { return lastRow < firstRow || lastColumn < firstColumn; }
};

// What a cell holds, for callers that must tell a value apart from its text (an error value
// such as #N/A shows as text but is no value an import can store).
enum class CellKind : quint8 { Empty, Text, Number, Date, Boolean, Error };

class Sheet {
public:
    virtual ~Sheet() = default;
    virtual QString name() const = 0;
    virtual CellRange usedRange() const = 0;
    // The displayed text of a cell; "" for an empty cell or one outside the used range.
    // Any number format other than a date or time one shows the value in General form, as the
    // value's own text would ("0.00" on 12.5 gives "12.5").
    // Text of each kind: Text as stored (a CSV field exactly as written, leading apostrophe
    // included); Number as General shows it, 15 significant digits ("12.5", "13812345678",
    // "1.23456789012346E+17"); Date as "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" when it has a time of
    // day, "HH:mm:ss" for a time alone or under a time-of-day format, hours on past 24 under a
    // duration format ("255:10:10"); Boolean as "TRUE"/"FALSE"; Error as shown ("#N/A").
    virtual QString cellText(int row, int column) const = 0;
    virtual CellKind cellKind(int row, int column) const
    {
        return cellText(row, column).isEmpty() ? CellKind::Empty : CellKind::Text;
    }
    // The number a Number or Date cell holds, a date as its serial in the sheet's date system, where
    // the sheet keeps it: the number itself, not what its text shows (a time of day without its
    // days, a date to the second). Nothing for other cells.
    virtual std::optional<double> cellNumber(int /*row*/, int /*column*/) const { return std::nullopt; }
};

// Formula cells of one sheet whose results the file does not hold: programs that write workbooks
// without calculating them (scripts, web back-ends) leave the result out or empty, or write 0 and
// ask to be calculated when the file is opened. `count` counts them all; `cells` names the first
// few, as "订单!E2".
struct UncalculatedFormulas {
    static constexpr qsizetype MostNamed = 10;
    struct Place {
        int row = 0;
        int column = 0;
        auto operator<=>(const Place&) const = default;
    };
    qsizetype count = 0;
    QStringList cells;
    // Of those, the cells whose stored value is only what the writer put in place of a result
    // (none, an empty one, a 0 under "calculate on open"), in order of rows, then columns: such a
    // value is never one to show. The others hold a result the writer calculated itself, though
    // the file asks to be calculated again.
    std::vector<Place> placeholders;
    // Every one of them, placeholders or not, in the same order: where a calculation's results go.
    std::vector<Place> places;
    // Of the placeholders, those whose stored value is an empty text (the .xls form stores no
    // formula without a result, and libraries write an empty text in its place): what a spreadsheet
    // shows as an empty cell where it does not calculate the formula, as it does a link's.
    std::vector<Place> emptyTexts;

    // Of them, those whose own number format the reader knows, with that format: a calculated
    // result shows by it, as the spreadsheet program shows a file it opens (a General cell its
    // number, whatever the formula), not by the format LibreOffice infers for it. In order of
    // rows, then columns.
    std::vector<std::pair<Place, detail::DateForm>> ownForms;

    bool isEmpty() const { return count == 0; }
    // What the file holds for these formulas, as a refusal says it after "单元格…是公式，": no
    // result, or a result the file itself says is stale (a spreadsheet calculates it again on
    // opening), or some of each.
    QString storedResults() const;
    bool isPlaceholder(int row, int column) const;
    bool holdsEmptyText(int row, int column) const;
    // Counts the formula at row, column of `sheetName`; cells come row by row, as readers meet them.
    // An `emptyText` is a placeholder too.
    void add(const QString& sheetName, int row, int column, bool placeholder, bool emptyText = false);
    // The own number format of the formula at row, column, counted by add() before.
    void showBy(int row, int column, detail::DateForm form);
    // The own number format of the formula at row, column; nothing where the reader did not say.
    std::optional<detail::DateForm> ownForm(int row, int column) const;
};

// A formula of a sheet as the program read it: its cell and its text in A1 form, with its "="
// ("=IF($D$2,\"已付\",\"未付\")").
struct SheetFormula {
    int row = 0;
    int column = 0;
    QString text;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    // Opens by the file's content (zip = xlsx, OLE2 = xls); a .csv or .xls that is neither is read
    // as the text it holds (a web page, an XML workbook or separated text).
    // Throws WorkbookError naming the file, and for a damaged or too large one the place in it.
    static std::unique_ptr<Workbook> open(const QString& path);

    // The formula cells of the named sheet whose shown values the file does not hold: those
    // without a usable result, and every formula cell of a workbook that asks to be calculated when
    // opened. None for a sheet there is not, nor for kinds of file that always hold their results.
    // Only the sheet an import reads decides whether the workbook needs calculating.
    virtual const UncalculatedFormulas& uncalculatedFormulas(const QString& sheetName) const;
    // Every formula of the named sheet in A1 form, for the copy a calculation is made from
    // (writeCalculationCopy); nullptr where the reader keeps none, and LibreOffice reads the file.
    virtual const std::vector<SheetFormula>* formulas(const QString& /*sheetName*/) const { return nullptr; }
    // Whether the workbook counts its dates from 1904 (the spreadsheet program for the Mac's old
    // default), which a formula's arithmetic on dates follows.
    virtual bool date1904() const { return false; }

    virtual QStringList sheetNames() const = 0;
    // Every sheet the workbook lists, in its order: those of sheetNames() and those that hold no
    // cells to read (chart sheets, dialog and macro sheets), which a spreadsheet program opens as
    // sheets of their own. What another program's copy of the workbook is matched with, sheet for
    // sheet. sheetNames() where the workbook lists no others.
    virtual QStringList listedSheetNames() const { return sheetNames(); }
    // Why a sheet the workbook lists cannot be read, as the message of a WorkbookError (its part
    // is not in the file), while the workbook's other sheets are read; empty for a sheet that
    // reads, and for one there is not. Such a sheet is none of sheetNames().
    virtual QString sheetRefusal(const QString& /*name*/) const { return {}; }
    // The sheet of that name, compared without regard to case; nullptr when there is none.
    // A CSV file's one sheet answers to every name.
    virtual const Sheet* sheet(const QString& name) const = 0;
};

// Sheet names compare as a spreadsheet program compares them, without regard to case: the key a
// name is looked up by, and the place of the first of `names` that matches `name` (-1 for none).
// Every look-up of a sheet by name goes through these, so that a workbook holding "Data" and
// "data" gives the same one whichever way it was read.
QString sheetNameKey(const QString& name);
qsizetype sheetPosition(const QStringList& names, const QString& name);

// "A" -> 1, "Z" -> 26, "AA" -> 27; letters are case-blind; 0 for anything that is not letters.
int columnNumber(const QString& letters);
QString columnLetters(int number);

// Values setCell() and setRows() take besides the plain ones: a formula without a result, in A1
// form with its "=" ("=SUM(B2:B9)"), which a spreadsheet program calculates; an error value as a
// spreadsheet shows it ("#N/A").
struct CellFormula {
    QString text;
};
struct CellError {
    QString text;
};

// Fills a copy of an .xlsx template: sets cell values on named sheets and leaves everything else
// in the file (styles, other sheets, layout) as it was, so spreadsheet programs open the result.
class XlsxTemplateWriter {
public:
    // Cells of a block of rows, asked for while the file is written: row by row, left to right,
    // each once. Values as setCell() takes them, except that an invalid QVariant leaves the cell as
    // the template has it.
    using CellSource = std::function<QVariant(int row, int column)>;

    // Throws WorkbookError when the template cannot be read.
    explicit XlsxTemplateWriter(const QString& templatePath);
    ~XlsxTemplateWriter();
    XlsxTemplateWriter(const XlsxTemplateWriter&) = delete;
    XlsxTemplateWriter& operator=(const XlsxTemplateWriter&) = delete;

    // Text is written as text, numbers (int, qlonglong, double) as numbers. Throws WorkbookError
    // for an unknown sheet.
    // Also: bool as TRUE/FALSE; QDate/QDateTime as a date, in the cell's format when that shows
    // dates, else in a copy of it showing "yyyy-mm-dd" / "yyyy-mm-dd hh:mm:ss" (as text when the
    // workbook has no formats to copy); a number into a cell formatted as text gets a copy of the
    // format in General, so the cell counts as a number; an invalid or null QVariant empties the
    // cell. A new cell takes its row's or column's format, an existing one keeps its own. Text
    // loses XML-illegal control characters and is cut at the 32767 characters a cell can hold.
    // Rows and columns count from 1; others throw.
    void setCell(const QString& sheetName, int row, int column, const QVariant& value);
    // Rows firstRow .. firstRow + rowCount - 1, columns 1 .. columnCount of a sheet, taken from
    // `cells` while save() writes the file, so that the rows never sit in memory as a document.
    // They win over setCell() values in the same cells; a later block for the sheet replaces this
    // one. Throws WorkbookError for an unknown sheet or a block that leaves the sheet.
    void setRows(const QString& sheetName, int firstRow, int rowCount, int columnCount, CellSource cells);
    // Gives each formula inside a table a name for the table where its structured references name
    // none ("[金额]" becomes "订单[金额]", detail::withTableName), as a spreadsheet program takes
    // them; other formulas stay as they are. Whether any changed. Throws WorkbookError for a sheet or
    // a table part that cannot be read.
    bool nameTablesInFormulas();
    // Dates written from now on counted as LibreOffice counts them, from 1899-12-30 without the
    // 29 February 1900 that the spreadsheet program counts: days before 1 March 1900 one more, and
    // from day 0 on (a time of day alone). For the copy LibreOffice calculates, which would read
    // the spreadsheet program's count a day early.
    void countDatesAsLibreOffice();
    // Writes the filled workbook; throws WorkbookError on failure.
    void save(const QString& outputPath);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace office

Q_DECLARE_METATYPE(office::CellFormula)
Q_DECLARE_METATYPE(office::CellError)
