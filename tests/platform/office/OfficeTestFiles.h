// Zip packages assembled part by part and raw byte files for the workbook tests.
#pragma once

// Small files for the workbook tests: zip packages assembled part by part, so a test can make an
// .xlsx with exactly the XML it needs (or a broken one), and raw byte files.

#include "platform/office/Workbook.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace officetest {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// Writes a zip holding the parts, in order.
void writeZip(const QString& path, const Parts& parts);
void writeBytes(const QString& path, const QByteArray& bytes);
// Writes a zip of the parts with one part made of `head`, `unit` repeated `count` times and
// `tail`: the unit is deflated once and its blocks repeated, so a part of gigabytes takes a moment
// and a few megabytes to write.
// `claimedSize`: the part's inflated size as the archive gives it, in place of the true one, in the
// zip64 extension's fields (as a zip bomb lies about it).
void writeZipWithRepeatedPart(const QString& path, const Parts& parts, const QString& name, const QByteArray& head,
    const QByteArray& unit, quint64 count, const QByteArray& tail, std::optional<quint64> claimedSize = std::nullopt);
QByteArray readBytes(const QString& path);

// Whether the process `pid` runs (a zombie has ended), as /proc shows it.
bool processRuns(qint64 pid);
// Waits, within a bound, for a killed process to be taken down (a moment after the kill); whether
// it was.
bool processEnds(qint64 pid);
// A kept calculation profile at `folder` as the sandbox keeps one (a build id and the list of the
// kept files with their sizes and digests), so that a calculation's own run is its first.
void keepCalculationProfile(const QString& folder);

// An order as web back-ends and XSLT reports write it in an XML workbook, two <Row>s: a truth value,
// a text with a superscript and a bold run, an error value, a date of January 1900 (style "day").
QByteArray spreadsheetMlOrderRows();

// The processes below `pid`, as the machine's /proc shows them.
std::vector<pid_t> descendants(pid_t pid);

// The parts of a minimal one-sheet .xlsx around the given sheetData content, with an optional
// styles part (cellXfs) and shared strings.
Parts minimalXlsx(const QByteArray& sheetData, const QByteArray& cellXfs = {}, const QByteArray& sharedStrings = {},
    const QByteArray& workbookPr = {});

// The parts of a minimal .docx: `body` is the content of <w:body> (the namespaces w, r, wp, wps,
// mc, v and a are declared), `header` and `footer` the content of a header and a footer part,
// each left out when empty; a style sheet and a picture stand in for the parts a filler must
// leave alone.
Parts minimalDocx(const QByteArray& body, const QByteArray& header = {}, const QByteArray& footer = {});
// The text of each paragraph of a .docx part, in document order, a paragraph in a text box after
// the paragraph that holds the box; a break reads "\n" and a tab "\t".
QStringList docxParagraphs(const QByteArray& partXml);

// The entries of a zip as name -> bytes, for comparing packages.
std::vector<std::pair<QString, QByteArray>> readZip(const QString& path);
// One entry's bytes; null when the zip has no such entry.
QByteArray zipEntry(const QString& path, const QString& name);

// A cell as a test expects to read it back: its displayed text and its kind.
struct ExpectedCell {
    int row;
    int column;
    const char* text;
    office::CellKind kind;
};
void expectCells(const office::Sheet& sheet, std::initializer_list<ExpectedCell> cells);
// Each piece stands in the text, after the one before it.
void expectInOrder(const QByteArray& text, const QList<QByteArray>& pieces);

QString fixturePath(const QString& name);

// The message a workbook is refused with on opening; fails the test when the file opens.
QString refusal(const QString& file);

// The rows of a separated-text file as Python's csv module reads them (the tests' oracle for text
// files and for LibreOffice's csv export); fails the test and gives none when Python cannot.
QList<QStringList> csvRowsByPython(const QString& file, const QString& encoding = QStringLiteral("utf-8"),
    const QString& separator = QStringLiteral(","));

} // namespace officetest
