#pragma once

// Text in the GBK code page, the one Chinese Windows programs write: the site's text files, CSV
// exports, and the byte limits of fields that were sized in GBK bytes. All of it goes through iconv,
// which knows GBK whether or not Qt was built with ICU.

#include <QByteArray>
#include <QString>

namespace platform {

// Decodes GBK text (read as its superset GB18030); a byte that fits neither becomes U+FFFD.
QString decodeGbk(const QByteArray& bytes);

// Encodes text in GBK; a character outside GBK becomes one "?".
QByteArray encodeGbk(const QString& text);

// How many bytes the text takes in GBK; a character outside GBK counts as the one "?" it becomes.
int gbkByteCount(const QString& text);

} // namespace platform
