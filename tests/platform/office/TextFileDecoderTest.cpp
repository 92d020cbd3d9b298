// The text decoder reads a file a piece at a time: the text it gives is the same wherever the
// pieces end, in every encoding a shop's file comes in, broken bytes and byte-order marks inside
// the text included.

#include "platform/office/TextFileDecoder.h"
#include "platform/GbkText.h"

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
        Encoded { "BrokenUtf8", TextEncoding::Utf8, BrokenUtf8, withoutMarks(QString::fromUtf8(BrokenUtf8)) },
        Encoded {
            "Gbk", TextEncoding::Gbk, GbkBytes, QStringLiteral("订单号,金额\r\n张三1234😀5李四,\"说\"\r\n€张9\n") },
        Encoded { "Utf16LE", TextEncoding::Utf16LE, units(Text, TextEncoding::Utf16LE), withoutMarks(Text) },
        Encoded { "Utf16BE", TextEncoding::Utf16BE, units(Text, TextEncoding::Utf16BE), withoutMarks(Text) },
        Encoded { "Utf32LE", TextEncoding::Utf32LE, units(Text, TextEncoding::Utf32LE), withoutMarks(Text) },
        Encoded { "Utf32BE", TextEncoding::Utf32BE, units(Text, TextEncoding::Utf32BE), withoutMarks(Text) }),
    [](const ::testing::TestParamInfo<Encoded>& row) { return std::string(row.param.name); });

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
