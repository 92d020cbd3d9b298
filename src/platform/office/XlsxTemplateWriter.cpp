/*
 * Fills an .xlsx template and saves the result as a new package. A sheet is parsed once, when
 * first needed, and later calls edit that same document. setCell() changes it at once, while
 * setRows() only keeps the source of the values, which is asked while save() writes the package.
 * save() therefore handles the sheets first and the styles last, since streamed rows may still add
 * formats. countDatesAsLibreOffice() affects only values converted after it, so it belongs before
 * the first setCell().
 */
#include "platform/office/MemoryWorkbook.h"
#include "platform/office/Workbook.h"
#include "platform/office/XlsxCellStyles.h"
#include "platform/office/XlsxPackage.h"
#include "platform/office/XlsxSheetStream.h"
#include "platform/office/XlsxTables.h"
#include "platform/office/ZipWriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace office {

namespace {

    // pugixml hands over its output in pieces, which are joined here.
    struct StringWriter : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override
        {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    };

    QByteArray serialize(const pugi::xml_node& node)
    {
        StringWriter writer;
        node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        return writer.bytes;
    }

    // Unlike serialize(), this goes through save(), which adds an XML declaration when the
    // document has none. Raw format adds no line breaks or indentation to the template's XML.
    QByteArray serializeDocument(const pugi::xml_document& document)
    {
        StringWriter writer;
        document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
        return writer.bytes;
    }

    // Row 12 and column 28 give "AB12": Z is 26, AA 27, AB 28.
    QByteArray reference(int row, int column) { return (columnLetters(column) + QString::number(row)).toLatin1(); }

    struct RowBlock {
        int firstRow = 0;
        int rowCount = 0;
        int columnCount = 0;
        XlsxTemplateWriter::CellSource cells;
        // With no rows this is the row before the first (first row 5, count 0: row 4), so no row
        // counts as inside the block.
        int lastRow() const { return firstRow + rowCount - 1; }
    };

    // A sheet being changed. `sheetData` and `rows` are handles into `document` and hold only
    // while their nodes do: whoever removes a row's node must drop its handle too.
    struct EditedSheet {
        pugi::xml_document document;
        pugi::xml_node sheetData;
        std::string prefix; // namespace prefix of the sheet's elements ("" or "x:")
        std::map<int, pugi::xml_node> rows;
        std::map<int, int> columnStyles; // column -> style of the template's <col> for it
        std::optional<RowBlock> block;
        // Set when a formula was overwritten or may be by the block; save() then drops the
        // calculation chain.
        bool formulaReplaced = false;
        // The furthest row and column written by the caller, not the template's own extent; 0
        // means no values were written.
        int lastRow = 0;
        int lastColumn = 0;

        std::string name(const char* local) const { return prefix + local; }
    };

    bool isCell(const pugi::xml_node& node)
    {
        return node.type() == pugi::node_element && std::strcmp(detail::localName(node), "c") == 0;
    }

    // The column of a cell in a row. A cell without a reference stands in the column after the
    // cell before it, and is given that reference, so that cells added beside it keep it in place.
    int cellColumn(pugi::xml_node cell, int row, int previousColumn)
    {
        // Callers go through a row's cells from the left, start with 0 and pass each result back
        // in. The row inside a reference is read but not used. After a cell in C, one without a
        // readable reference becomes D.
        int cellRow = row, column = 0;
        pugi::xml_attribute r = cell.attribute("r");
        if (r && detail::parseCellReference(r.value(), cellRow, column))
            return column;
        (r ? r : cell.append_attribute("r")).set_value(reference(row, previousColumn + 1).constData());
        return previousColumn + 1;
    }

    // The format a new cell in this row takes, as one typed into the template would: the row's
    // when it sets one, else its column's.
    int newCellStyle(const EditedSheet& sheet, const pugi::xml_node& row, int column)
    {
        // A row's format counts only together with customFormat. `row` may be a null node, for a
        // row the template lacks; then the column decides.
        if (row && row.attribute("customFormat").as_bool() && row.attribute("s"))
            return row.attribute("s").as_int(0);
        const auto style = sheet.columnStyles.find(column);
        return style == sheet.columnStyles.end() ? 0 : style->second;
    }

} // namespace

