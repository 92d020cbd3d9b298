#include "platform/office/MemoryWorkbook.h"
#include "platform/office/Workbook.h"
#include "platform/office/XlsxPackage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <zip.h>

namespace office {

namespace {

    // The longest text a spreadsheet cell holds; longer text would make the file unreadable.
    constexpr qsizetype MaxCellText = 32767;

    struct StringWriter : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override
        {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    };

    QByteArray serialize(const pugi::xml_document& document)
    {
        StringWriter writer;
        document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
        return writer.bytes;
    }

    // XML 1.0 cannot carry most control characters; they are dropped from written text.
    QString xmlSafe(const QString& text)
    {
        QString out;
        out.reserve(std::min(text.size(), MaxCellText));
        for (const QChar ch : text) {
            const char16_t code = ch.unicode();
            if (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r')
                continue;
            if (code == 0xFFFE || code == 0xFFFF)
                continue;
            out += ch;
        }
        if (out.size() > MaxCellText) {
            out.truncate(MaxCellText);
            if (out.back().isHighSurrogate())
                out.chop(1);
        }
        return out;
    }

    QByteArray numberText(double value)
    {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return QByteArray(buffer, result.ptr - buffer);
    }

    QByteArray reference(int row, int column) { return (columnLetters(column) + QString::number(row)).toLatin1(); }

    struct EditedSheet {
        pugi::xml_document document;
        pugi::xml_node sheetData;
        std::string prefix; // namespace prefix of the sheet's elements ("" or "x:")
        std::map<int, pugi::xml_node> rows;
        std::map<int, int> columnStyles; // column -> style of the template's <col> for it
        bool formulaReplaced = false;
        int lastRow = 0;
        int lastColumn = 0;

        std::string name(const char* local) const { return prefix + local; }
    };

} // namespace

struct XlsxTemplateWriter::Impl {
    QString templatePath;
    QByteArray templateBytes;
    std::unique_ptr<detail::ZipReader> zip;
    detail::WorkbookParts parts;
    std::map<QString, EditedSheet> edited; // by part path

