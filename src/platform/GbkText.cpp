#include "platform/GbkText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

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
QString decodeGbk(const QByteArray& bytes)
{
    iconv_t converter = iconv_open("UTF-8", "GB18030");
    if (converter == iconv_t(-1))
        return QString::fromLocal8Bit(bytes);
    QByteArray out;
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
        } else { // EILSEQ or EINVAL: skip the byte and mark it
            ++in;
            --inLeft;
            if (outLeft < 3) {
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() + 16);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            const char replacement[] = "\xEF\xBF\xBD";
            std::memcpy(outPtr, replacement, 3);
            outPtr += 3;
            outLeft -= 3;
        }
    }
    iconv_close(converter);
    out.truncate(outPtr - out.data());
    return QString::fromUtf8(out);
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