struct XlsxTemplateWriter::Impl {
    QString templatePath;
    std::unique_ptr<detail::ZipReader> zip;
    detail::WorkbookParts parts;
    // Keyed by part path, so every way of writing a sheet's name that is accepted leads to the
    // same document. A map also keeps its elements in place when others are added, so references
    // from sheetFor() stay valid.
    std::map<QString, EditedSheet> edited; // by part path
    std::unique_ptr<detail::XlsxCellStyles> styles;
    bool libreOfficeCount = false; // countDatesAsLibreOffice()

    EditedSheet& sheetFor(const QString& sheetName);
    detail::XlsxCellStyles& cellStyles();
    void setValue(EditedSheet& sheet, int row, int column, const QVariant& value);
    ZipWriter::Producer rowStream(EditedSheet& sheet);
    void nameColumnsByHeader(EditedSheet& sheet, std::vector<detail::SheetTable>& tables);
    void putStyles(ZipWriter& package);
    detail::DateCount dateCount() const
    {
        // The workbook's own 1904 setting comes first: countDatesAsLibreOffice() changes nothing
        // in such a workbook.
        return parts.date1904  ? detail::DateCount::Excel1904
            : libreOfficeCount ? detail::DateCount::LibreOffice1900
                               : detail::DateCount::Excel1900;
    }
};

// Each table's header cells as the sheet holds them: a text of its own, a shared text (looked up
// once for all tables), or a number; a truth value or an error names no column.
void XlsxTemplateWriter::Impl::nameColumnsByHeader(EditedSheet& sheet, std::vector<detail::SheetTable>& tables)
{
    std::vector<QStringList> headers(tables.size());
    // For each table, the place in its header and the number of the shared text that belongs
    // there, filled in after all tables were scanned.
    std::vector<std::vector<std::pair<qsizetype, quint32>>> shared(tables.size());
    std::set<quint32> wanted;
    for (size_t i = 0; i < tables.size(); ++i) {
        const detail::SheetTable& table = tables[i];
        const auto row = sheet.rows.find(table.firstRow);
        // The header list then stays empty, and the table keeps only the names from its own part.
        if (!table.headerRow || row == sheet.rows.end())
            continue;
        // One text for each column, blank until a cell fills it, so that places stay right when a
        // cell is missing. Columns B to E give 5 - 2 + 1 = 4.
        headers[i] = QStringList(qsizetype(table.lastColumn - table.firstColumn + 1), QString());
        int column = 0;
        for (pugi::xml_node cell : row->second.children()) {
            if (!isCell(cell))
                continue;
            // Counted before the range test, because a later cell without a reference takes its
            // place from the cell before it, even one outside the table.
            column = cellColumn(cell, table.firstRow, column);
            if (column < table.firstColumn || column > table.lastColumn)
                continue;
            const qsizetype at = column - table.firstColumn;
            const std::string_view type = cell.attribute("t").value();
            if (type == "s") {
                const quint32 index = detail::child(cell, "v").text().as_uint();
                shared[i].emplace_back(at, index);
                wanted.insert(index);
            } else if (type == "inlineStr") {
                // Its own <t>, or the <t> of each rich-text run; phonetic runs are left out.
                QString text;
                for (const pugi::xml_node piece : detail::child(cell, "is").children()) {
                    if (std::strcmp(detail::localName(piece), "t") == 0)
                        text += QString::fromUtf8(piece.text().get());
                    else if (std::strcmp(detail::localName(piece), "r") == 0)
                        text += QString::fromUtf8(detail::child(piece, "t").text().get());
                }
                headers[i][at] = detail::decodeEscapes(text);
            } else if (type != "b" && type != "e") {
                // Numbers and the texts of formula results are taken as the file stores them,
                // without the cell's number format.
                headers[i][at] = QString::fromUtf8(detail::child(cell, "v").text().get());
            }
        }
    }
    const std::map<quint32, QString> texts = parts.sharedStringsPath.isEmpty()
        ? std::map<quint32, QString>()
        : detail::sharedTexts(*zip, parts.sharedStringsPath, wanted, templatePath);
    for (size_t i = 0; i < tables.size(); ++i) {
        for (const auto& [at, index] : shared[i]) {
            // A number the shared strings do not have leaves the header blank, and a blank adds no
            // name.
            if (const auto text = texts.find(index); text != texts.end())
                headers[i][at] = text->second;
        }
        detail::nameColumnsByHeader(tables[i], headers[i]);
    }
}

