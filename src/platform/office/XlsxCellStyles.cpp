#include "platform/office/XlsxCellStyles.h"

#include "platform/office/CellText.h"
#include "platform/office/XlsxPackage.h"

#include <algorithm>
#include <cstring>

namespace office::detail {

namespace {

    // Number formats: 0 is General, 49 is Text ("@"); ids from 164 on are the workbook's own.
    constexpr int GeneralFormat = 0;
    constexpr int TextFormat = 49;
    constexpr int FirstCustomFormat = 164;

    struct StringWriter : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override
        {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    };

} // namespace

XlsxCellStyles::XlsxCellStyles(const QByteArray& stylesXml, const QString& fileName)
{
    m_original = stylesXml;
    if (stylesXml.isEmpty())
        return;
    const pugi::xml_parse_result result = m_document.load_buffer(stylesXml.constData(), size_t(stylesXml.size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_comments
            | pugi::parse_pi,
        pugi::encoding_auto);
    if (!result)
        parseXml(m_document, stylesXml, QStringLiteral("styles"), fileName); // throws with the parser's words
    m_styleSheet = child(m_document, "styleSheet");
    m_cellXfs = child(m_styleSheet, "cellXfs");
    for (pugi::xml_node xf : m_cellXfs.children()) {
        if (xf.type() == pugi::node_element && std::strcmp(localName(xf), "xf") == 0)
            m_xfs.push_back(xf);
    }
    if (m_xfs.empty())
        m_cellXfs = {};
    for (pugi::xml_node format : child(m_styleSheet, "numFmts").children()) {
        if (format.type() == pugi::node_element)
            m_formatCodes[format.attribute("numFmtId").as_int(-1)]
                = QString::fromUtf8(format.attribute("formatCode").as_string());
    }
}

int XlsxCellStyles::numberFormatOf(int style) const
{
    return style >= 0 && size_t(style) < m_xfs.size() ? m_xfs[size_t(style)].attribute("numFmtId").as_int(0) : 0;
}

bool XlsxCellStyles::showsDates(int format)
{
    const auto known = m_dateFormats.find(format);
    if (known != m_dateFormats.end())
        return known->second;
    const auto code = m_formatCodes.find(format);
    const bool dates = isDateFormat(format, code == m_formatCodes.end() ? QString() : code->second);
    m_dateFormats.emplace(format, dates);
    return dates;
}

int XlsxCellStyles::dateStyle(int style, bool withTime)
{
    if (showsDates(numberFormatOf(style)))
        return style;
    return copyWithFormat(style, formatId(withTime ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd"));
}

int XlsxCellStyles::numberStyle(int style)
{
    const int format = numberFormatOf(style);
    const auto code = m_formatCodes.find(format);
    const bool text = format == TextFormat || (code != m_formatCodes.end() && code->second == QLatin1String("@"));
    return text ? copyWithFormat(style, GeneralFormat) : style;
}

int XlsxCellStyles::formatId(const char* code)
{
    // Looked for among the workbook's formats once per code, not once per cell written.
    const auto found = m_formatIds.find(code);
    if (found != m_formatIds.end())
        return found->second;
    const int id = findOrAddFormat(code);
    m_formatIds.emplace(code, id);
    return id;
}

int XlsxCellStyles::findOrAddFormat(const char* code)
{
    int last = FirstCustomFormat - 1;
    for (const auto& [id, formatCode] : m_formatCodes) {
        if (formatCode == QLatin1String(code))
            return id;
        last = std::max(last, id);
    }
    const std::string prefix(m_styleSheet.name(), size_t(localName(m_styleSheet) - m_styleSheet.name()));
    pugi::xml_node formats = child(m_styleSheet, "numFmts");
    if (!formats) // the list of number formats comes first in the part
        formats = m_styleSheet.prepend_child((prefix + "numFmts").c_str());
    pugi::xml_node format = formats.append_child((prefix + "numFmt").c_str());
    format.append_attribute("numFmtId").set_value(last + 1);
    format.append_attribute("formatCode").set_value(code);
    m_formatCodes[last + 1] = QString::fromLatin1(code);
    m_dateFormats.erase(last + 1);
    pugi::xml_attribute count = formats.attribute("count");
    if (!count)
        count = formats.append_attribute("count");
    count.set_value(int(m_formatCodes.size()));
    m_changed = true;
    return last + 1;
}

int XlsxCellStyles::copyWithFormat(int style, int numberFormat)
{
    if (!m_cellXfs)
        return style;
    if (style < 0 || size_t(style) >= m_xfs.size())
        style = 0;
    const auto known = m_copies.find({ style, numberFormat });
    if (known != m_copies.end())
        return known->second;
    pugi::xml_node copy = m_cellXfs.append_copy(m_xfs[size_t(style)]);
    pugi::xml_attribute id = copy.attribute("numFmtId");
    if (!id)
        id = copy.append_attribute("numFmtId");
    id.set_value(numberFormat);
    pugi::xml_attribute apply = copy.attribute("applyNumberFormat");
    if (!apply)
        apply = copy.append_attribute("applyNumberFormat");
    apply.set_value("1");
    m_xfs.push_back(copy);
    pugi::xml_attribute count = m_cellXfs.attribute("count");
    if (count)
        count.set_value(int(m_xfs.size()));
    m_changed = true;
    const int added = int(m_xfs.size()) - 1;
    m_copies[{ style, numberFormat }] = added;
    return added;
}

QByteArray XlsxCellStyles::bytes() const
{
    if (!m_changed)
        return m_original;
    StringWriter writer;
    m_document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.bytes;
}

} // namespace office::detail
