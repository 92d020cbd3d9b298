#include "support/QtPrinters.h"

#include "platform/office/Workbook.h"

#include <QCryptographicHash>
#include <QImage>
#include <QMetaEnum>
#include <cstdio>
#include <ostream>

namespace {

// Writes `bytes` in quotes; a quote, a backslash or a control character escaped. With `utf8`, the
// bytes from 0x80 up are written as they are (the parts of UTF-8 characters), else as \xNN.
void printQuoted(const QByteArray& bytes, bool utf8, std::ostream& out)
{
    out << '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c == '\n') {
            out << "\\n";
        } else if (c == '\t') {
            out << "\\t";
        } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(byte));
            out << escaped;
        } else {
            out << c;
        }
    }
    out << '"';
}

} // namespace

void PrintTo(const QString& text, std::ostream* out)
{
    if (text.isNull())
        *out << "QString()";
    else
        printQuoted(text.toUtf8(), true, *out);
}

void PrintTo(QStringView text, std::ostream* out) { printQuoted(text.toUtf8(), true, *out); }

void PrintTo(const QByteArray& bytes, std::ostream* out) { printQuoted(bytes, false, *out); }

void PrintTo(const QImage& image, std::ostream* out)
{
    if (image.isNull()) {
        *out << "QImage()";
        return;
    }
    // The pixels row by row, without the padding at the end of each line.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    const auto rowBytes = qsizetype((image.width() * image.depth() + 7) / 8);
    for (int y = 0; y < image.height(); ++y)
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes));
    *out << "QImage(" << image.width() << 'x' << image.height() << ' '
         << QMetaEnum::fromType<QImage::Format>().valueToKey(image.format()) << ", pixels "
         << digest.result().toHex().left(12).constData() << ')';
}

namespace office {

void PrintTo(CellKind kind, std::ostream* out)
{
    switch (kind) {
    case CellKind::Empty:
        *out << "Empty";
        return;
    case CellKind::Text:
        *out << "Text";
        return;
    case CellKind::Number:
        *out << "Number";
        return;
    case CellKind::Date:
        *out << "Date";
        return;
    case CellKind::Boolean:
        *out << "Boolean";
        return;
    case CellKind::Error:
        *out << "Error";
        return;
    }
    *out << "CellKind(" << int(kind) << ')';
}

} // namespace office

namespace testsupport::detail {

void printEnumName(std::string_view name, std::ostream* out) { *out << name; }

// "(office::CellKind)9", as a cast to the type would read.
void printEnumNumber(std::string_view type, std::intmax_t value, std::ostream* out)
{
    *out << '(' << type << ')' << value;
}

} // namespace testsupport::detail