detail::XlsxCellStyles& XlsxTemplateWriter::Impl::cellStyles()
{
    // Made when first needed and then kept, so that the formats added for different sheets gather
    // in one object. A workbook without a styles part starts from empty bytes.
    if (!styles) {
        const auto bytes = parts.stylesPath.isEmpty() ? std::nullopt : zip->read(parts.stylesPath);
        styles = std::make_unique<detail::XlsxCellStyles>(bytes.value_or(QByteArray()), templatePath);
    }
    return *styles;
}

EditedSheet& XlsxTemplateWriter::Impl::sheetFor(const QString& sheetName)
{
    const detail::SheetPart* part = nullptr;
    for (const detail::SheetPart& candidate : parts.sheets) {
        if (sheetNameKey(candidate.name) == sheetNameKey(sheetName)) {
            part = &candidate;
            break;
        }
    }
    if (!part)
        throw WorkbookError(QStringLiteral("工作簿中没有名为“%1”的工作表：%2").arg(sheetName, templatePath));
    const auto found = edited.find(part->path);
    // The parsed document holds the changes made so far; reading the part again would lose them.
    if (found != edited.end())
        return found->second;

    EditedSheet& sheet = edited[part->path];
    const auto bytes = zip->read(part->path, detail::ZipReader::MaxSheetPartBytes);
    if (!bytes)
        throw WorkbookError(detail::damagedMessage(templatePath));
    // Comments, processing instructions and the declaration are kept so that they reach the saved
    // sheet. Blanks are kept only where they are an element's whole content, as in a text of one
    // space; blanks between elements are dropped.
    const pugi::xml_parse_result result = sheet.document.load_buffer(bytes->constData(), size_t(bytes->size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_comments
            | pugi::parse_pi,
        pugi::encoding_auto);
    const pugi::xml_node worksheet = detail::child(sheet.document, "worksheet");
    sheet.sheetData = detail::child(worksheet, "sheetData");
    if (!result || !sheet.sheetData) {
        // The entry goes before the error is thrown, so that save() does not find a sheet without
        // rows data. `sheet` must not be used after this.
        edited.erase(part->path);
        throw WorkbookError(detail::damagedMessage(templatePath));
    }
    // localName() points into the full name, so the difference is the prefix's length:
    // "x:sheetData" gives "x:".
    const char* fullName = sheet.sheetData.name();
    sheet.prefix = std::string(fullName, size_t(detail::localName(sheet.sheetData) - fullName));
    for (pugi::xml_node col : detail::child(worksheet, "cols").children()) {
        if (col.type() != pugi::node_element || !col.attribute("style"))
            continue;
        // One <col> may stand for many columns: min 3 and max 5 fill columns 3, 4 and 5. The
        // limits keep the loop within a sheet's columns whatever the file says, and a missing max
        // gives none.
        const int last = std::min(col.attribute("max").as_int(0), detail::MaxColumns);
        for (int column = std::max(col.attribute("min").as_int(1), 1); column <= last; ++column)
            sheet.columnStyles[column] = col.attribute("style").as_int(0);
    }
    int rowNumber = 0;
    for (pugi::xml_node row = sheet.sheetData.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || std::strcmp(detail::localName(row), "row") != 0)
            continue;
        pugi::xml_attribute r = row.attribute("r");
        // A row without a number follows the row before it: after row 4 it is row 5. The number is
        // written into the node, so that it still holds when rows are inserted around it.
        rowNumber = r ? r.as_int(0) : rowNumber + 1;
        if (!r)
            row.append_attribute("r").set_value(rowNumber);
        sheet.rows[rowNumber] = row;
    }
    return sheet;
}

