#include "platform/office/CellText.h"
#include "platform/office/MemoryWorkbook.h"
#include "platform/office/XlsxPackage.h"

#include <charconv>
#include <cstring>

namespace office::detail {

namespace {

    // For each cell format (the s attribute of a cell), whether it shows dates.
    std::vector<bool> readDateStyles(const ZipReader& zip, const WorkbookParts& parts, const QString& fileName)
    {
        std::vector<bool> dateStyles;
        QString path = parts.stylesPath.isEmpty() ? QStringLiteral("xl/styles.xml") : parts.stylesPath;
        const auto bytes = zip.read(path);
        if (!bytes)
            return dateStyles;
        pugi::xml_document document;
        parseXml(document, *bytes, path, fileName);
        const pugi::xml_node styleSheet = child(document, "styleSheet");
        QHash<int, QString> customFormats;
        for (pugi::xml_node format : child(styleSheet, "numFmts").children()) {
            if (format.type() == pugi::node_element)
                customFormats.insert(format.attribute("numFmtId").as_int(-1),
                    QString::fromUtf8(format.attribute("formatCode").as_string()));
        }
        for (pugi::xml_node xf : child(styleSheet, "cellXfs").children()) {
            if (xf.type() != pugi::node_element)
                continue;
            const int id = xf.attribute("numFmtId").as_int(0);
            dateStyles.push_back(isDateFormat(id, customFormats.value(id)));
        }
        return dateStyles;
    }

    std::vector<QString> readSharedStrings(const ZipReader& zip, const WorkbookParts& parts, const QString& fileName)
    {
        std::vector<QString> strings;
        QString path = parts.sharedStringsPath;
        if (path.isEmpty() && zip.contains(QStringLiteral("xl/sharedStrings.xml")))
            path = QStringLiteral("xl/sharedStrings.xml");
        if (path.isEmpty())
            return strings;
        const auto bytes = zip.read(path);
        if (!bytes)
            return strings;
        pugi::xml_document document;
        parseXml(document, *bytes, path, fileName);
        const pugi::xml_node table = child(document, "sst");
        strings.reserve(size_t(table.attribute("uniqueCount").as_uint(0)));
        for (pugi::xml_node item = table.first_child(); item; item = item.next_sibling()) {
            if (item.type() == pugi::node_element && std::strcmp(localName(item), "si") == 0)
                strings.push_back(stringItemText(item));
        }
        return strings;
    }

    struct SheetContext {
        const std::vector<QString>& sharedStrings;
        const std::vector<bool>& dateStyles;
        bool date1904;
        QString fileName;
    };

    void readCell(const pugi::xml_node& cell, int row, int column, const SheetContext& context, MemorySheet& sheet)
    {
        const char* type = cell.attribute("t").value();
        const pugi::xml_node valueNode = child(cell, "v");
        const char* value = valueNode.child_value();
        if (std::strcmp(type, "inlineStr") == 0) {
            if (const pugi::xml_node inlineString = child(cell, "is"))
                sheet.setCell(row, column, stringItemText(inlineString), CellKind::Text);
            else
                sheet.setCell(row, column, QString::fromUtf8(value), CellKind::Text);
            return;
        }
        if (!valueNode) {
            sheet.touch(row, column); // a formatted cell without a value still counts as used
            return;
        }
        if (std::strcmp(type, "s") == 0) {
            size_t index = 0;
            const char* end = value + std::strlen(value);
            const auto parsed = std::from_chars(value, end, index);
            if (parsed.ec != std::errc() || index >= context.sharedStrings.size())
                throw WorkbookError(damagedMessage(context.fileName));
            sheet.setCell(row, column, context.sharedStrings[index], CellKind::Text);
        } else if (std::strcmp(type, "str") == 0) {
            sheet.setCell(row, column, QString::fromUtf8(value), CellKind::Text);
        } else if (std::strcmp(type, "b") == 0) {
            const bool truth = std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
            sheet.setCell(row, column, truth ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), CellKind::Boolean);
        } else if (std::strcmp(type, "e") == 0) {
            sheet.setCell(row, column, QString::fromUtf8(value), CellKind::Error);
        } else if (std::strcmp(type, "d") == 0) {
            sheet.setCell(row, column, isoDateText(QString::fromUtf8(value)), CellKind::Date);
        } else {
            double number = 0;
            const char* begin = value;
            while (*begin == ' ')
                ++begin;
            const char* end = begin + std::strlen(begin);
            const auto parsed = std::from_chars(begin, end, number);
            if (parsed.ec != std::errc() || parsed.ptr != end)
                throw WorkbookError(damagedMessage(context.fileName));
            const size_t style = cell.attribute("s").as_uint(0);
            if (style < context.dateStyles.size() && context.dateStyles[style]) {
                const QString text = dateSerialText(number, context.date1904);
                if (!text.isEmpty()) {
                    sheet.setCell(row, column, text, CellKind::Date);
                    return;
                }
            }
            sheet.setCell(row, column, generalNumberText(number), CellKind::Number);
        }
    }

    void readSheet(const QByteArray& bytes, const QString& part, const SheetContext& context, MemorySheet& sheet)
    {
        pugi::xml_document document;
        parseXml(document, bytes, part, context.fileName);
        const pugi::xml_node data = child(child(document, "worksheet"), "sheetData");
        int rowNumber = 0;
        for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
            if (row.type() != pugi::node_element || std::strcmp(localName(row), "row") != 0)
                continue;
            // Row and cell references are optional; without them, each follows the one before.
            const pugi::xml_attribute rowAttribute = row.attribute("r");
            rowNumber = rowAttribute ? rowAttribute.as_int(0) : rowNumber + 1;
            if (rowNumber < 1 || rowNumber > MaxRows)
                throw WorkbookError(damagedMessage(context.fileName));
            int columnNumber = 0;
            for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
                if (cell.type() != pugi::node_element || std::strcmp(localName(cell), "c") != 0)
                    continue;
                int cellRow = rowNumber;
                if (const pugi::xml_attribute reference = cell.attribute("r")) {
                    if (!parseCellReference(reference.value(), cellRow, columnNumber))
                        throw WorkbookError(damagedMessage(context.fileName));
                } else if (++columnNumber > MaxColumns) {
                    throw WorkbookError(damagedMessage(context.fileName));
                }
                readCell(cell, cellRow, columnNumber, context, sheet);
            }
        }
    }

} // namespace

std::unique_ptr<Workbook> readXlsx(const QString& path)
{
    const ZipReader zip(path);
    const WorkbookParts parts = readWorkbookParts(zip, path);
    const std::vector<QString> sharedStrings = readSharedStrings(zip, parts, path);
    const std::vector<bool> dateStyles = readDateStyles(zip, parts, path);
    const SheetContext context { sharedStrings, dateStyles, parts.date1904, path };
    auto workbook = std::make_unique<MemoryWorkbook>();
    for (const SheetPart& part : parts.sheets) {
        MemorySheet& sheet = workbook->addSheet(part.name);
        const auto bytes = zip.read(part.path);
        if (!bytes)
            throw WorkbookError(damagedMessage(path));
        readSheet(*bytes, part.path, context, sheet);
    }
    return workbook;
}

} // namespace office::detail
