#include "platform/office/XmlPullReader.h"

#include "platform/office/XlsxPackage.h"

#include <array>
#include <cstring>
#include <new>

namespace office::detail {

namespace {

    // Inflated bytes are read in pieces of this size; the buffer grows only for a single element
    // or text longer than that.
    constexpr size_t ChunkBytes = 256 * 1024;
    // A run of text longer than this is handed out in pieces, so the buffer stays small however
    // long a text a damaged part holds; the reader of the part decides what is too long.
    constexpr size_t MaxTextPiece = 1024 * 1024;
    // No tag, comment or declaration of a real part comes near this.
    constexpr size_t MaxMarkupBytes = 4 * 1024 * 1024;
    // A part saved as UTF-16 is read whole; real ones are small.
    constexpr size_t MaxUtf16PartBytes = 64 * 1024 * 1024;

    // Character classes by table: the loops over names and blanks are the reader's inner loops.
    enum : unsigned char { Space = 1, NameEnd = 2, TagStop = 4 };
    constexpr auto CharClasses = [] {
        std::array<unsigned char, 256> classes {};
        for (const unsigned char ch : { ' ', '\t', '\r', '\n' })
            classes[ch] = Space | NameEnd;
        for (const unsigned char ch : { '/', '>', '=' })
            classes[ch] = NameEnd;
        for (const unsigned char ch : { '>', '"', '\'', '<' })
            classes[ch] |= TagStop;
        return classes;
    }();

    bool isSpace(char ch) { return CharClasses[static_cast<unsigned char>(ch)] & Space; }
    bool endsName(char ch) { return CharClasses[static_cast<unsigned char>(ch)] & NameEnd; }

    // What the reader looks for lies a few bytes ahead; a plain loop beats a call to memchr.
    const char* findChar(const char* from, const char* end, char wanted)
    {
        for (; from < end; ++from) {
            if (*from == wanted)
                return from;
        }
        return nullptr;
    }