void XlsxTemplateWriter::Impl::setValue(EditedSheet& sheet, int row, int column, const QVariant& value)
{
    // The row, created in row order when the template has none.
    pugi::xml_node rowNode;
    if (const auto it = sheet.rows.find(row); it != sheet.rows.end()) {
        rowNode = it->second;
    } else {
        // The first row with a higher number: with rows 2 and 7 in the template, a new row 5 goes
        // before 7. Rows must stand in ascending order in the file.
        const auto after = sheet.rows.upper_bound(row);
        rowNode = after == sheet.rows.end()
            ? sheet.sheetData.append_child(sheet.name("row").c_str())
            : sheet.sheetData.insert_child_before(sheet.name("row").c_str(), after->second);
        rowNode.append_attribute("r").set_value(row);
        // Later cells of this row must find the new node and not create a second one.
        sheet.rows[row] = rowNode;
    }
    // Column spans are an optional hint that an added cell could make wrong.
    rowNode.remove_attribute("spans");

    // The cell, created in column order; cells without a reference get one on the way.
    pugi::xml_node cell;
    // The first cell to the right of the wanted column; a new cell goes in front of it, or at the
    // row's end when there is none.
    pugi::xml_node before;
    int columnNumber = 0;
    for (pugi::xml_node candidate = rowNode.first_child(); candidate; candidate = candidate.next_sibling()) {
        if (!isCell(candidate))
            continue;
        columnNumber = cellColumn(candidate, row, columnNumber);
        if (columnNumber == column) {
            cell = candidate;
            break;
        }
        if (columnNumber > column) {
            before = candidate;
            break;
        }
    }
    if (!cell) {
        cell = before ? rowNode.insert_child_before(sheet.name("c").c_str(), before)
                      : rowNode.append_child(sheet.name("c").c_str());
        cell.append_attribute("r").set_value(reference(row, column).constData());
        // Format 0 is the default and needs no attribute.
        if (const int style = newCellStyle(sheet, rowNode, column))
            cell.append_attribute("s").set_value(style);
    }

    // Replace the value, keep the cell's format unless the value needs another.
    for (pugi::xml_node part = cell.first_child(); part;) {
        // Taken before the removal, after which `part` no longer leads to its neighbour.
        const pugi::xml_node next = part.next_sibling();
        if (std::strcmp(detail::localName(part), "f") == 0)
            sheet.formulaReplaced = true;
        cell.remove_child(part);
        part = next;
    }
    // These attributes describe the old content: its type and its cell and value metadata. A
    // number left with t="s" would be read as the number of a shared text.
    cell.remove_attribute("t");
    cell.remove_attribute("cm");
    cell.remove_attribute("vm");

    const detail::CellValue cellValue = detail::cellValue(value, dateCount(), cellStyles());
    const int style = cell.attribute("s").as_int(0);
    // May add a format to the styles, for instance when a date lands in a cell without a date
    // format; otherwise the template's format stays.
    const int valueStyle = detail::styleFor(cellValue, style, cellStyles());
    if (valueStyle != style) {
        pugi::xml_attribute s = cell.attribute("s");
        (s ? s : cell.append_attribute("s")).set_value(valueStyle);
    }
    switch (cellValue.kind) {
    case detail::CellValue::Kind::Empty:
        // The cell stays, with its format and no value, so an empty value clears a template cell
        // but not its look.
        break;
    case detail::CellValue::Kind::Number:
    case detail::CellValue::Kind::Date:
    case detail::CellValue::Kind::DateTime:
        // Without a type attribute a cell is numeric, which dates are as well, being serial
        // numbers.
        cell.append_child(sheet.name("v").c_str()).text().set(cellValue.bytes.constData());
        break;
    case detail::CellValue::Kind::Boolean:
        cell.append_attribute("t").set_value("b");
        cell.append_child(sheet.name("v").c_str()).text().set(cellValue.bytes.constData());
        break;
    case detail::CellValue::Kind::Error:
        cell.append_attribute("t").set_value("e");
        cell.append_child(sheet.name("v").c_str()).text().set(cellValue.bytes.constData());
        break;
    case detail::CellValue::Kind::Formula:
        // No result is stored beside the formula; the program that opens the file has to calculate
        // it.
        cell.append_child(sheet.name("f").c_str()).text().set(cellValue.bytes.constData());
        break;
    case detail::CellValue::Kind::Text: {
        // The text is stored in the cell itself, so the shared strings part needs no change.
        cell.append_attribute("t").set_value("inlineStr");
        pugi::xml_node t = cell.append_child(sheet.name("is").c_str()).append_child(sheet.name("t").c_str());
        if (cellValue.preserveSpace)
            t.append_attribute("xml:space").set_value("preserve");
        // The bytes are unescaped; pugixml escapes them when the document is written.
        t.text().set(cellValue.bytes.constData());
        break;
    }
    }
    sheet.lastRow = std::max(sheet.lastRow, row);
    sheet.lastColumn = std::max(sheet.lastColumn, column);
}

