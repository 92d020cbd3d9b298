// Any bytes through the text decoder in every encoding, in pieces of 1 to 64 bytes, against the
// same bytes decoded in one piece: the text must be the same wherever the pieces end, and every
// byte must be read.

#include "FuzzInput.h"
#include "platform/office/TextFileDecoder.h"

#include <cstdlib>

using office::detail::TextEncoding;
using office::detail::TextFileDecoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const TextEncoding encodings[] = { TextEncoding::Utf8, TextEncoding::Gbk, TextEncoding::Utf16LE,
        TextEncoding::Utf16BE, TextEncoding::Utf32LE, TextEncoding::Utf32BE };
    const TextEncoding encoding = encodings[data[0] % std::size(encodings)];
    const qsizetype pieceBytes = data[1] % 64 + 1;
    const QByteArray bytes = fuzzing::bytesOf(data + 2, size - 2);
    qsizetype markBytes = 0;
    office::detail::textEncoding(bytes, markBytes);

    const QString whole = TextFileDecoder(bytes, encoding, bytes.size() + 1).all();
    TextFileDecoder decoder(bytes, encoding, pieceBytes);
    QString pieces, piece;
    while (decoder.next(piece))
        pieces += piece;
    if (pieces != whole || decoder.bytesRead() != bytes.size())
        std::abort();
    return 0;
}
