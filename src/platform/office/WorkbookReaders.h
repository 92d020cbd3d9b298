#pragma once

// The readers that fill the in-memory workbook, and the words they fail with. Opening a workbook
// (WorkbookOpen.cpp) picks one of them by the file's first bytes; the readers stand on the
// workbook interface and know nothing of what chooses them.

#include "platform/office/Workbook.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

namespace office::detail {

// "The file is damaged" in the words every reader uses.
QString damagedMessage(const QString& fileName);
// The same, saying where in the file: the part, the place in it, and what is wrong there. A
// character there that cannot be seen (a control, a format mark, a noncharacter) shows as its
// number, "U+0007": the file's own bytes, or an XML reader quoting them, never reach the message.
QString damagedMessage(const QString& fileName, const QString& where, const QString& what);
// The file holds more than this machine can keep in memory.
QString tooLargeMessage(const QString& fileName, const QString& where);

// The file would cost more work than any real workbook: more than `bytes` to inflate.
QString tooMuchWorkMessage(const QString& fileName, const QString& where, quint64 bytes);

// What a reader may hold in memory before it gives up on a file as too large.
size_t memoryBudget();

// The most characters a spreadsheet cell holds; a longer text is no cell of a real file.
constexpr qsizetype MaxCellCharacters = 32767;
// "The text is longer than a cell holds", in the words every reader uses.
QString tooLongText();

// The readers, each throwing WorkbookError for a file it cannot read.
std::unique_ptr<Workbook> readXlsx(const QString& path, size_t memoryLimit = memoryBudget());
// The same for an .xlsx package held in memory (decrypted), named in messages as the file `path`.
std::unique_ptr<Workbook> readXlsx(const QByteArray& package, const QString& path, size_t memoryLimit);
// Legacy .xls through the reader program beside this one (quorvella-xls), under its limits.
std::unique_ptr<Workbook> readXls(const QString& path, size_t memoryLimit = memoryBudget());
// The package of the encrypted .xlsx at `path` as readXls decrypts it to read it; empty for an .xls.
QByteArray readDecryptedPackage(const QString& path, size_t memoryLimit = memoryBudget());
// Text files: comma-, tab- or semicolon-separated text; a web page's tables and text; an XML
// workbook of the 2003 kind (SpreadsheetML). Web back-ends and marketplaces send each of them
// named .xls.
std::unique_ptr<Workbook> readCsv(const QString& path, size_t memoryLimit = memoryBudget());
// Text split at tabs only, as a spreadsheet program opens a .txt file: a line without a tab is one
// cell, commas and all.
std::unique_ptr<Workbook> readTabSeparated(const QString& path, size_t memoryLimit = memoryBudget());
std::unique_ptr<Workbook> readHtmlTable(const QString& path, size_t memoryLimit = memoryBudget());
std::unique_ptr<Workbook> readSpreadsheetXml(const QString& path, size_t memoryLimit = memoryBudget());
// Whether a file whose first bytes are `head` (as Latin-1, lower case) is an XML workbook: its first
// element is a <Workbook> and it names the spreadsheet's namespace. A web page naming that
// namespace, as a spreadsheet program's own page does, is none.
bool opensSpreadsheetXml(QStringView head);
// The workbook in the reader program's stream (xlsreader/XlsCells.h); WorkbookError naming
// `path` as damaged when the stream is not one.
std::unique_ptr<Workbook> readXlsCellStream(
    const QByteArray& stream, const QString& path, size_t memoryLimit = memoryBudget());
// The reader program beside the running program (links resolved), and nowhere else.
QString xlsReaderProgram();

} // namespace office::detail