XlsxTemplateWriter::XlsxTemplateWriter(const QString& templatePath)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->templatePath = templatePath;
    m_impl->zip = std::make_unique<detail::ZipReader>(templatePath);
    m_impl->parts = detail::readWorkbookParts(*m_impl->zip, templatePath);
}

// Defined here because destroying `m_impl` needs the complete Impl.
XlsxTemplateWriter::~XlsxTemplateWriter() = default;

void XlsxTemplateWriter::setCell(const QString& sheetName, int row, int column, const QVariant& value)
{
    // Rows and columns count from 1. The test comes first, so a wrong position opens no sheet.
    if (row < 1 || row > detail::MaxRows || column < 1 || column > detail::MaxColumns)
        throw WorkbookError(QStringLiteral("单元格位置无效：第%1行第%2列").arg(row).arg(column));
    m_impl->setValue(m_impl->sheetFor(sheetName), row, column, value);
}

void XlsxTemplateWriter::setRows(
    const QString& sheetName, int firstRow, int rowCount, int columnCount, CellSource cells)
{
    // The last row is first - 1 + count (10 - 1 + 5 = 14). It is computed in 64 bits, so a huge
    // count cannot overflow and slip under the limit.
    if (firstRow < 1 || rowCount < 0 || firstRow - 1 + qint64(rowCount) > detail::MaxRows || columnCount < 0
        || columnCount > detail::MaxColumns)
        throw WorkbookError(
            QStringLiteral("单元格位置无效：第%1行起%2行，%3列").arg(firstRow).arg(rowCount).arg(columnCount));
    EditedSheet& sheet = m_impl->sheetFor(sheetName);
    // A sheet has one block: a second call replaces the first. The source is kept until save(), so
    // whatever it refers to must live that long.
    sheet.block = RowBlock { firstRow, rowCount, columnCount, std::move(cells) };
    // An empty block writes no cell and so must not widen the sheet's dimension.
    if (rowCount > 0 && columnCount > 0) {
        sheet.lastRow = std::max(sheet.lastRow, sheet.block->lastRow());
        sheet.lastColumn = std::max(sheet.lastColumn, columnCount);
    }
}

namespace {

