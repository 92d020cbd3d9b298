#include "XlsTestFiles.h"

#include <QtEndian>
#include <cstring>

namespace officetest::biff {

QByteArray f64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out(8, '\0');
    qToLittleEndian(bits, out.data());
    return out;
}

QByteArray record(quint16 type, const QByteArray& data) { return u16(type) + u16(quint16(data.size())) + data; }

QByteArray cellHead(int row, int column, int format)
{
    return u16(quint16(row)) + u16(quint16(column)) + u16(quint16(format));
}

QByteArray text16(const QString& text) { return u16(quint16(text.size())) + '\x01' + wide(text); }

QByteArray number(int row, int column, double value, int format)
{
    return record(0x0203, cellHead(row, column, format) + f64(value));
}

QByteArray label(int row, int column, const QString& text)
{
    return record(0x0204, cellHead(row, column) + text16(text));
}

QByteArray label5(int row, int column, const QByteArray& bytes)
{
    return record(0x0204, cellHead(row, column) + u16(quint16(bytes.size())) + bytes);
}

QByteArray format(quint16 id, const QString& code, Version version)
{
    if (version == Version::Biff5) {
        const QByteArray bytes = code.toLatin1();
        return record(0x041E, u16(id) + QByteArray(1, char(bytes.size())) + bytes);
    }
    return record(0x041E, u16(id) + text16(code));
}

QByteArray cellFormat(quint16 id, Version version)
{
    // The font, the number format, then alignment, borders and colours left at their defaults.
    return record(0x00E0, u16(0) + u16(id) + QByteArray(version == Version::Biff5 ? 12 : 16, '\0'));
}

QByteArray codePage(quint16 page) { return record(0x0042, u16(page)); }

QByteArray bof(quint16 part, Version version)
{
    return record(0x0809, u16(quint16(version)) + u16(part) + QByteArray(version == Version::Biff5 ? 4 : 12, '\0'));
}

QByteArray eof() { return record(0x000A, {}); }

QByteArray workbookStream(const QByteArray& globals, const std::vector<SheetPart>& sheets, quint32 shiftOffsets,
    Version version, const QByteArray& globalsBof)
{
    const QByteArray start = globalsBof.isEmpty() ? bof(0x0005, version) : globalsBof;
    const auto boundSheet = [version](quint32 offset, const SheetPart& sheet) {
        const QByteArray name
            = version == Version::Biff5 ? sheet.name.toLatin1() : QByteArray(1, '\x01') + wide(sheet.name);
        return record(0x0085,
            u32(offset) + '\0' + QByteArray(1, char(sheet.kind)) + QByteArray(1, char(sheet.name.size())) + name);
    };
    qsizetype size = start.size() + globals.size() + eof().size();
    for (const SheetPart& sheet : sheets)
        size += boundSheet(0, sheet).size();
    QByteArray head = start + globals, parts;
    for (const SheetPart& sheet : sheets) {
        head += boundSheet(quint32(size + parts.size()) + shiftOffsets, sheet);
        parts += bof(sheet.kind == 2 ? 0x0020 : 0x0010, version) + sheet.records + eof();
    }
    return head + eof() + parts;
}

QByteArray compoundFile(QByteArray stream, bool loop, Version version)
{
    return compoundFile(
        { { version == Version::Biff5 ? QStringLiteral("Book") : QStringLiteral("Workbook"), std::move(stream) } },
        loop);
}

QByteArray compoundFile(const std::vector<CompoundStream>& streams, bool loop)
{
    const quint32 endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF, none = 0xFFFFFFFF;
    QByteArray data;
    std::vector<quint32> starts, sectorCounts;
    for (const CompoundStream& each : streams) {
        QByteArray stream = each.data;
        stream.append(qMax<qsizetype>(0, 4096 - stream.size()), '\0');
        stream.append((512 - stream.size() % 512) % 512, '\0');
        starts.push_back(quint32(data.size() / 512));
        sectorCounts.push_back(quint32(stream.size() / 512));
        data += stream;
    }
    const quint32 streamSectors = quint32(data.size() / 512);

    // The directory: the root, the streams it holds, then (when there are any) one storage, an
    // embedded object's, holding the rest. Each storage's members are chained as right siblings.
    struct Entry {
        QString name;
        quint8 type;
        quint32 right, child, start, size;
    };
    std::vector<Entry> entries { { QStringLiteral("Root Entry"), 5, none, none, endOfChain, 0 } };
    std::vector<quint32> rootMembers, objectMembers;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        (streams[i].inObject ? objectMembers : rootMembers).push_back(quint32(entries.size()));
        entries.push_back({ streams[i].name, 2, none, none, starts[i], sectorCounts[i] * 512 });
    }
    if (!objectMembers.empty()) {
        rootMembers.push_back(quint32(entries.size()));
        entries.push_back({ QStringLiteral("MBD0001A2B3"), 1, none, objectMembers.front(), 0, 0 });
    }
    const auto link = [&entries](const std::vector<quint32>& members) {
        for (std::size_t i = 0; i + 1 < members.size(); ++i)
            entries[members[i]].right = members[i + 1];
    };
    link(rootMembers);
    link(objectMembers);
    if (!rootMembers.empty())
        entries.front().child = rootMembers.front();
    const quint32 directorySectors = quint32((entries.size() + 3) / 4);

    // Each sector of the allocation table chains 128 sectors, its own among them.
    quint32 fatSectors = 1;
    while (streamSectors + directorySectors + fatSectors > fatSectors * 128)
        ++fatSectors;
    const quint32 directory = streamSectors, fat = streamSectors + directorySectors;

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0') + u16(0x3E) + u16(3) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(10, '\0');
    header
        += u32(fatSectors) + u32(directory) + u32(0) + u32(4096) + u32(endOfChain) + u32(0) + u32(endOfChain) + u32(0);
    for (quint32 i = 0; i < fatSectors; ++i)
        header += u32(fat + i);
    while (header.size() < 512)
        header += u32(free);

    QByteArray directoryBytes;
    for (const Entry& entry : entries) {
        QByteArray out = wide(entry.name) + u16(0);
        out.append(64 - out.size(), '\0');
        out += u16(quint16((entry.name.size() + 1) * 2)) + QByteArray(1, char(entry.type)) + '\x01';
        out += u32(none) + u32(entry.right) + u32(entry.child) + QByteArray(36, '\0') + u32(entry.start)
            + u32(entry.size) + u32(0);
        directoryBytes += out;
    }
    directoryBytes.append(qsizetype(directorySectors) * 512 - directoryBytes.size(), '\0');

    QByteArray table;
    for (std::size_t s = 0; s < streams.size(); ++s) {
        for (quint32 i = 0; i < sectorCounts[s]; ++i) {
            const bool last = i + 1 == sectorCounts[s];
            table += u32(!last ? starts[s] + i + 1 : loop && s == 0 ? starts[s] : endOfChain);
        }
    }
    for (quint32 i = 0; i < directorySectors; ++i)
        table += u32(i + 1 < directorySectors ? directory + i + 1 : endOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        table += u32(0xFFFFFFFD);
    while (table.size() < qsizetype(fatSectors) * 512)
        table += u32(free);
    return header + data + directoryBytes + table;
}

} // namespace officetest::biff
