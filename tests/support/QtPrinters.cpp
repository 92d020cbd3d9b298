#include "support/QtPrinters.h"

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
