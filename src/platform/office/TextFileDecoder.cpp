#include "platform/office/TextFileDecoder.h"

#include "platform/GbkText.h"
#include "platform/office/Workbook.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace office::detail {

namespace {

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

    // A GBK byte after which a character always ends: below 0x40 and no digit. A character's second
    // byte is 0x40 or more, and only the four-byte characters of GB18030 hold digits.
    bool gbkEndsAfter(uchar byte) { return byte < 0x30 || (byte > 0x39 && byte < 0x40); }

    // Where a GBK piece from `start` (where decodeGbk's reading starts afresh) ends at `end` at
    // most: after the last byte a character ends at; else, in a piece without one, where
    // decodeGbk's reading of the whole text would be between two of its steps (ASCII, a two-byte
    // character, or a run of other bytes up to and with the next byte a character ends at). A run
    // from the piece's start that goes past its end ends the piece, up to twice its size or a
    // megabyte; a longer one is no text of a sheet, and is cut there.
    qsizetype gbkPieceEnd(QByteArrayView bytes, qsizetype start, qsizetype end)
    {
        const qsizetype size = bytes.size();
        if (end >= size)
            return size;
        for (qsizetype cut = end; cut > start; --cut) {
            if (gbkEndsAfter(uchar(bytes[cut - 1])))
                return cut;
        }
        const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
        qsizetype at = start;
        while (at < end) {
            const uchar lead = byte(at);
            qsizetype next = at + 1;
            if (lead >= 0x80) {
                if (lead >= 0x81 && lead <= 0xFE && at + 1 < size && byte(at + 1) >= 0x40 && byte(at + 1) != 0x7F
                    && byte(at + 1) != 0xFF) {
                    next = at + 2;
                } else {
                    const qsizetype limit = std::min(size, std::max(end + (end - start), start + (1 << 20)));
                    while (next < limit && !gbkEndsAfter(byte(next - 1)))
                        ++next;
                }
            }
            if (next > end)
                return at > start ? at : next;
            at = next;
        }
        return at;
    }

    // Where a UTF-8 piece from `start` ends at `end` at most: before the byte that starts the
    // character `end` falls in. A longer run of continuation bytes than a character has is broken
    // text, each byte shown on its own, cut anywhere; a piece too short to hold the character ends
    // after it.
    qsizetype utf8PieceEnd(QByteArrayView bytes, qsizetype start, qsizetype end)
    {
        if (end >= bytes.size())
            return bytes.size();
        for (qsizetype back = 0; back < 4; ++back) {
            const qsizetype cut = end - back;
            if (cut <= start)
                break;
            if (!isContinuation(uchar(bytes[cut])))
                return cut;
            if (back == 3)
                return end;
        }
        qsizetype cut = end;
        while (cut < bytes.size() && cut < end + 3 && isContinuation(uchar(bytes[cut])))
            ++cut;
        return cut;
    }

    constexpr char16_t ByteOrderMark = 0xFEFF;

    QStringDecoder::Encoding unicodeEncoding(TextEncoding encoding)
    {
        switch (encoding) {
        case TextEncoding::Utf16LE:
            return QStringDecoder::Utf16LE;
        case TextEncoding::Utf16BE:
            return QStringDecoder::Utf16BE;
        case TextEncoding::Utf32LE:
            return QStringDecoder::Utf32LE;
        case TextEncoding::Utf32BE:
            return QStringDecoder::Utf32BE;
        default:
            return QStringDecoder::Utf8;
        }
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
        m_mapped = true;
    } else {
        m_read = m_file.readAll();
        m_bytes = m_read;
    }
}

void FileBytes::release(qsizetype size)
{
    if (!m_mapped)
        return;
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto start = (quintptr(m_bytes.data()) + page - 1) / page * page;
    const auto end = (quintptr(m_bytes.data()) + quintptr(std::min(size, m_bytes.size()))) / page * page;
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

TextEncoding textEncoding(QByteArrayView bytes, qsizetype& markBytes)
{
    markBytes = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        markBytes = 3;
        return TextEncoding::Utf8;
    }
    // UTF-32's marks first: the little-endian one begins as UTF-16's does.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4))) {
        markBytes = 4;
        return TextEncoding::Utf32LE;
    }
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        markBytes = 4;
        return TextEncoding::Utf32BE;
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
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        // ASCII eight bytes at a time.
        quint64 word;
        if (i + 8 <= size && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ULL) == 0)) {
            i += 8;
        } else if (uchar(bytes[i]) < 0x80) {
            ++i;
        } else if (const qsizetype length = utf8Sequence(bytes, i)) {
            ++formed;
            i += length;
        } else {
            ++broken;
            ++i;
            // What is left could form a sequence every two bytes at most: once that cannot make up
            // for the broken ones, the file is GBK whatever follows.
            if (broken >= formed + (size - i) / 2)
                return TextEncoding::Gbk;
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

TextFileDecoder::TextFileDecoder(QByteArrayView bytes, TextEncoding encoding, qsizetype pieceBytes)
    : m_bytes(bytes)
    , m_encoding(encoding)
    , m_pieceBytes(std::max<qsizetype>(pieceBytes, 1))
{
}

bool TextFileDecoder::next(QString& text)
{
    if (m_position >= m_bytes.size())
        return false;
    const qsizetype size = m_bytes.size();
    qsizetype end = m_position + std::min(m_pieceBytes, size - m_position);
    const QByteArrayView piece = [&] {
        switch (m_encoding) {
        case TextEncoding::Gbk:
            end = gbkPieceEnd(m_bytes, m_position, end);
            break;
        case TextEncoding::Utf8:
            end = utf8PieceEnd(m_bytes, m_position, end);
            break;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
        case TextEncoding::Utf32LE:
        case TextEncoding::Utf32BE: {
            // Whole code units; the two halves of a UTF-16 pair may come in two pieces, as the
            // fields are put together unit by unit.
            const qsizetype unit = m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE ? 2 : 4;
            if (end < size)
                end = m_position + std::max<qsizetype>((end - m_position) / unit, 1) * unit;
            end = std::min(end, size);
            break;
        }
        }
        return m_bytes.sliced(m_position, end - m_position);
    }();
    // The piece before is let go first, so that two pieces never sit in memory together.
    text.clear();
    switch (m_encoding) {
    case TextEncoding::Gbk:
        // The file's own bytes, not a copy of them: they outlive the call.
        text = platform::decodeGbk(QByteArray::fromRawData(piece.data(), piece.size()));
        break;
    case TextEncoding::Utf8:
        text = QString::fromUtf8(piece);
        break;
    default:
        // Each piece decoded alone keeps a mark at its start as the character it is, so that the
        // one rule below drops it wherever it falls.
        text = QStringDecoder(unicodeEncoding(m_encoding), QStringDecoder::Flag::ConvertInitialBom).decode(piece);
        break;
    }
    text.remove(QChar(ByteOrderMark));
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