    // Widens a sheet's recorded dimension ("A1:K8") to take in the written cells.
    void widenDimension(EditedSheet& sheet)
    {
        // No values were written, as when only formulas were given table names; the recorded range
        // still holds.
        if (sheet.lastRow == 0)
            return;
        pugi::xml_node dimension = detail::child(detail::child(sheet.document, "worksheet"), "dimension");
        if (!dimension)
            return;
        const QString ref = QString::fromUtf8(dimension.attribute("ref").as_string());
        // Used as they are when the old range cannot be read: from A1 to the furthest written
        // cell.
        int firstRow = 1, firstColumn = 1, lastRow = sheet.lastRow, lastColumn = sheet.lastColumn;
        const QStringList corners = ref.split(QLatin1Char(':'));
        int row = 0, column = 0;
        if (!corners.isEmpty() && detail::parseCellReference(corners.first().toLatin1().constData(), row, column)) {
            firstRow = row;
            firstColumn = column;
            lastRow = std::max(lastRow, row);
            lastColumn = std::max(lastColumn, column);
        }
        // With "B2:K8" and a value written in C20, the last row becomes 20 and the last column
        // stays K: "B2:K20".
        if (corners.size() == 2 && detail::parseCellReference(corners.last().toLatin1().constData(), row, column)) {
            lastRow = std::max(lastRow, row);
            lastColumn = std::max(lastColumn, column);
        }
        // Cells written above or left of the old range widen it that way too; rows are kept in
        // the sheet's map, so the first one is known.
        firstRow = std::min(firstRow, sheet.rows.empty() ? firstRow : sheet.rows.begin()->first);
        // setRows() puts no rows into the map, so the block's first row is taken from the block.
        if (sheet.block && sheet.block->rowCount > 0 && sheet.block->columnCount > 0)
            firstRow = std::min(firstRow, sheet.block->firstRow);
        const QByteArray widened = reference(firstRow, firstColumn) + ':' + reference(lastRow, lastColumn);
        pugi::xml_attribute attribute = dimension.attribute("ref");
        if (!attribute)
            attribute = dimension.append_attribute("ref");
        attribute.set_value(widened.constData());
    }

    // Drops the calculation chain's entry from a package listing part (content types or
    // relationships), matching the attribute that names it.
    QByteArray withoutEntry(const QByteArray& xml, const char* element, const char* attribute, const QString& value)
    {
        pugi::xml_document document;
        // A listing that cannot be parsed is passed on unchanged.
        if (!document.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_declaration))
            return xml;
        // The declaration is a node of its own before the root element.
        pugi::xml_node root = document.first_child();
        while (root && root.type() != pugi::node_element)
            root = root.next_sibling();
        for (pugi::xml_node item = root.first_child(); item;) {
            const pugi::xml_node next = item.next_sibling();
            // Only the end is compared, because a relationship's target may be relative
            // ("calcChain.xml") or start at the package root ("/xl/calcChain.xml").
            if (std::strcmp(detail::localName(item), element) == 0
                && QString::fromUtf8(item.attribute(attribute).as_string()).endsWith(value, Qt::CaseInsensitive))
                root.remove_child(item);
            item = next;
        }
        return serializeDocument(document);
    }

} // namespace

