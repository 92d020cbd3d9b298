#include "platform/office/TextFileDecoder.h"
#include "platform/office/WorkbookFile.h"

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
    // The mark of the other byte order, which no text holds: U+FFFE is no character.
    constexpr char16_t SwappedMark = 0xFFFE;

    // The length of the byte-order mark of UTF-16 or UTF-32 (either order) that starts at `at`; 0
    // when none does. In UTF-8 or GBK text none of them is a character: they are what is left of a
    // file in another encoding joined to this one.
    qsizetype foreignMarkAt(QByteArrayView bytes, qsizetype at)
    {
        const QByteArrayView rest = bytes.sliced(at);
        if (rest.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || rest.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
            return 4;
        if (rest.startsWith("\xFF\xFE") || rest.startsWith("\xFE\xFF"))
            return 2;
        return 0;
    }

    // How many bytes from `at` (the start of no well-formed sequence) one U+FFFD stands for: the
    // longest start of a well-formed sequence there, at least the one byte, as Python's decoder
    // and Unicode's advice on broken UTF-8 count them.
    qsizetype brokenUtf8Length(QByteArrayView bytes, qsizetype at)
    {
        const auto byte = [&](qsizetype i) { return at + i < bytes.size() ? uchar(bytes[at + i]) : uchar(0); };
        const uchar lead = byte(0);
        qsizetype length = 0;
        uchar low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return 1;
        }
        if (byte(1) < low || byte(1) > high)
            return 1;
        qsizetype taken = 2;
        while (taken < length - 1 && isContinuation(byte(taken)))
            ++taken;
        return taken;
    }

    // UTF-8: well-formed runs as they are, each broken sequence as one U+FFFD, a foreign mark
    // dropped. Written into `text`, whose room is used again piece after piece: no more UTF-16
    // units than bytes.
    void decodeUtf8(QByteArrayView bytes, QString& text)
    {
        const qsizetype size = bytes.size();
        text.resize(size);
        QChar* const start = text.data();
        QChar* out = start;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        qsizetype run = 0; // where the well-formed bytes not yet taken start
        for (qsizetype i = 0; i < size;) {
            quint64 word;
            if (i + 8 <= size && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ULL) == 0)) {
                i += 8;
                continue;
            }
            if (uchar(bytes[i]) < 0x80) {
                ++i;
                continue;
            }
            if (const qsizetype length = utf8Sequence(bytes, i)) {
                i += length;
                continue;
            }
            // UTF-32's big-endian mark begins with two NUL bytes, which the run has taken.
            qsizetype runEnd = i, skip = foreignMarkAt(bytes, i);
            if (i - 2 >= run && foreignMarkAt(bytes, i - 2) == 4) {
                runEnd = i - 2;
                skip = 2;
            }
            if (runEnd > run)
                out = decoder.appendToBuffer(out, bytes.sliced(run, runEnd - run));
            if (skip == 0) {
                *out++ = QChar(QChar::ReplacementCharacter);
                skip = brokenUtf8Length(bytes, i);
            }
            i += skip;
            run = i;
        }
        if (size > run)
            out = decoder.appendToBuffer(out, bytes.sliced(run));
        text.resize(out - start);
    }

    // The length of the GBK (GB18030) character at `at`, as far as its bytes show it: four bytes
    // of GB18030, two of GBK, else one.
    qsizetype gbkCharacterLength(QByteArrayView bytes, qsizetype at)
    {
        const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : uchar(0); };
        qsizetype length = 1;
        const uchar lead = byte(at);
        if (lead >= 0x81 && lead <= 0xFE) {
            if (byte(at + 1) >= 0x30 && byte(at + 1) <= 0x39 && byte(at + 2) >= 0x81 && byte(at + 2) <= 0xFE
                && byte(at + 3) >= 0x30 && byte(at + 3) <= 0x39)
                length = 4;
            else if (byte(at + 1) >= 0x40 && byte(at + 1) <= 0xFE && byte(at + 1) != 0x7F)
                length = 2;
        }
        return std::min(length, bytes.size() - at);
    }

    // A piece of UTF-8 or GBK text cut at `cut` keeps a foreign mark whole: it ends before a mark
    // the cut falls in, or after it when the mark starts the piece. Marks are looked for where the
    // decoder looks for them, stepping from the piece's start by `step` (the bytes from a place
    // that is no mark's start), so that a character's last byte 0xFE, or a mark's second byte, is
    // never taken for the start of one. Marks hold 0xFF, which no character of either encoding
    // does: without one near the cut, the cut stays.
    template <typename Step> qsizetype keepMarksWhole(QByteArrayView bytes, qsizetype start, qsizetype cut, Step step)
    {
        if (cut >= bytes.size())
            return cut;
        const qsizetype from = std::max(start, cut - 3);
        if (!bytes.sliced(from, std::min(bytes.size(), cut + 3) - from).contains('\xFF'))
            return cut;
        for (qsizetype at = start; at < cut;) {
            if (const qsizetype mark = foreignMarkAt(bytes, at)) {
                if (at + mark > cut)
                    return at > start ? at : at + mark;
                at += mark;
            } else {
                at += step(bytes, at);
            }
        }
        return cut;
    }

    // The bytes the UTF-8 decoder takes at once from `at`: a character, or a broken sequence.
    qsizetype utf8Step(QByteArrayView bytes, qsizetype at)
    {
        if (uchar(bytes[at]) < 0x80)
            return 1;
        const qsizetype length = utf8Sequence(bytes, at);
        return length > 0 ? length : brokenUtf8Length(bytes, at);
    }

    // GBK (as GB18030): a foreign mark dropped, the text on either side of it decoded apart, as
    // the pieces of two files; the rest through the house's decoder.
    QString decodeGbkPiece(QByteArrayView bytes)
    {
        const auto decode = [](QByteArrayView part) {
            return platform::decodeGbk(QByteArray::fromRawData(part.data(), part.size()));
        };
        if (!bytes.contains('\xFF'))
            return decode(bytes);
        QString text;
        qsizetype part = 0; // where the text since the last mark starts
        for (qsizetype at = 0; at < bytes.size();) {
            if (const qsizetype mark = foreignMarkAt(bytes, at)) {
                text += decode(bytes.sliced(part, at - part));
                at += mark;
                part = at;
            } else {
                at += gbkCharacterLength(bytes, at);
            }
        }
        return text + decode(bytes.sliced(part));
    }

    // UTF-16: a pair of halves is its character, a half on its own U+FFFD; a mark of either byte
    // order, or UTF-32's (the mark and a unit of zero), is dropped. A unit whose meaning the next
    // one decides is held; at the file's end it is taken alone, and an odd byte left is U+FFFD.
    QString decodeUtf16(QByteArrayView bytes, bool little, std::optional<char16_t>& held, bool atEnd)
    {
        QString text;
        text.reserve(bytes.size() / 2 + 1);
        const auto* data = reinterpret_cast<const uchar*>(bytes.data());
        const qsizetype units = bytes.size() / 2;
        const auto isHeld = [](char16_t unit) {
            return QChar::isHighSurrogate(unit) || unit == ByteOrderMark || unit == SwappedMark || unit == 0;
        };
        // The held unit, taken as the unit after it shows it to be; true when that unit was used up.
        const auto settle = [&](char16_t first, std::optional<char16_t> next) {
            if (QChar::isHighSurrogate(first)) {
                if (next && QChar::isLowSurrogate(*next)) {
                    text += QChar(first);
                    text += QChar(*next);
                    return true;
                }
                text += QChar(QChar::ReplacementCharacter);
                return false;
            }
            if (first == 0) {
                if (next && (*next == ByteOrderMark || *next == SwappedMark))
                    return true;
                text += QChar(first);
                return false;
            }
            return next && *next == 0; // a mark, dropped, with UTF-32's zero after it
        };
        for (qsizetype i = 0; i < units; ++i) {
            const auto unit
                = char16_t(little ? data[2 * i] | data[2 * i + 1] << 8 : data[2 * i] << 8 | data[2 * i + 1]);
            if (held) {
                const char16_t first = *held;
                held.reset();
                if (settle(first, unit))
                    continue;
            }
            if (isHeld(unit))
                held = unit;
            else
                text += QChar(QChar::isLowSurrogate(unit) ? char16_t(QChar::ReplacementCharacter) : unit);
        }
        if (atEnd) {
            const bool oddByte = bytes.size() % 2 != 0;
            // A first half with the odd byte after it is one character cut short.
            if (held && !(oddByte && QChar::isHighSurrogate(*held)))
                settle(*held, std::nullopt);
            if (oddByte)
                text += QChar(QChar::ReplacementCharacter);
            held.reset();
        }
        return text;
    }

    // UTF-32: a value past U+10FFFF or in the range of UTF-16's halves is U+FFFD, as are bytes
    // left over at the end; a mark of either byte order is dropped.
    QString decodeUtf32(QByteArrayView bytes, bool little)
    {
        QString text;
        text.reserve(bytes.size() / 4 + 1);
        const auto* data = reinterpret_cast<const uchar*>(bytes.data());
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4) {
            const char32_t value = little ? char32_t(data[at]) | char32_t(data[at + 1]) << 8
                    | char32_t(data[at + 2]) << 16 | char32_t(data[at + 3]) << 24
                                          : char32_t(data[at + 3]) | char32_t(data[at + 2]) << 8
                    | char32_t(data[at + 1]) << 16 | char32_t(data[at]) << 24;
            if (value == ByteOrderMark || value == 0xFFFE0000)
                continue;
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                text += QChar(QChar::ReplacementCharacter);
            else if (value > 0xFFFF)
                text += QString::fromUcs4(&value, 1);
            else
                text += QChar(char16_t(value));
        }
        if (bytes.size() % 4 != 0)
            text += QChar(QChar::ReplacementCharacter);
        return text;
    }

} // namespace

