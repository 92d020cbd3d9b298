#include "platform/office/TextFileDecoder.h"

#include "platform/GbkText.h"
#include "platform/office/Workbook.h"

#include <QStringDecoder>

namespace office::detail {

namespace {

    constexpr qsizetype PieceBytes = 1 << 20;

    bool isContinuation(uchar byte) { return byte >= 0x80 && byte <= 0xBF; }

    // The length of the well-formed UTF-8 sequence that starts at `at` (a byte of 0x80 or more);
    // 0 when it is none.
    qsizetype utf8Sequence(QByteArrayView bytes, qsizetype at)
    {
        const auto byte = [&](qsizetype i) { return at + i < bytes.size() ? uchar(bytes[at + i]) : uchar(0); };
        const uchar lead = byte(0);
        if (lead >= 0xC2 && lead <= 0xDF)
            return isContinuation(byte(1)) ? 2 : 0;
        if (lead >= 0xE0 && lead <= 0xEF) {
            const uchar low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
            return byte(1) >= low && byte(1) <= high && isContinuation(byte(2)) ? 3 : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            const uchar low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
            return byte(1) >= low && byte(1) <= high && isContinuation(byte(2)) && isContinuation(byte(3)) ? 4 : 0;
        }
        return 0;
    }

} // namespace

FileBytes::FileBytes(const QString& path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开文件：%1（%2）").arg(path, m_file.errorString()));
    const qint64 size = m_file.size();
    if (const uchar* mapped = size > 0 ? m_file.map(0, size) : nullptr) {
        m_bytes = QByteArrayView(mapped, size);
    } else {
        m_read = m_file.readAll();
        m_bytes = m_read;
    }
}

TextEncoding textEncoding(QByteArrayView bytes, qsizetype& markBytes)
{
    markBytes = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        markBytes = 3;
        return TextEncoding::Utf8;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        markBytes = 2;
        return TextEncoding::Utf16LE;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        markBytes = 2;
        return TextEncoding::Utf16BE;
    }
    qsizetype formed = 0, broken = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (uchar(bytes[i]) < 0x80) {
            ++i;
        } else if (const qsizetype length = utf8Sequence(bytes, i)) {
            ++formed;
            i += length;
        } else {
            ++broken;
            ++i;
        }
    }
    return broken == 0 || formed > broken ? TextEncoding::Utf8 : TextEncoding::Gbk;
}

std::optional<TextEncoding> encodingNamed(QByteArrayView name)
{
    const QByteArray lower = name.toByteArray().trimmed().toLower();
    if (lower == "utf-8" || lower == "utf8")
        return TextEncoding::Utf8;
    if (lower == "gbk" || lower == "gb2312" || lower == "gb18030" || lower == "x-gbk" || lower == "cp936"
        || lower == "euc-cn" || lower == "windows-936")
        return TextEncoding::Gbk;
    return std::nullopt;
}

TextFileDecoder::TextFileDecoder(QByteArrayView bytes, TextEncoding encoding)
    : m_bytes(bytes)
    , m_encoding(encoding)
{
}

bool TextFileDecoder::next(QString& text)
{
    if (m_position >= m_bytes.size())
        return false;
    qsizetype end = std::min(m_bytes.size(), m_position + PieceBytes);
    if (m_encoding == TextEncoding::Gbk) {
        // A GBK character is never cut after a byte below 0x40 other than a digit (line ends,
        // separators, quotes): its second byte is 0x40 or more, and only the four-byte characters
        // of GB18030 hold digits. A megabyte without one is a single field far beyond what a cell
        // holds, refused whatever a character cut in two reads as.
        const auto safeEnd = [](uchar byte) { return byte < 0x30 || (byte > 0x39 && byte < 0x40); };
        if (end < m_bytes.size()) {
            qsizetype cut = end;
            while (cut > m_position && !safeEnd(uchar(m_bytes[cut - 1])))
                --cut;
            if (cut > m_position)
                end = cut;
        }
        text = platform::decodeGbk(m_bytes.sliced(m_position, end - m_position).toByteArray());
    } else if (m_encoding == TextEncoding::Utf8) {
        // A piece ends before a byte that starts a character; a longer run of continuation bytes
        // than a character has is broken text, cut anywhere.
        if (end < m_bytes.size()) {
            qsizetype cut = end;
            while (cut > end - 4 && cut > m_position && isContinuation(uchar(m_bytes[cut])))
                --cut;
            if (cut > m_position && !isContinuation(uchar(m_bytes[cut])))
                end = cut;
        }
        text = QString::fromUtf8(m_bytes.sliced(m_position, end - m_position));
    } else {
        // Whole UTF-16 units; the two halves of a pair may come in two pieces, as the fields
        // are put together unit by unit.
        if (end < m_bytes.size())
            end = m_position + (end - m_position) / 2 * 2;
        text = QStringDecoder(m_encoding == TextEncoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
                   .decode(m_bytes.sliced(m_position, end - m_position));
    }
    m_position = end;
    return true;
}

QString TextFileDecoder::all()
{
    QString whole, piece;
    while (next(piece))
        whole += piece;
    return whole;
}

} // namespace office::detail
