// A stored zip package built around the fuzzer's bytes, for the targets that feed one part of an .xlsx.
#include "FuzzInput.h"

#include <QtEndian>

namespace fuzzing {

namespace {

    quint32 crc32(const QByteArray& bytes)
    {
        quint32 crc = 0xFFFFFFFFu;
        for (const char ch : bytes) {
            crc ^= quint8(ch);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

    void put16(QByteArray& out, quint16 value)
    {
        const quint16 le = qToLittleEndian(value);
        out.append(reinterpret_cast<const char*>(&le), 2);
    }

    void put32(QByteArray& out, quint32 value)
    {
        const quint32 le = qToLittleEndian(value);
        out.append(reinterpret_cast<const char*>(&le), 4);
    }

} // namespace

QByteArray package(const std::initializer_list<std::pair<const char*, QByteArray>>& entries)
{
    QByteArray out, directory;
    quint16 count = 0;
    for (const auto& item : entries) {
        const QByteArray entry(item.first);
        const QByteArray& bytes = item.second;
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(bytes);
        const auto header = [&](QByteArray& to, bool central) {
            put32(to, central ? 0x02014b50u : 0x04034b50u);
            if (central)
                put16(to, 20);
            put16(to, 20);
            put16(to, 0x0800); // names in UTF-8
            put16(to, 0); // stored
            put16(to, 0);
            put16(to, 0x21);
            put32(to, crc);
            put32(to, quint32(bytes.size()));
            put32(to, quint32(bytes.size()));
            put16(to, quint16(entry.size()));
            put16(to, 0);
            if (central) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, 0);
                put32(to, offset);
            }
            to.append(entry);
        };
        header(out, false);
        out.append(bytes);
        header(directory, true);
        ++count;
    }
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50u);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace fuzzing