// Takes the template's rows out of the sheet document, so that the document itself is only what
// comes before and after the rows, and hands the rows with the block to a stream that writes
// them in sheet order.
ZipWriter::Producer XlsxTemplateWriter::Impl::rowStream(EditedSheet& sheet)
{
    const RowBlock& block = *sheet.block;
    // Shared, because the returned producer must keep the stream alive after this function ends.
    // The styles are held by reference and belong to Impl, which outlives the saving.
    auto stream = std::make_shared<detail::XlsxSheetStream>(sheet.prefix, dateCount(), cellStyles());
    for (const auto& [number, row] : sheet.rows) {
        // A block from row 5 with three rows takes in rows 5 to 7. Without columns it has nothing
        // to write, and the template's rows stay as they are.
        const bool inBlock = number >= block.firstRow && number <= block.lastRow() && block.columnCount > 0;
        if (!inBlock) {
            stream->addTemplateRow(number, serialize(row));
            continue;
        }
        detail::XlsxSheetStream::TemplateRow merged;
        // pugixml gives attribute values unescaped, so they are escaped again for the stream,
        // which gets them as finished XML.
        for (pugi::xml_attribute attribute : row.attributes()) {
            if (std::strcmp(attribute.name(), "r") != 0 && std::strcmp(attribute.name(), "spans") != 0)
                merged.attributes += ' ' + QByteArray(attribute.name()) + "=\""
                    + QString::fromUtf8(attribute.value()).toHtmlEscaped().toUtf8() + '"';
        }
        int column = 0;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (!isCell(cell))
                continue;
            column = cellColumn(cell, number, column);
            const bool hasFormula = bool(detail::child(cell, "f"));
            // The block starts at column 1, so a formula to the right of its last column is not
            // hit.
            if (hasFormula && column <= block.columnCount)
                sheet.formulaReplaced = true; // a block value may land on it
            merged.cells.push_back({ column, cell.attribute("s").as_int(0), serialize(cell) });
        }
        // Index 0 belongs to column 1.
        for (int c = 1; c <= block.columnCount; ++c)
            merged.newCellStyles.push_back(newCellStyle(sheet, row, c));
        stream->addMergedRow(number, std::move(merged));
    }
    // All rows are serialized by now. Removing the nodes makes the handles in the map useless, so
    // the map is emptied next.
    for (const auto& [number, row] : sheet.rows)
        sheet.sheetData.remove_child(row);
    sheet.rows.clear();
    static const char Marker[] = "quorvella rows";
    // The comment marks where the rows were. It also gives sheetData content, so that it is
    // written with a start and an end tag, between which the document can be cut.
    sheet.sheetData.append_child(pugi::node_comment).set_value(Marker);
    // Has to come before the document is serialized, as the dimension stands in front of the rows
    // and is part of the head.
    widenDimension(sheet);
    const QByteArray document = serializeDocument(sheet.document);
    const QByteArray marker = QByteArray("<!--") + Marker + "-->";
    const qsizetype at = document.indexOf(marker);
    std::vector<int> columnStyles;
    // With a null row only the column's format counts, which suits rows the template does not
    // have.
    for (int c = 1; c <= block.columnCount; ++c)
        columnStyles.push_back(newCellStyle(sheet, pugi::xml_node(), c));
    stream->setFrame(document.left(at), document.mid(at + marker.size()));
    stream->setBlock(block.firstRow, block.rowCount, std::move(columnStyles), block.cells);
    return [stream](char* buffer, qsizetype capacity) { return stream->read(buffer, capacity); };
}

// The styles part, with the formats the written values added. Streamed rows may still add
// some while the package is written, so their styles part is a stream too, and it must come
// after those sheets in the package: it is moved to the end when the template has it first.
void XlsxTemplateWriter::Impl::putStyles(ZipWriter& package)
{
    // The place in the package of the last streamed sheet; -1 when no sheet has a block.
    int lastStreamed = -1;
    for (const auto& [path, sheet] : edited) {
        if (sheet.block)
            lastStreamed = std::max(lastStreamed, package.position(path));
    }
    const QString& path = parts.stylesPath;
    if (lastStreamed < 0) {
        if (styles->changed())
            package.setBytes(path, styles->bytes());
        return;
    }
    if (package.position(path) < lastStreamed)
        package.remove(path);
    struct Pending {
        // Filled at the first read, not here: only then have the sheets placed before it been
        // written and added their formats. An offset of -1 means not yet filled.
        QByteArray bytes;
        qsizetype offset = -1;
    };
    auto pending = std::make_shared<Pending>();
    detail::XlsxCellStyles* cellStyles = styles.get();
    package.setStream(path, [pending, cellStyles](char* buffer, qsizetype capacity) {
        if (pending->offset < 0) {
            pending->bytes = cellStyles->bytes();
            pending->offset = 0;
        }
        // Ten thousand bytes read 4096 at a time give 4096, 4096, 1808 and then 0, which ends the
        // stream.
        const qsizetype count = std::min(capacity, pending->bytes.size() - pending->offset);
        std::memcpy(buffer, pending->bytes.constData() + pending->offset, size_t(count));
        pending->offset += count;
        return count;
    });
}

// The flag is looked at whenever values are converted: cells already set keep their numbers, while
// block rows take the count in force at save().
void XlsxTemplateWriter::countDatesAsLibreOffice() { m_impl->libreOfficeCount = true; }

