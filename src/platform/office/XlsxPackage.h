#pragma once

// The parts of an .xlsx package that both the reader and the template writer need: a read-only
// view of the zip, and where the workbook keeps its sheets, shared strings and styles.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <pugixml.hpp>
#include <vector>

struct zip;

namespace office::detail {

class ZipReader {
public:
    // Throws WorkbookError when the file is missing or no zip archive.
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool contains(const QString& entry) const;
    // The entry's bytes; nullopt when there is no such entry. Throws WorkbookError when the
    // entry cannot be inflated (a damaged archive) or is implausibly large.
    std::optional<QByteArray> read(const QString& entry) const;

private:
    QString m_path;
    struct zip* m_zip = nullptr;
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
    QString sharedStringsPath;
    QString stylesPath;
    QString calcChainPath;
    bool date1904 = false;
};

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

// Text of a shared or inline string item: its own <t>, or the <t> of each rich-text run
// (phonetic runs left out), with the _xHHHH_ escapes decoded.
QString stringItemText(const pugi::xml_node& item);

// "B12" -> row 12, column 2; false for anything else.
bool parseCellReference(const char* text, int& row, int& column);

} // namespace office::detail
