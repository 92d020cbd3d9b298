#pragma once

// Text files as shops get them: UTF-8 or GBK without a mark, UTF-8, UTF-16 or UTF-32 (either byte
// order) with one. One encoding is chosen for the whole file, and the file is decoded a piece at a time,
// so that reading a large file costs the text of one piece besides what is kept of it.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <optional>

namespace office::detail {

enum class TextEncoding { Utf8, Gbk, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// A file's bytes, mapped into memory where the system can, else read whole. Throws WorkbookError
// when the file cannot be opened.
class FileBytes {
public:
    explicit FileBytes(const QString& path);
    QByteArrayView bytes() const { return m_bytes; }
    // Lets go of the memory that holds the first `size` bytes, which stay readable (the system
    // reads them from the file again when asked): a file read once from start to end then costs
    // the pages being read, not the whole file.
    void release(qsizetype size);

private:
    QFile m_file;
    QByteArray m_read;
    QByteArrayView m_bytes;
    bool m_mapped = false;
};

// The encoding of the bytes of a text file and the length of its byte-order mark. A mark decides.
// Without one the file is UTF-8 unless its bytes beyond ASCII break UTF-8 at least as often as
// they form it (GBK text forms a UTF-8 sequence by chance now and then; UTF-8 text with a stray
// byte stays UTF-8, the byte shown as U+FFFD).
TextEncoding textEncoding(QByteArrayView bytes, qsizetype& markBytes);
// The same for a whole file, whose bytes looked through are let go as the look goes on: a file of
// a gigabyte costs the pages being looked at, not the gigabyte.
TextEncoding textEncoding(FileBytes& file, qsizetype& markBytes);

// The encoding a page names in its <meta> ("charset=gbk"); none when it names none this reader
// knows.
std::optional<TextEncoding> encodingNamed(QByteArrayView name);

class TextFileDecoder {
public:
    // What a piece of text is decoded from: about a megabyte of the file.
    static constexpr qsizetype PieceBytes = 1 << 20;

    // `bytes` without the byte-order mark; they must outlive the decoder. `pieceBytes` is the size
    // of a piece, at least 1.
    TextFileDecoder(QByteArrayView bytes, TextEncoding encoding, qsizetype pieceBytes = PieceBytes);

    // The next piece of text, from about `pieceBytes` of the file; false at the end. A character is
    // never cut in two between pieces, and the text is the same wherever the pieces end: a
    // byte-order mark inside the text (files joined one after the other each keep theirs, in
    // this encoding or another) is no character a cell shows, and is dropped wherever it falls.
    // Bytes that form no character of the encoding (a broken sequence, half of a UTF-16 pair, a
    // UTF-32 value past U+10FFFF) each show as U+FFFD, as Python's decoders show them with
    // errors="replace": never as characters a cell could hold by mistake.
    bool next(QString& text);
    // The file's bytes decoded so far.
    qsizetype bytesRead() const { return m_position; }
    // The whole text at once.
    QString all();

private:
    QByteArrayView m_bytes;
    TextEncoding m_encoding;
    qsizetype m_pieceBytes;
    qsizetype m_position = 0;
    // A UTF-16 unit whose meaning the next one decides (the first half of a pair, the start of a
    // UTF-32 mark), held over from the end of a piece.
    std::optional<char16_t> m_held;
};

} // namespace office::detail