    EditedSheet& sheetFor(const QString& sheetName);
    void setValue(EditedSheet& sheet, int row, int column, const QVariant& value);
};

EditedSheet& XlsxTemplateWriter::Impl::sheetFor(const QString& sheetName)
{
    const detail::SheetPart* part = nullptr;
    for (const detail::SheetPart& candidate : parts.sheets) {
        if (candidate.name.compare(sheetName, Qt::CaseInsensitive) == 0) {
            part = &candidate;
            break;
        }
    }
    if (!part)
        throw WorkbookError(QStringLiteral("工作簿中没有名为“%1”的工作表：%2").arg(sheetName, templatePath));
    const auto found = edited.find(part->path);
    if (found != edited.end())
        return found->second;

    EditedSheet& sheet = edited[part->path];
    const auto bytes = zip->read(part->path);
    if (!bytes)
        throw WorkbookError(detail::damagedMessage(templatePath));
    const pugi::xml_parse_result result = sheet.document.load_buffer(bytes->constData(), size_t(bytes->size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_comments
            | pugi::parse_pi,
        pugi::encoding_auto);
    const pugi::xml_node worksheet = detail::child(sheet.document, "worksheet");
    sheet.sheetData = detail::child(worksheet, "sheetData");
    if (!result || !sheet.sheetData) {
        edited.erase(part->path);
        throw WorkbookError(detail::damagedMessage(templatePath));
    }
    const char* fullName = sheet.sheetData.name();
    sheet.prefix = std::string(fullName, size_t(detail::localName(sheet.sheetData) - fullName));
    for (pugi::xml_node col : detail::child(worksheet, "cols").children()) {
        if (col.type() != pugi::node_element || !col.attribute("style"))
            continue;
        const int last = std::min(col.attribute("max").as_int(0), detail::MaxColumns);
        for (int column = std::max(col.attribute("min").as_int(1), 1); column <= last; ++column)
            sheet.columnStyles[column] = col.attribute("style").as_int(0);
    }
    int rowNumber = 0;
    for (pugi::xml_node row = sheet.sheetData.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || std::strcmp(detail::localName(row), "row") != 0)
            continue;
        pugi::xml_attribute r = row.attribute("r");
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
        const auto after = sheet.rows.upper_bound(row);
        rowNode = after == sheet.rows.end()
            ? sheet.sheetData.append_child(sheet.name("row").c_str())
            : sheet.sheetData.insert_child_before(sheet.name("row").c_str(), after->second);
        rowNode.append_attribute("r").set_value(row);
        sheet.rows[row] = rowNode;
    }
    // Column spans are an optional hint that an added cell could make wrong.
    rowNode.remove_attribute("spans");

    // The cell, created in column order; cells without a reference get one on the way.
    pugi::xml_node cell;
    pugi::xml_node before;
    int columnNumber = 0;
    for (pugi::xml_node candidate = rowNode.first_child(); candidate; candidate = candidate.next_sibling()) {
        if (candidate.type() != pugi::node_element || std::strcmp(detail::localName(candidate), "c") != 0)
            continue;
        int candidateRow = row;
        pugi::xml_attribute r = candidate.attribute("r");
        if (!r || !detail::parseCellReference(r.value(), candidateRow, columnNumber)) {
            ++columnNumber;
            if (!r)
                r = candidate.append_attribute("r");
            r.set_value(reference(row, columnNumber).constData());
        }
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
        // A new cell looks as one typed into the template would: row style, else column style.
        if (rowNode.attribute("customFormat").as_bool() && rowNode.attribute("s"))
            cell.append_attribute("s").set_value(rowNode.attribute("s").as_int(0));
        else if (const auto style = sheet.columnStyles.find(column); style != sheet.columnStyles.end())
            cell.append_attribute("s").set_value(style->second);
    }

    // Replace the value, keep the cell's style.
    for (pugi::xml_node part = cell.first_child(); part;) {
        const pugi::xml_node next = part.next_sibling();
        if (std::strcmp(detail::localName(part), "f") == 0)
            sheet.formulaReplaced = true;
        cell.remove_child(part);
        part = next;
    }
    cell.remove_attribute("t");
    cell.remove_attribute("cm");
    cell.remove_attribute("vm");

    switch (value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        cell.append_child(sheet.name("v").c_str()).text().set(value.toString().toLatin1().constData());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (std::isfinite(number)) {
            cell.append_child(sheet.name("v").c_str()).text().set(numberText(number).constData());
        } else {
            cell.append_attribute("t").set_value("e");
            cell.append_child(sheet.name("v").c_str()).text().set("#NUM!");
        }
        break;
    }
    case QMetaType::Bool:
        cell.append_attribute("t").set_value("b");
        cell.append_child(sheet.name("v").c_str()).text().set(value.toBool() ? "1" : "0");
        break;
    default: {
        if (value.isNull())
            break;
        QString text;
        if (value.typeId() == QMetaType::QDateTime)
            text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (value.typeId() == QMetaType::QDate)
            text = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else
            text = value.toString();
        text = xmlSafe(text);
        cell.append_attribute("t").set_value("inlineStr");
        pugi::xml_node t = cell.append_child(sheet.name("is").c_str()).append_child(sheet.name("t").c_str());
        if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace() || text.contains(QLatin1Char('\n'))))
            t.append_attribute("xml:space").set_value("preserve");
        t.text().set(text.toUtf8().constData());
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
    QFile file(templatePath);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开文件：%1（%2）").arg(templatePath, file.errorString()));
    m_impl->templateBytes = file.readAll();
}

XlsxTemplateWriter::~XlsxTemplateWriter() = default;

void XlsxTemplateWriter::setCell(const QString& sheetName, int row, int column, const QVariant& value)
{
    if (row < 1 || row > detail::MaxRows || column < 1 || column > detail::MaxColumns)
        throw WorkbookError(QStringLiteral("单元格位置无效：第%1行第%2列").arg(row).arg(column));
    m_impl->setValue(m_impl->sheetFor(sheetName), row, column, value);
}

namespace {

