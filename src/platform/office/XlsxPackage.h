#pragma once

// The parts of an .xlsx package that both the reader and the template writer need: a read-only
// view of the zip, the package's relationships, and where the workbook keeps its sheets, shared
// strings and styles. The .docx filler reads its packages through the same zip view and
// relationships.

#include "platform/office/Workbook.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

struct zip;
struct zip_file;

namespace office::detail {

// A part inflating far past what it takes in the archive (ZipReader::MaxInflateRatio), as it will
// however often it is read again: a reader that tries another way after a failure gives up.
class InflationError : public WorkbookError {
public:
    using WorkbookError::WorkbookError;
};

// One entry of a zip, inflated piece by piece as it is read. A thread of its own inflates the
// next pieces while the reader works on the one before, a few pieces ahead at most; the archive
// must not be read otherwise while the stream lives.
class ZipEntryStream {
public:
    // `inflated` counts the bytes inflated from the archive for all its entries, against the
    // archive's bound on work, `maxInflated`; `maxBytes` bounds this entry's own.
    ZipEntryStream(struct zip_file* file, QString fileName, QString entry, quint64 size,
        std::shared_ptr<std::atomic<quint64>> inflated, quint64 maxInflated, quint64 maxBytes);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    // Up to `size` next bytes into `buffer`; 0 at the end of the entry. Throws WorkbookError
    // when the entry cannot be inflated or its check sum does not match.
    qint64 read(char* buffer, qint64 size);
    const QString& entry() const { return m_entry; }
    // The inflated size the archive gives for the entry: a hint, not a promise.
    quint64 size() const { return m_size; }
    // The inflated bytes handed out so far.
    quint64 bytesRead() const { return m_read; }

private:
    struct Inflater;
    quint64 m_size;
    quint64 m_read = 0;
    std::shared_ptr<std::atomic<quint64>> m_inflated;
    quint64 m_maxInflated;
    QString m_fileName;
    QString m_entry;
    std::unique_ptr<Inflater> m_inflater;
    quint64 m_maxBytes;
};

class ZipReader {
public:
    // Throws WorkbookError when the file is missing or no zip archive. `maxInflatedBytes` bounds
    // the bytes inflated from it by all reads and streams together.
    explicit ZipReader(const QString& path, quint64 maxInflatedBytes = MaxInflatedBytes);
    // The same for an archive held in memory (an encrypted workbook's package, decrypted), named
    // in messages by the file `path` it came from.
    ZipReader(const QByteArray& archive, const QString& path, quint64 maxInflatedBytes = MaxInflatedBytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Parts read whole and parsed into a document tree (the workbook, relationships, a template's
    // styles, the parts of a word-processor document) are small in every real file: those of
    // LibreOffice and of other programs' test workbooks stay well below 100 KB. A tree costs many
    // times its XML, so a larger part is refused before it is inflated.
    static constexpr quint64 MaxPartBytes = 8ull * 1024 * 1024;
    // A template's own sheet, which the template writer reads whole.
    static constexpr quint64 MaxSheetPartBytes = 512ull * 1024 * 1024;
    // The most bytes inflated from one archive, whatever reads them: the work a file can cause is
    // bounded even when its parts pass each bound of their own. A workbook of a million rows of
    // two dozen columns inflates to well under a gigabyte.
    static constexpr quint64 MaxInflatedBytes = 4ull * 1024 * 1024 * 1024;
    // A streamed part inflates to at most this many times the bytes it takes in the archive, once
    // past the floor. The sheets of real workbooks inflate ten to thirty times; blanks deflate to
    // a thousandth, so a few megabytes of them inflate to gigabytes that take seconds to read
    // through, and the sizes the archive gives for the part (which a bomb makes up) bound nothing.
    static constexpr quint64 MaxInflateRatio = 100;
    static constexpr quint64 InflateRatioFloorBytes = 64ull * 1024 * 1024;

    bool contains(const QString& entry) const;
    // The number of the entry a name finds, matched leniently as read() and stream() match it;
    // -1 when there is none. Two names that find one entry name one part.
    qint64 entryIndex(const QString& entry) const { return locate(entry); }
    // The entry's bytes; nullopt when there is no such entry. Throws WorkbookError when the
    // entry cannot be inflated (a damaged archive) or is larger than `maxBytes`, naming it.
    std::optional<QByteArray> read(const QString& entry, quint64 maxBytes = MaxPartBytes) const;
    // The entry to read piece by piece, however large; nullptr when there is no such entry.
    std::unique_ptr<ZipEntryStream> stream(const QString& entry) const;

private:
    qint64 locate(const QString& entry) const;

    // Counts `bytes` more inflated; throws WorkbookError naming `entry` past the bound.
    void chargeInflated(const QString& entry, quint64 bytes) const;

    QString m_path;
    QByteArray m_archive;
    struct zip* m_zip = nullptr;
    quint64 m_maxInflated;
    std::shared_ptr<std::atomic<quint64>> m_inflated = std::make_shared<std::atomic<quint64>>(0);
};

struct SheetPart {
    QString name;
    QString path; // entry name inside the zip, e.g. "xl/worksheets/sheet1.xml"
    QString relationshipId;
};

struct WorkbookParts {
    QString workbookPath;
    QString workbookRelsPath;
    std::vector<SheetPart> sheets; // worksheets only, in the workbook's order
    // Every sheet listed, in the workbook's order: the worksheets and the chart, dialog and macro
    // sheets, which hold no cells to read but which a spreadsheet program opens as sheets.
    QStringList listedNames;
    QString sharedStringsPath;
    QString stylesPath;
    QString calcChainPath;
    bool date1904 = false;
    // The workbook asks to be calculated whenever it is opened (<calcPr fullCalcOnLoad="1"/>): the
    // results it holds, if any, are not to be trusted.
    bool calculateOnLoad = false;
    // The workbook holds what a formula may read beyond its sheets' cells: names other than the
    // ones the spreadsheet program gives print titles, print areas and filters, or links to other
    // workbooks. A copy of its cells and formulas alone would calculate otherwise.
    bool formulasReadMoreThanCells = false;
};

// The relationships part of a part ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels").
QString relsPathFor(const QString& part);
// A relationship target is relative to the folder of its source part, or absolute from the
// package root when it starts with "/"; the package path it names.
QString resolveTarget(const QString& sourcePart, const QString& target);
// Whether a relationship's Type ends with `suffix` ("/worksheet", "/header").
bool typeEndsWith(const pugi::xml_node& relationship, const char* suffix);

// Throws WorkbookError when the package holds no readable workbook part.
WorkbookParts readWorkbookParts(const ZipReader& zip, const QString& fileName);

// Parses XML bytes; throws WorkbookError naming the part when they are not well-formed.
void parseXml(pugi::xml_document& document, const QByteArray& bytes, const QString& part, const QString& fileName);

// Element name without its namespace prefix ("x:row" -> "row").
const char* localName(const pugi::xml_node& node);
// First child with that local name.
pugi::xml_node child(const pugi::xml_node& node, const char* name);
// Attribute by local name ("r:id" is found as "id" with any prefix).
pugi::xml_attribute attribute(const pugi::xml_node& node, const char* name);

// Text of a string item with the _xHHHH_ escapes spreadsheet programs write decoded.
QString decodeEscapes(const QString& text);

// "B12" -> row 12, column 2 ("$B$12" too); false for anything else.
bool parseCellReference(std::string_view text, int& row, int& column);

} // namespace office::detail
