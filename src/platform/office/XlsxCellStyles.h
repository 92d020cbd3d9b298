#pragma once

// The cell formats of a workbook's styles part, and the formats a written value needs: a date or
// time gets a date format, a number in a cell formatted as text the General format, as a
// spreadsheet program does with such a value typed into the cell. Each is a copy of the cell's own
// format with only the number format changed, so its font, fill, border and alignment stay.

#include <QByteArray>
#include <QString>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace office::detail {

class XlsxCellStyles {
public:
    // `stylesXml` empty: the workbook has no styles part, so no format can be added.
    // Throws WorkbookError when the part is no XML.
    XlsxCellStyles(const QByteArray& stylesXml, const QString& fileName);

    // Whether formats can be added (the part has its list of cell formats).
    bool canAddFormats() const { return bool(m_cellXfs); }
    // The format for a date written into a cell of format `style`: `style` itself when it shows
    // dates already, else a copy showing "yyyy-mm-dd hh:mm:ss" (or "yyyy-mm-dd" without `withTime`).
    int dateStyle(int style, bool withTime);
    // The format for a number written into a cell of format `style`: a copy in General when
    // `style` shows its values as text, else `style`.
    int numberStyle(int style);

    // Whether a format was added, and the part with the added ones.
    bool changed() const { return m_changed; }
    QByteArray bytes() const;

private:
    int numberFormatOf(int style) const;
    // Whether a number format shows dates, decided once per format however many cells ask.
    bool showsDates(int format);
    int formatId(const char* code);
    int findOrAddFormat(const char* code);
    int copyWithFormat(int style, int numberFormat);

    QByteArray m_original;
    pugi::xml_document m_document;
    pugi::xml_node m_styleSheet;
    pugi::xml_node m_cellXfs;
    std::vector<pugi::xml_node> m_xfs;
    std::map<int, QString> m_formatCodes; // custom number formats by id
    std::map<int, bool> m_dateFormats; // whether a number format shows dates, once decided
    std::map<std::string, int> m_formatIds; // the id of a format code looked for before
    std::map<std::pair<int, int>, int> m_copies; // (style, number format) -> added style
    bool m_changed = false;
};

} // namespace office::detail