FileBytes::FileBytes(const QString& path)
    : m_file(openName(path))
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

namespace {

    // textEncoding(), telling `lookedAt` every so many bytes how far the look has gone.
    template <typename LookedAt> TextEncoding encodingOf(QByteArrayView bytes, qsizetype& markBytes, LookedAt lookedAt)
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
        constexpr qsizetype TellEvery = 16 << 20;
        qsizetype formed = 0, broken = 0;
        const qsizetype size = bytes.size();
        for (qsizetype i = 0, tell = TellEvery; i < size;) {
            if (i >= tell) {
                lookedAt(i);
                tell = i + TellEvery;
            }
            // ASCII 32 bytes at a time, else eight.
            quint64 words[4];
            if (i + 32 <= size
                && (std::memcpy(words, bytes.data() + i, 32),
                    ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0)) {
                i += 32;
            } else if (i + 8 <= size
                && (std::memcpy(words, bytes.data() + i, 8), (words[0] & 0x8080808080808080ULL) == 0)) {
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

} // namespace

TextEncoding textEncoding(QByteArrayView bytes, qsizetype& markBytes)
{
    return encodingOf(bytes, markBytes, [](qsizetype) {});
}

TextEncoding textEncoding(FileBytes& file, qsizetype& markBytes)
{
    return encodingOf(file.bytes(), markBytes, [&](qsizetype lookedAt) { file.release(lookedAt); });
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
    switch (m_encoding) {
    case TextEncoding::Gbk:
        end = keepMarksWhole(m_bytes, m_position, gbkPieceEnd(m_bytes, m_position, end), gbkCharacterLength);
        break;
    case TextEncoding::Utf8:
        end = keepMarksWhole(m_bytes, m_position, utf8PieceEnd(m_bytes, m_position, end), utf8Step);
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE: {
        // Whole code units; the two halves of a UTF-16 pair may come in two pieces, the first
        // held until the next piece.
        const qsizetype unit = m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE ? 2 : 4;
        if (end < size)
            end = m_position + std::max<qsizetype>((end - m_position) / unit, 1) * unit;
        end = std::min(end, size);
        break;
    }
    }
    const QByteArrayView piece = m_bytes.sliced(m_position, end - m_position);
    // The piece before is let go first, so that two pieces never sit in memory together; UTF-8
    // is decoded into the room it took.
    if (m_encoding != TextEncoding::Utf8)
        text.clear();
    switch (m_encoding) {
    case TextEncoding::Gbk:
        text = decodeGbkPiece(piece);
        break;
    case TextEncoding::Utf8:
        decodeUtf8(piece, text);
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        text = decodeUtf16(piece, m_encoding == TextEncoding::Utf16LE, m_held, end >= size);
        break;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
        text = decodeUtf32(piece, m_encoding == TextEncoding::Utf32LE);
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