    std::string_view localPart(std::string_view name)
    {
        const size_t colon = name.rfind(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }

    // Writes the UTF-8 bytes of a code point at `to`; returns where they end.
    char* utf8Bytes(char* to, char32_t code)
    {
        if (code < 0x80) {
            *to++ = char(code);
        } else if (code < 0x800) {
            *to++ = char(0xC0 | (code >> 6));
            *to++ = char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *to++ = char(0xE0 | (code >> 12));
            *to++ = char(0x80 | ((code >> 6) & 0x3F));
            *to++ = char(0x80 | (code & 0x3F));
        } else {
            *to++ = char(0xF0 | (code >> 18));
            *to++ = char(0x80 | ((code >> 12) & 0x3F));
            *to++ = char(0x80 | ((code >> 6) & 0x3F));
            *to++ = char(0x80 | (code & 0x3F));
        }
        return to;
    }

    // Line ends inside text read as "\n", as every XML reader gives them.
    void appendRun(std::string& out, std::string_view run)
    {
        if (run.empty())
            return;
        if (!findChar(run.data(), run.data() + run.size(), '\r')) {
            out.append(run);
            return;
        }
        for (size_t i = 0; i < run.size(); ++i) {
            if (run[i] != '\r')
                out += run[i];
            else if (i + 1 >= run.size() || run[i + 1] != '\n')
                out += '\n';
        }
    }

} // namespace

// A piece of a long text ends before an entity reference or a CR LF it would cut in two.
size_t XmlPullReader::textPieceLength(const char* text, size_t length)
{
    for (size_t back = 1; back <= 12 && back <= length; ++back) {
        const char ch = text[length - back];
        if (ch == ';')
            break;
        if (ch == '&')
            return length - back;
    }
    return text[length - 1] == '\r' ? length - 1 : length;
}

XmlSyntaxError::XmlSyntaxError(const QString& what)
    : std::runtime_error(what.toStdString())
    , m_description(what)
{
}

XmlPullReader::XmlPullReader(ZipEntryStream& source)
    : m_source(source)
    , m_buffer(new char[ChunkBytes])
    , m_capacity(ChunkBytes)
{
    m_attributes.reserve(8);
}

XmlPullReader::~XmlPullReader() = default;

void XmlPullReader::fail(const char* what) { throw XmlSyntaxError(QString::fromUtf8(what)); }

bool XmlPullReader::fill()
{
    if (m_atEnd)
        return false;
    const size_t kept = m_end - m_pos;
    if (m_pos > 0 && kept > 0)
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, kept);
    m_pos = 0;
    m_end = kept;
    if (m_capacity - m_end < ChunkBytes / 2) {
        const size_t capacity = m_capacity * 2;
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), m_buffer.get(), m_end);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    const qint64 got = m_source.read(m_buffer.get() + m_end, qint64(m_capacity - m_end));
    if (got <= 0) {
        m_atEnd = true;
        return false;
    }
    const bool first = !m_encodingChecked;
    m_encodingChecked = true;
    m_end += size_t(got);
    if (first && m_end >= 2) {
        const unsigned char b0 = static_cast<unsigned char>(m_buffer[0]);
        const unsigned char b1 = static_cast<unsigned char>(m_buffer[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            // A part saved as UTF-16 is rare and small: read it whole and read it as UTF-8.
            std::string bytes(m_buffer.get(), m_end);
            char piece[65536];
            for (qint64 more; (more = m_source.read(piece, sizeof piece)) > 0;) {
                bytes.append(piece, size_t(more));
                if (bytes.size() > MaxUtf16PartBytes)
                    throw std::bad_alloc();
            }
            const auto units = reinterpret_cast<const char16_t*>(bytes.data() + 2);
            QString text(reinterpret_cast<const QChar*>(units), qsizetype((bytes.size() - 2) / 2));
            if (b0 == 0xFE) {
                for (QChar& ch : text)
                    ch = QChar(char16_t((ch.unicode() << 8) | (ch.unicode() >> 8)));
            }
            const QByteArray utf8 = text.toUtf8();
            m_buffer.reset(new char[size_t(utf8.size()) + 1]);
            std::memcpy(m_buffer.get(), utf8.constData(), size_t(utf8.size()));
            m_capacity = size_t(utf8.size()) + 1;
            m_end = size_t(utf8.size());
            m_atEnd = true;
        } else if (m_end >= 3 && b0 == 0xEF && b1 == 0xBB && static_cast<unsigned char>(m_buffer[2]) == 0xBF) {
            m_pos = 3;
        }
    }
    return true;
}

XmlPullReader::Token XmlPullReader::next()
{
    if (m_popPending) {
        m_popPending = false;
        if (--m_depth == 0)
            m_rootClosed = true;
    }
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_popPending = true;
        return Token::EndElement;
    }
    for (;;) {
        if (m_pos == m_end && !fill()) {
            if (m_depth > 0)
                fail("XML 在元素中间结束，内容不完整");
            if (!m_rootClosed)
                fail("没有 XML 内容");
            return Token::EndOfDocument;
        }
        const char* p = m_buffer.get() + m_pos;
        if (*p != '<') {
            // A text longer than the buffer is scanned once, not again after each refill.
            const char* lt = findChar(p + m_textScanned, m_buffer.get() + m_end, '<');
            if (!lt) {
                if (m_end - m_pos >= MaxTextPiece && m_depth > 0) {
                    m_text = std::string_view(p, textPieceLength(p, m_end - m_pos));
                    m_pos += m_text.size();
                    m_textScanned = 0;
                    m_cdata = false;
                    return Token::Text;
                }
                m_textScanned = m_end - m_pos;
                if (fill())
                    continue;
                if (m_depth > 0)
                    fail("XML 在元素中间结束，内容不完整");
                m_pos = m_end; // white space after the root element
                continue;
            }
            const size_t length = size_t(lt - p);
            m_pos += length;
            m_textScanned = 0;
            if (m_depth == 0)
                continue; // white space around the root element
            m_text = std::string_view(p, length);
            m_cdata = false;
            return Token::Text;
        }
        Token token;
        if (readMarkup(token))
            return token;
    }
}

