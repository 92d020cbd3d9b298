#include "platform/GbkText.h"

#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {
    int utf8SequenceLength(unsigned char lead)
    {
        if (lead >= 0xF0)
            return 4;
        if (lead >= 0xE0)
            return 3;
        if (lead >= 0xC0)
            return 2;
        return 1;
    }
} // namespace

// Text files that are not UTF-8 come from Chinese Windows programs: GBK, read through its
// superset GB18030. A byte that fits neither becomes U+FFFD rather than stopping the read.
namespace {
    // A converter from GB18030 straight into UTF-16 in the machine's byte order, opened once for
    // many pieces of text and closed at the end of its scope; none when iconv has none.
    class GbkConverter {
    public:
        GbkConverter()
            : m_converter(
                iconv_open(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE", "GB18030"))
        {
        }
        ~GbkConverter()
        {
            if (m_converter != iconv_t(-1))
                iconv_close(m_converter);
        }
        GbkConverter(const GbkConverter&) = delete;
        GbkConverter& operator=(const GbkConverter&) = delete;

        QString decode(QByteArrayView bytes);

    private:
        iconv_t m_converter;
    };

    QString GbkConverter::decode(QByteArrayView bytes)
    {
        iconv_t converter = m_converter;
        if (converter == iconv_t(-1))
            return QString::fromLocal8Bit(bytes.data(), bytes.size());
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // A character takes at least one byte and at most two UTF-16 units, which take four bytes.
        QString text(bytes.size() + 8, Qt::Uninitialized);
        char* in = const_cast<char*>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        char* outStart = reinterpret_cast<char*>(text.data());
        char* outPtr = outStart;
        size_t outLeft = size_t(text.size()) * 2;
        while (inLeft > 0) {
            if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
                break;
            const bool full = errno == E2BIG;
            if (full || outLeft < 2) {
                const qsizetype used = outPtr - outStart;
                text.resize(text.size() * 2);
                outStart = reinterpret_cast<char*>(text.data());
                outPtr = outStart + used;
                outLeft = size_t(text.size()) * 2 - size_t(used);
                if (full)
                    continue;
            }
            // EILSEQ or EINVAL: skip the byte and mark it
            ++in;
            --inLeft;
            const char16_t replacement = QChar::ReplacementCharacter;
            std::memcpy(outPtr, &replacement, 2);
            outPtr += 2;
            outLeft -= 2;
        }
        text.truncate(qsizetype(outPtr - outStart) / 2);
        return text;
    }

    // The two-byte characters, by lead byte (0x81-0xFE) and second byte (0x40-0xFE): what iconv
    // reads each as, made once; 0 where it reads none.
    constexpr int TrailBytes = 0xFF - 0x40;
    const std::vector<char16_t>& twoByteCharacters()
    {
        static const std::vector<char16_t> table = [] {
            std::vector<char16_t> made(size_t(126 * TrailBytes), 0);
            QByteArray all;
            all.reserve(126 * TrailBytes * 2);
            for (int lead = 0x81; lead <= 0xFE; ++lead) {
                for (int trail = 0x40; trail <= 0xFE; ++trail)
                    all += QByteArray(1, char(lead)) + char(trail);
            }
            // Each pair on its own, so that a pair iconv refuses cannot shift the ones after it.
            GbkConverter converter;
            for (size_t i = 0; i < made.size(); ++i) {
                const QString one = converter.decode(QByteArrayView(all).sliced(qsizetype(i) * 2, 2));
                if (one.size() == 1 && one[0] != QChar::ReplacementCharacter)
                    made[i] = one[0].unicode();
            }
            return made;
        }();
        return table;
    }
} // namespace

QString decodeGbk(const QByteArray& bytes)
{
    // ASCII and the two-byte characters from the table; anything else (the four-byte characters
    // of GB18030, broken bytes) through iconv, up to the next byte after which a character always
    // ends, so that iconv reads it as it would read the whole text.
    const std::vector<char16_t>& table = twoByteCharacters();
    const qsizetype size = bytes.size();
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype used = 0;
    std::optional<GbkConverter> converter;
    for (qsizetype i = 0; i < size;) {
        const uchar lead = in[i];
        if (lead < 0x80) {
            out[used++] = lead;
            ++i;
            continue;
        }
        if (lead >= 0x81 && lead <= 0xFE && i + 1 < size && in[i + 1] >= 0x40 && in[i + 1] != 0xFF) {
            if (const char16_t ch = table[size_t(lead - 0x81) * TrailBytes + size_t(in[i + 1] - 0x40)]) {
                out[used++] = ch;
                i += 2;
                continue;
            }
        }
        qsizetype end = i + 1;
        while (end < size && !(in[end - 1] < 0x30 || (in[end - 1] > 0x39 && in[end - 1] < 0x40)))
            ++end;
        if (!converter)
            converter.emplace();
        const QString slow = converter->decode(QByteArrayView(bytes).sliced(i, end - i));
        if (used + slow.size() > text.size()) {
            text.resize(used + slow.size() + (size - end));
            out = reinterpret_cast<char16_t*>(text.data());
        }
        std::memcpy(out + used, slow.constData(), size_t(slow.size()) * 2);
        used += slow.size();
        i = end;
    }
    text.truncate(used);
    return text;
}

QByteArray encodeGbk(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert UTF-8 to GBK");
    QByteArray out;
    out.reserve(utf8.size());
    char* in = utf8.data();
    size_t inLeft = static_cast<size_t>(utf8.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            const size_t skip
                = std::min(inLeft, static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(*in))));
            in += skip;
            inLeft -= skip;
            out.append('?');
        }
    }
    iconv_close(cd);
    return out;
}

int gbkByteCount(const QString& text) { return int(encodeGbk(text).size()); }

} // namespace platform
