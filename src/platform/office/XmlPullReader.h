#pragma once

// A pull reader for the large parts of a workbook (the sheets, the shared strings): it walks the
// XML as it is inflated, one element or text at a time, holding only the piece being read, and
// builds no document tree. It checks what a reader of these parts needs checked: tags nest and
// close, quotes close, the attributes asked for are well formed, entities are known, and the part
// does not end inside an element.
// Names are seen without their namespace prefix ("x:row" as "row").

#include <QString>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace office::detail {

class ZipEntryStream;

// Real parts nest a dozen levels or so; deeper nesting is refused as damaged.
inline constexpr int MaxElementDepth = 256;

// Whether two element or attribute names are the same. Names are short and compared for every
// element read: a plain loop beats a call to memcmp.
inline bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The value of a digit of a character reference ("&#38;", hexadecimal in "&#x26;"), or -1 for a
// character that is none.
inline int referenceDigit(char ch, bool hex)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (hex && ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (hex && ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Not well-formed XML; the reader of the part says where in the file, and what it was reading.
class XmlSyntaxError : public std::runtime_error {
public:
    explicit XmlSyntaxError(const QString& what);
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

class XmlPullReader {
public:
    enum class Token { StartElement, EndElement, Text, EndOfDocument };

    explicit XmlPullReader(ZipEntryStream& source);
    ~XmlPullReader();
    XmlPullReader(const XmlPullReader&) = delete;
    XmlPullReader& operator=(const XmlPullReader&) = delete;

    // The next element start, element end, or run of text. An empty element (<c/>) gives a start
    // and then an end; a very long text comes as several runs one after the other. Throws
    // XmlSyntaxError (also for elements nested deeper than MaxElementDepth); WorkbookError when
    // the entry cannot be inflated; std::bad_alloc for a UTF-16 part too large to convert.
    Token next();

    // Valid until the next call of next().
    // Local name of the element started or ended.
    std::string_view name() const { return m_name; }
    // Depth of the element started or ended, the root being 1.
    int depth() const { return m_depth; }
    // Raw value of an attribute of the element just started, by local name; empty when absent.
    std::string_view attribute(std::string_view localName) const;
    // Adds the text just read, with its entities decoded, to out (UTF-8).
    void appendText(std::string& out) const;
    // Adds a raw value (of attribute()) with its entities decoded to out. Throws XmlSyntaxError.
    static void decodeAttribute(std::string_view raw, std::string& out);

private:
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };

    bool fill();
    bool readMarkup(Token& token);
    bool readStartTag();
    bool readEndTag();
    void readAttributes() const;
    static size_t textPieceLength(const char* text, size_t length);
    [[noreturn]] static void fail(const char* what);
    [[noreturn]] static void refuseText(std::string& out, const char* decodedEnd, const char* what);

    ZipEntryStream& m_source;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_pos = 0;
    size_t m_end = 0;
    size_t m_textScanned = 0; // bytes from m_pos known to hold no '<'
    bool m_atEnd = false;
    bool m_started = false;
    bool m_rootClosed = false;
    bool m_pendingEnd = false;
    bool m_popPending = false;
    bool m_cdata = false;
    std::string_view m_name;
    std::string_view m_text;
    int m_depth = 0;
    std::vector<std::string> m_open; // qualified names of the open elements, by depth
    std::string_view m_attributesText;
    mutable bool m_attributesRead = false;
    mutable std::vector<Attribute> m_attributes;
    bool m_encodingChecked = false;
};

} // namespace office::detail
