// The text decoder reads a file a piece at a time: the text it gives is the same wherever the
// pieces end, in every encoding a shop's file comes in, broken bytes and byte-order marks inside
// the text included.

#include "platform/office/TextFileDecoder.h"
#include "platform/GbkText.h"

#include <QProcess>
#include <gtest/gtest.h>

using office::detail::TextEncoding;
using office::detail::TextFileDecoder;

namespace {

// The bytes of one encoding and the text they read as, byte-order marks inside them dropped.
struct Encoded {
    const char* name;
    TextEncoding encoding;
    QByteArray bytes;
    QString text;
};

void PrintTo(const Encoded& encoded, std::ostream* out) { *out << encoded.name; }

const QString Mark(QChar(0xFEFF));
// Characters of one, two, three and four UTF-8 bytes, a pair of UTF-16 halves, a line break and
// separators, and a byte-order mark where two files were joined.
const QString Text = QStringLiteral("订单号,金额\r\n") + Mark + QStringLiteral("S001,12.5 é😀\"说\"\r\n张三\t李四;𠀀\n");

QByteArray units(const QString& text, TextEncoding encoding)
{
    QByteArray bytes;
    const bool little = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf32LE;
    const auto put = [&](quint32 unit, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char(unit >> (8 * (little ? i : size - 1 - i)));
    };
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        for (const QChar ch : text)
            put(ch.unicode(), 2);
    } else {
        for (const char32_t ch : text.toUcs4())
            put(ch, 4);
    }
    return bytes;
}

QString withoutMarks(QString text) { return text.remove(Mark); }

// GBK as GB18030 reads it: two-byte characters, the four-byte ones of GB18030 (😀, whose bytes hold
// digits), digits and separators; no byte-order mark, which GBK files do not carry.
const QByteArray GbkBytes = platform::encodeGbk(QStringLiteral("订单号,金额\r\n张三1234"))
    + QByteArray("\x94\x39\xFC\x36") + platform::encodeGbk(QStringLiteral("5李四,\"说\"\r\n"))
    + QByteArray("\xA2\xE3\xD5\xC5") + "9\n";
// UTF-8 with broken bytes: a character cut short, continuation bytes on their own, a lead byte
// before a line break.
const QByteArray BrokenUtf8 = QByteArray("ab\xE4\xB8,") + Text.toUtf8() + QByteArray("\xBF\xBF\xBF\xBF\xBF\xE5\r\n")
    + QByteArray("\xF0\x9F\x98") + "x" + Mark.toUtf8() + QByteArray("\xE5\xBC");

class PiecesTest : public ::testing::TestWithParam<Encoded> { };

TEST_P(PiecesTest, TheTextIsTheSameWhereverThePiecesEnd)
{
    const Encoded& encoded = GetParam();
    // Every piece size up to longer than the file: each boundary falls in every place of a
    // character, and the last piece holds the rest.
    for (qsizetype pieceBytes = 1; pieceBytes <= encoded.bytes.size() + 1; ++pieceBytes) {
        SCOPED_TRACE(pieceBytes);
        TextFileDecoder decoder(encoded.bytes, encoded.encoding, pieceBytes);
        QString whole, piece;
        int pieces = 0;
        while (decoder.next(piece)) {
            whole += piece;
            ++pieces;
            ASSERT_LE(pieces, encoded.bytes.size()) << "a piece took nothing";
        }
        EXPECT_EQ(whole, encoded.text);
        EXPECT_EQ(decoder.bytesRead(), encoded.bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, PiecesTest,
    ::testing::Values(Encoded { "Utf8", TextEncoding::Utf8, Text.toUtf8(), withoutMarks(Text) },
        // Each broken sequence one U+FFFD, as Python counts them (BrokenBytesTest): the cut
        // character, each lone continuation byte, the lead before the line break, the cut
        // four-byte character, the cut character at the end.
        Encoded { "BrokenUtf8", TextEncoding::Utf8, BrokenUtf8,
            QStringLiteral("ab\uFFFD,") + withoutMarks(Text) + QString(6, QChar::ReplacementCharacter)
                + QStringLiteral("\r\n\uFFFDx\uFFFD") },
        Encoded {
            "Gbk", TextEncoding::Gbk, GbkBytes, QStringLiteral("订单号,金额\r\n张三1234😀5李四,\"说\"\r\n€张9\n") },
        Encoded { "Utf16LE", TextEncoding::Utf16LE, units(Text, TextEncoding::Utf16LE), withoutMarks(Text) },
        Encoded { "Utf16BE", TextEncoding::Utf16BE, units(Text, TextEncoding::Utf16BE), withoutMarks(Text) },
        Encoded { "Utf32LE", TextEncoding::Utf32LE, units(Text, TextEncoding::Utf32LE), withoutMarks(Text) },
        Encoded { "Utf32BE", TextEncoding::Utf32BE, units(Text, TextEncoding::Utf32BE), withoutMarks(Text) }),
    [](const ::testing::TestParamInfo<Encoded>& row) { return std::string(row.param.name); });

// The whole text of `bytes`, a piece of `pieceBytes` at a time.
QString decodedInPieces(const QByteArray& bytes, TextEncoding encoding, qsizetype pieceBytes)
{
    TextFileDecoder decoder(bytes, encoding, pieceBytes);
    QString whole, piece;
    while (decoder.next(piece))
        whole += piece;
    return whole;
}

// Bytes that form no character, in one encoding, and the name Python's decoder of it goes by.
struct Broken {
    const char* name;
    TextEncoding encoding;
    const char* codec;
    QByteArray bytes;
};

void PrintTo(const Broken& broken, std::ostream* out) { *out << broken.name; }

// What Python's decoder makes of the bytes with errors="replace": each sequence that is no
// character one U+FFFD, as the Unicode standard advises.
QString pythonDecoding(const QByteArray& bytes, const char* codec)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys\n"
                           "text = sys.stdin.buffer.read().decode(sys.argv[1], 'replace')\n"
                           "sys.stdout.buffer.write(text.encode('utf-8'))\n"),
            QString::fromLatin1(codec) });
    python.write(bytes);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput());
}

