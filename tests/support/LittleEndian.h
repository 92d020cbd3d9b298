// Numbers and texts as the bytes of little-endian binary formats (.xls records, compound files),
// for the tests and the large-input check that write such files byte by byte.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace testsupport {

inline QByteArray u16(quint16 value)
{
    QByteArray out(2, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

inline QByteArray u32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// The UTF-16 code units of the text, little-endian.
inline QByteArray wide(const QString& text)
{
    QByteArray out;
    for (const QChar ch : text)
        out += u16(ch.unicode());
    return out;
}

} // namespace testsupport