    // Widens a sheet's recorded dimension ("A1:K8") to take in the written cells.
    void widenDimension(EditedSheet& sheet)
    {
        if (sheet.lastRow == 0)
            return;
        pugi::xml_node dimension = detail::child(detail::child(sheet.document, "worksheet"), "dimension");
        if (!dimension)
            return;
        const QString ref = QString::fromUtf8(dimension.attribute("ref").as_string());
        int firstRow = 1, firstColumn = 1, lastRow = sheet.lastRow, lastColumn = sheet.lastColumn;
        const QStringList corners = ref.split(QLatin1Char(':'));
        int row = 0, column = 0;
        if (!corners.isEmpty() && detail::parseCellReference(corners.first().toLatin1().constData(), row, column)) {
            firstRow = row;
            firstColumn = column;
            lastRow = std::max(lastRow, row);
            lastColumn = std::max(lastColumn, column);
        }
        if (corners.size() == 2 && detail::parseCellReference(corners.last().toLatin1().constData(), row, column)) {
            lastRow = std::max(lastRow, row);
            lastColumn = std::max(lastColumn, column);
        }
        // Cells written above or left of the old range widen it that way too; rows are kept in
        // the sheet's map, so the first one is known.
        firstRow = std::min(firstRow, sheet.rows.empty() ? firstRow : sheet.rows.begin()->first);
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
        if (!document.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_declaration))
            return xml;
        pugi::xml_node root = document.first_child();
        while (root && root.type() != pugi::node_element)
            root = root.next_sibling();
        for (pugi::xml_node item = root.first_child(); item;) {
            const pugi::xml_node next = item.next_sibling();
            if (std::strcmp(detail::localName(item), element) == 0
                && QString::fromUtf8(item.attribute(attribute).as_string()).endsWith(value, Qt::CaseInsensitive))
                root.remove_child(item);
            item = next;
        }
        return serialize(document);
    }

} // namespace

void XlsxTemplateWriter::save(const QString& outputPath)
{
    Impl& impl = *m_impl;
    std::map<QString, QByteArray> replaced;
    bool dropCalcChain = false;
    for (auto& [path, sheet] : impl.edited) {
        widenDimension(sheet);
        replaced[path] = serialize(sheet.document);
        dropCalcChain = dropCalcChain || sheet.formulaReplaced;
    }
    // A calculation chain that still lists a cell whose formula was overwritten makes Excel
    // report the file as damaged; without the chain Excel simply rebuilds it.
    const QString calcChain = impl.parts.calcChainPath;
    dropCalcChain = dropCalcChain && !calcChain.isEmpty() && impl.zip->contains(calcChain);
    if (dropCalcChain) {
        const QString contentTypes = QStringLiteral("[Content_Types].xml");
        if (const auto bytes = impl.zip->read(contentTypes))
            replaced[contentTypes] = withoutEntry(*bytes, "Override", "PartName", QLatin1Char('/') + calcChain);
        if (const auto bytes = impl.zip->read(impl.parts.workbookRelsPath)) {
            const QString target = calcChain.mid(calcChain.lastIndexOf(QLatin1Char('/')) + 1);
            replaced[impl.parts.workbookRelsPath] = withoutEntry(*bytes, "Relationship", "Target", target);
        }
    }

    // Write beside the output first, so a failure never leaves half a file under its name.
    const QString partial = outputPath + QStringLiteral(".part");
    const auto fail = [&](const QString& reason) {
        QFile::remove(partial);
        return WorkbookError(QStringLiteral("无法保存文件：%1（%2）").arg(outputPath, reason));
    };
    {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(impl.templateBytes) != impl.templateBytes.size())
            throw fail(file.errorString());
    }
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(partial).constData(), 0, &error);
    if (!archive)
        throw fail(QStringLiteral("zip"));
    for (const auto& [path, bytes] : replaced) {
        const zip_int64_t index = zip_name_locate(archive, path.toUtf8().constData(), ZIP_FL_ENC_GUESS);
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (index < 0 || !source || zip_file_replace(archive, zip_uint64_t(index), source, 0) != 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            throw fail(QStringLiteral("zip"));
        }
    }
    if (dropCalcChain) {
        const zip_int64_t index = zip_name_locate(archive, calcChain.toUtf8().constData(), ZIP_FL_ENC_GUESS);
        if (index >= 0)
            zip_delete(archive, zip_uint64_t(index));
    }
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw fail(reason);
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(outputPath).constData()) != 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace office