// Reads the markup at m_pos. True with a token; false when it was skipped (a comment, a
// processing instruction) or lies only partly in the buffer, in which case more is read.
bool XmlPullReader::readMarkup(Token& token)
{
    const char* p = m_buffer.get() + m_pos;
    const size_t available = m_end - m_pos;
    const auto needMore = [this, available] {
        if (available > MaxMarkupBytes)
            fail("标记太长");
        if (!fill())
            fail("XML 在标记中间结束，内容不完整");
        return false;
    };
    if (available < 2)
        return needMore();
    const std::string_view rest(p, available);
    if (p[1] == '/') {
        if (!readEndTag())
            return needMore();
        token = Token::EndElement;
        return true;
    }
    if (p[1] == '?') {
        const size_t close = rest.find("?>", 2);
        if (close == std::string_view::npos)
            return needMore();
        m_pos += close + 2;
        return false;
    }
    if (p[1] == '!') {
        if (available < 9)
            return needMore();
        if (rest.substr(0, 4) == "<!--") {
            const size_t close = rest.find("-->", 4);
            if (close == std::string_view::npos)
                return needMore();
            m_pos += close + 3;
            return false;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            const size_t close = rest.find("]]>", 9);
            if (close == std::string_view::npos)
                return needMore();
            if (m_depth == 0)
                fail("根元素之外有文字");
            m_text = rest.substr(9, close - 9);
            m_cdata = true;
            m_pos += close + 3;
            token = Token::Text;
            return true;
        }
        if (rest.substr(0, 9) == "<!DOCTYPE") {
            // Declarations are passed over; an entity they might declare is refused when used.
            const size_t bracket = rest.find_first_of("[>", 9);
            if (bracket == std::string_view::npos)
                return needMore();
            const size_t close = rest[bracket] == '>' ? bracket : rest.find("]>", bracket);
            if (close == std::string_view::npos)
                return needMore();
            m_pos += close + (rest[close] == '>' ? 1 : 2);
            return false;
        }
        fail("无法识别的标记");
    }
    if (!readStartTag())
        return needMore();
    token = Token::StartElement;
    return true;
}

bool XmlPullReader::readStartTag()
{
    const char* const begin = m_buffer.get() + m_pos;
    const char* const end = m_buffer.get() + m_end;
    const char* p = begin + 1;
    const char* local = p;
    while (p < end && !endsName(*p)) {
        if (*p == ':')
            local = p + 1;
        ++p;
    }
    if (p == end)
        return false;
    const std::string_view qualified(begin + 1, size_t(p - begin - 1));
    if (qualified.empty())
        fail("元素没有名称");
    // Most elements are passed over unasked, so their attributes are only found the end of
    // here, quotes respected; attribute() reads them when asked.
    const char* attributesBegin = p;
    for (;;) {
        while (p < end && !(CharClasses[static_cast<unsigned char>(*p)] & TagStop))
            ++p;
        if (p == end)
            return false;
        if (*p == '>')
            break;
        if (*p == '<')
            fail("元素的标记不完整");
        const char* close = findChar(p + 1, end, *p);
        if (!close)
            return false;
        p = close + 1;
    }
    const bool empty = p[-1] == '/' && p - 1 >= attributesBegin;
    m_attributesText = std::string_view(attributesBegin, size_t(p - attributesBegin - (empty ? 1 : 0)));
    m_attributesRead = false;
    ++p;
    if (m_rootClosed)
        fail("根元素之后还有元素");
    if (m_depth >= MaxElementDepth)
        throw XmlSyntaxError(QStringLiteral("元素嵌套超过%1层").arg(MaxElementDepth));
    if (size_t(m_depth) >= m_open.size())
        m_open.emplace_back();
    m_open[size_t(m_depth)].assign(qualified);
    ++m_depth;
    m_started = true;
    m_name = std::string_view(local, size_t(qualified.data() + qualified.size() - local));
    m_pendingEnd = empty;
    m_pos = size_t(p - m_buffer.get());
    return true;
}