class BrokenBytesTest : public ::testing::TestWithParam<Broken> { };

TEST_P(BrokenBytesTest, EachBrokenSequenceShowsAsPythonShowsIt)
{
    const Broken& broken = GetParam();
    const QString expected = pythonDecoding(broken.bytes, broken.codec);
    ASSERT_FALSE(expected.isEmpty());
    for (qsizetype pieceBytes = 1; pieceBytes <= broken.bytes.size() + 1; ++pieceBytes) {
        SCOPED_TRACE(pieceBytes);
        EXPECT_EQ(decodedInPieces(broken.bytes, broken.encoding, pieceBytes), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, BrokenBytesTest,
    ::testing::Values(
        // Halves of UTF-16 pairs on their own: a first half before a letter, second halves, a
        // first half before another first half and its second, a first half at the end.
        Broken { "Utf16LELoneHalves", TextEncoding::Utf16LE, "utf-16-le",
            QByteArray("\x00\xD8S\x00\t\x00\x00\xDC\x00\xDC\x00\xD8\x00\xD8\x3D\xD8\x00\xDE\r\x00\n\x00\x00\xD8", 24) },
        Broken { "Utf16BELoneHalves", TextEncoding::Utf16BE, "utf-16-be",
            QByteArray("\xDC\x00\x00S\xD8\x3D\xDE\x00\xD8\x00\x00,\xD8\x00", 14) },
        // An odd byte at the end, after a letter and after a first half.
        Broken { "Utf16LEOddByte", TextEncoding::Utf16LE, "utf-16-le",
            QByteArray("a\x00\x00\xD8"
                       "b\x00c",
                7) },
        Broken { "Utf16LEHalfAndOddByte", TextEncoding::Utf16LE, "utf-16-le",
            QByteArray("a\x00\x00\xD8"
                       "b",
                5) },
        // Values past U+10FFFF, the range of UTF-16's halves, and bytes left at the end.
        Broken { "Utf32LEOutOfRange", TextEncoding::Utf32LE, "utf-32-le",
            QByteArray("S\0\0\0\0\0\x11\0\xFF\xFF\xFF\xFF\x00\xD8\0\0\x00\xF6\x01\0\t\0\0\0"
                       "1\0",
                26) },
        Broken { "Utf32BEOutOfRange", TextEncoding::Utf32BE, "utf-32-be",
            QByteArray("\0\0\0S\x7F\xFF\xFF\xFF\0\0\xDF\xFF\0\x01\xF6\x00\0\0", 18) },
        // UTF-8 cut short, second bytes out of their lead's range (halves, overlong forms), lone
        // continuation bytes, bytes no UTF-8 holds.
        Broken { "Utf8", TextEncoding::Utf8, "utf-8",
            QByteArray("\xE4\xB8,\xF0\x9F\x98x\xED\xA0\x80\xC0\xAF\xE0\x80\xF4\x90\x80\x80\x80\xBF\xF8\xC2"
                       "\xE8\xAE\xA2\xF0\x9F\x98\x80\xF1\x80\x80") }),
    [](const ::testing::TestParamInfo<Broken>& row) { return std::string(row.param.name); });

// A byte string literal's bytes, NULs inside it included.
template <size_t Size> QByteArray bytesOf(const char (&literal)[Size]) { return QByteArray(literal, Size - 1); }

// The byte-order mark of another encoding inside the text, what is left where files in two
// encodings were joined, is dropped wherever the pieces end: never a NUL or a U+FFFD before an
// order number.
TEST(ForeignMarkTest, AMarkOfAnotherEncodingIsDropped)
{
    const struct {
        const char* name;
        TextEncoding encoding;
        QByteArray bytes;
    } cases[] = {
        // UTF-32's little-endian mark in UTF-16 of the same order: the mark and a unit of zero.
        { "Utf32LEInUtf16LE", TextEncoding::Utf16LE,
            bytesOf("1\0\n\0\xFF\xFE\0\0S\0"
                    "0\0"
                    "0\0"
                    "1\0") },
        { "Utf32BEInUtf16BE", TextEncoding::Utf16BE,
            bytesOf("\0"
                    "1\0\n\0\0\xFE\xFF\0S\0"
                    "0\0"
                    "0\0"
                    "1") },
        // The other byte order's mark, on its own and as UTF-32's.
        { "Utf16BEInUtf16LE", TextEncoding::Utf16LE,
            bytesOf("1\0\n\0\xFE\xFFS\0"
                    "0\0"
                    "0\0"
                    "1\0") },
        { "Utf32BEInUtf16LE", TextEncoding::Utf16LE,
            bytesOf("1\0\n\0\0\0\xFE\xFFS\0"
                    "0\0"
                    "0\0"
                    "1\0") },
        { "Utf32LEInUtf16BE", TextEncoding::Utf16BE,
            bytesOf("\0"
                    "1\0\n\xFF\xFE\0\0\0S\0"
                    "0\0"
                    "0\0"
                    "1") },
        { "Utf32BEInUtf32LE", TextEncoding::Utf32LE,
            bytesOf("1\0\0\0\n\0\0\0\0\0\xFE\xFFS\0\0\0"
                    "0\0\0\0"
                    "0\0\0\0"
                    "1\0\0\0") },
        // UTF-16's and UTF-32's marks in UTF-8 and in GBK.
        { "Utf16LEInUtf8", TextEncoding::Utf8, bytesOf("1\n\xFF\xFES001") },
        { "Utf16BEInUtf8", TextEncoding::Utf8, bytesOf("1\n\xFE\xFFS001") },
        { "Utf32LEInUtf8", TextEncoding::Utf8, bytesOf("1\n\xFF\xFE\0\0S001") },
        { "Utf32BEInUtf8", TextEncoding::Utf8, bytesOf("1\n\0\0\xFE\xFFS001") },
        { "Utf16LEInGbk", TextEncoding::Gbk, bytesOf("1\n\xFF\xFES001") },
        // Marks one after the other, each starting where the one before ends: no mark is looked
        // for inside another.
        { "MarksInARowInUtf8", TextEncoding::Utf8, bytesOf("1\n\xFE\xFF\xFE\xFF\xFF\xFE\0\0S001") },
        { "MarksInARowInGbk", TextEncoding::Gbk, bytesOf("1\n\xFF\xFE\xFF\xFE\xFE\xFFS001") },
        { "Utf32BEInGbk", TextEncoding::Gbk, bytesOf("1\n\0\0\xFE\xFFS001") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype pieceBytes = 1; pieceBytes <= c.bytes.size() + 1; ++pieceBytes) {
            SCOPED_TRACE(pieceBytes);
            EXPECT_EQ(decodedInPieces(c.bytes, c.encoding, pieceBytes), QStringLiteral("1\nS001"));
        }
    }
    // A GBK character whose second byte is 0xFE stays whole before a mark.
    const QByteArray gbk = platform::encodeGbk(QStringLiteral("张")) + "\x81\xFE" + "\xFF\xFE" + "S";
    EXPECT_EQ(decodedInPieces(gbk, TextEncoding::Gbk, 1 << 20), platform::decodeGbk(gbk.first(4)) + u'S');
}

// A mark at the start of the file tells the encoding, UTF-32's before UTF-16's, whose
// little-endian mark begins the same way.
TEST(TextEncodingTest, TheMarkTellsTheEncoding)
{
    const struct {
        QByteArray bytes;
        TextEncoding encoding;
        qsizetype markBytes;
    } cases[] = {
        { QByteArray("\xEF\xBB\xBF"
                     "a,b"),
            TextEncoding::Utf8, 3 },
        { QByteArray("\xFF\xFE"
                     "a\0",
              4),
            TextEncoding::Utf16LE, 2 },
        { QByteArray("\xFE\xFF\0a", 4), TextEncoding::Utf16BE, 2 },
        { QByteArray("\xFF\xFE\0\0a\0\0\0", 8), TextEncoding::Utf32LE, 4 },
        { QByteArray("\0\0\xFE\xFF\0\0\0a", 8), TextEncoding::Utf32BE, 4 },
        { platform::encodeGbk(QStringLiteral("张三,李四")), TextEncoding::Gbk, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        qsizetype markBytes = -1;
        EXPECT_EQ(office::detail::textEncoding(c.bytes, markBytes), c.encoding);
        EXPECT_EQ(markBytes, c.markBytes);
    }
}

} // namespace