bool XlsxTemplateWriter::nameTablesInFormulas()
{
    bool changed = false;
    for (const detail::SheetPart& part : m_impl->parts.sheets) {
        std::vector<detail::SheetTable> tables = detail::sheetTables(*m_impl->zip, part.path, m_impl->templatePath);
        // A sheet without tables is not opened here, so this call does not cause it to be
        // rewritten.
        if (tables.empty())
            continue;
        EditedSheet& sheet = m_impl->sheetFor(part.name);
        // Must come before the formulas are looked at, or a reference by a header text that the
        // table part does not list would stay without a name.
        m_impl->nameColumnsByHeader(sheet, tables);
        for (const auto& [rowNumber, rowNode] : sheet.rows) {
            // A plain copy of the row's number: a lambda cannot capture a structured binding (C++20
            // allows it, the fuzzing build's compiler not yet).
            const int row = rowNumber;
            int column = 0;
            for (pugi::xml_node cell : rowNode.children()) {
                if (!isCell(cell))
                    continue;
                // Counted for cells without a formula too, since the next cell's place may depend
                // on it.
                column = cellColumn(cell, row, column);
                pugi::xml_node formula = detail::child(cell, "f");
                const auto table = std::find_if(tables.begin(), tables.end(),
                    [row, column](const detail::SheetTable& candidate) { return candidate.holds(row, column); });
                if (!formula || table == tables.end())
                    continue;
                // A cell that shares another's formula can have an empty <f>; its text is then
                // empty before and after, and nothing is written.
                const QString text = QString::fromUtf8(formula.text().get());
                const QString named = detail::withTableName(text, *table);
                if (named != text) {
                    // Only the text changes; the attributes of <f> and the stored result stay. The
                    // cell still has a formula, so the calculation chain remains right and
                    // `formulaReplaced` is not set.
                    formula.text().set(named.toUtf8().constData());
                    changed = true;
                }
            }
        }
    }
    return changed;
}

void XlsxTemplateWriter::save(const QString& outputPath)
{
    Impl& impl = *m_impl;
    ZipWriter package(outputPath, impl.templatePath);
    bool dropCalcChain = false;
    for (auto& [path, sheet] : impl.edited) {
        if (sheet.block) {
            package.setStream(path, impl.rowStream(sheet));
        } else {
            widenDimension(sheet);
            package.setBytes(path, serializeDocument(sheet.document));
        }
        // Read after rowStream(), which may itself set the flag for this sheet.
        dropCalcChain = dropCalcChain || sheet.formulaReplaced;
    }
    // A calculation chain that still lists a cell whose formula was overwritten makes Excel
    // report the file as damaged; without the chain Excel simply rebuilds it.
    const QString calcChain = impl.parts.calcChainPath;
    dropCalcChain = dropCalcChain && !calcChain.isEmpty() && impl.zip->contains(calcChain);
    if (dropCalcChain) {
        const QString contentTypes = QStringLiteral("[Content_Types].xml");
        if (const auto bytes = impl.zip->read(contentTypes))
            package.setBytes(contentTypes, withoutEntry(*bytes, "Override", "PartName", QLatin1Char('/') + calcChain));
        if (const auto bytes = impl.zip->read(impl.parts.workbookRelsPath)) {
            // Content types name a part by its full path, relationships often relative to the
            // workbook, so here only the file name is compared: "xl/calcChain.xml" gives
            // "calcChain.xml".
            const QString target = calcChain.mid(calcChain.lastIndexOf(QLatin1Char('/')) + 1);
            package.setBytes(impl.parts.workbookRelsPath, withoutEntry(*bytes, "Relationship", "Target", target));
        }
        package.remove(calcChain);
    }
    // Comes after the loop, because rowStream() may be the first to create the styles and
    // putStyles() needs the streamed sheets' places in the package. Without any written value
    // there are no styles, and the template's part is left alone.
    if (impl.styles && impl.styles->canAddFormats())
        impl.putStyles(package);
    package.commit();
}

} // namespace office