void XmlPullReader::readAttributes() const
{
    m_attributes.clear();
    m_attributesRead = true;
    const char* p = m_attributesText.data();
    const char* const end = p + m_attributesText.size();
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return;
        const char* nameBegin = p;
        const char* local = p;
        while (p < end && !endsName(*p)) {
            if (*p == ':')
                local = p + 1;
            ++p;
        }
        const std::string_view name(local, size_t(p - local));
        const bool named = p > nameBegin;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end || *p != '=' || !named)
            fail("属性不完整");
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end || (*p != '"' && *p != '\''))
            fail("属性值没有引号");
        const char* valueEnd = findChar(p + 1, end, *p);
        if (!valueEnd)
            fail("属性值没有引号");
        m_attributes.push_back(Attribute { name, std::string_view(p + 1, size_t(valueEnd - p - 1)) });
        p = valueEnd + 1;
    }
}

bool XmlPullReader::readEndTag()
{
    const char* const begin = m_buffer.get() + m_pos;
    const char* close = findChar(begin + 2, m_buffer.get() + m_end, '>');
    if (!close)
        return false;
    const char* nameEnd = close;
    while (nameEnd > begin + 2 && isSpace(nameEnd[-1]))
        --nameEnd;
    const std::string_view qualified(begin + 2, size_t(nameEnd - begin - 2));
    if (m_depth == 0 || !sameName(m_open[size_t(m_depth - 1)], qualified))
        fail("结束标记与开始标记不对应");
    m_name = localPart(qualified);
    m_popPending = true;
    m_pos = size_t(close - m_buffer.get()) + 1;
    return true;
}

std::string_view XmlPullReader::attribute(std::string_view localName) const
{
    if (!m_attributesRead)
        readAttributes();
    for (const Attribute& item : m_attributes) {
        if (sameName(item.name, localName))
            return item.value;
    }
    return {};
}

void XmlPullReader::appendText(std::string& out) const
{
    if (m_cdata)
        appendRun(out, m_text);
    else
        decodeAttribute(m_text, out);
}

// A refused text leaves what was decoded of it in `out`, as appending would.
void XmlPullReader::refuseText(std::string& out, const char* decodedEnd, const char* what)
{
    out.resize(size_t(decodedEnd - out.data()));
    fail(what);
}

void XmlPullReader::decodeAttribute(std::string_view raw, std::string& out)
{
    // Decoded, a text is never longer than its raw form (a reference of four bytes or more gives at
    // most four, a CR LF one line end): it is written in place, past the room made for it.
    const size_t kept = out.size();
    out.resize(kept + raw.size());
    char* to = out.data() + kept;
    const char* p = raw.data();
    const char* const end = p + raw.size();
    while (p < end) {
        const char ch = *p++;
        if (ch == '\r') {
            // Line ends inside text read as "\n", as every XML reader gives them.
            *to++ = '\n';
            if (p < end && *p == '\n')
                ++p;
            continue;
        }
        if (ch != '&') {
            *to++ = ch;
            continue;
        }
        const char* semicolon = findChar(p, end, ';');
        if (!semicolon)
            refuseText(out, to, "实体引用不完整");
        const std::string_view entity(p, size_t(semicolon - p));
        p = semicolon + 1;
        if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            char32_t code = 0;
            if (entity.size() == (hex ? 2u : 1u) || entity.size() > 10)
                refuseText(out, to, "字符引用无效");
            for (const char digitChar : entity.substr(hex ? 2 : 1)) {
                const int digit = referenceDigit(digitChar, hex);
                if (digit < 0)
                    refuseText(out, to, "字符引用无效");
                code = code * (hex ? 16 : 10) + char32_t(digit);
            }
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                refuseText(out, to, "字符引用无效");
            to = utf8Bytes(to, code);
        } else if (entity == "lt") {
            *to++ = '<';
        } else if (entity == "gt") {
            *to++ = '>';
        } else if (entity == "amp") {
            *to++ = '&';
        } else if (entity == "quot") {
            *to++ = '"';
        } else if (entity == "apos") {
            *to++ = '\'';
        } else {
            refuseText(out, to, "未知的实体引用");
        }
    }
    out.resize(size_t(to - out.data()));
}

} // namespace office::detail
