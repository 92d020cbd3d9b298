#include "CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace xlsreader {

namespace {

    constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
    constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
    constexpr std::size_t HeaderSize = 512;
    constexpr std::size_t EntrySize = 128;
    constexpr std::uint8_t StorageEntry = 1;
    constexpr std::uint8_t StreamEntry = 2;
    constexpr std::uint8_t RootEntry = 5;

    char16_t folded(char16_t ch) { return ch >= u'a' && ch <= u'z' ? char16_t(ch - u'a' + u'A') : ch; }

    bool sameName(std::u16string_view a, std::u16string_view b)
    {
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return folded(x) == folded(y); });
    }

} // namespace

CompoundFile::CompoundFile(std::string_view file)
    : m_file(file)
{
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < HeaderSize || file.substr(0, 8) != std::string_view(signature, 8))
        damaged(CompoundPart::Header, 0);
    const unsigned sectorShift = u16(file, 0x1E);
    const unsigned miniShift = u16(file, 0x20);
    if (sectorShift < 7 || sectorShift > 16)
        damaged(CompoundPart::Header, 0x1E);
    if (miniShift < 2 || miniShift > sectorShift)
        damaged(CompoundPart::Header, 0x20);
    m_sectorSize = 1u << sectorShift;
    m_miniSectorSize = 1u << miniShift;
    // The header fills the first sector's place; a last sector cut short still counts, its
    // missing end read as zeros.
    if (file.size() % m_sectorSize != 0) {
        m_padded.assign(file);
        m_padded.resize(file.size() + m_sectorSize - file.size() % m_sectorSize, '\0');
        m_file = file = m_padded;
    }
    const std::size_t places = file.size() / m_sectorSize;
    m_sectorCount = std::uint32_t(std::min<std::size_t>(places > 0 ? places - 1 : 0, EndOfChain - 1));
    m_miniCutoff = u32(file, 0x38);
    const bool version3 = u16(file, 0x1A) == 3;

    // The sectors of the allocation table: 109 named in the header, the rest in a chain of
    // sectors each naming as many as it holds, less its last entry, which names the next one.
    // Each is looked for where the number naming it lies.
    const std::uint32_t fatSectors = u32(file, 0x2C);
    if (fatSectors > m_sectorCount)
        damaged(CompoundPart::Header, 0x2C);
    std::vector<std::uint64_t> fatListAt;
    for (std::size_t i = 0; i < 109 && m_fatSectors.size() < fatSectors; ++i) {
        m_fatSectors.push_back(u32(file, 0x4C + 4 * i));
        fatListAt.push_back(0x4C + 4 * i);
    }
    std::uint32_t next = u32(file, 0x44);
    std::uint64_t nextAt = 0x44;
    const std::size_t perSector = m_sectorSize / 4 - 1;
    for (std::uint32_t hops = 0; m_fatSectors.size() < fatSectors; ++hops) {
        if (next >= m_sectorCount || hops > m_sectorCount)
            damaged(CompoundPart::AllocationTable, nextAt);
        const std::string_view block = sector(next);
        const std::uint64_t blockAt = (std::uint64_t(next) + 1) * m_sectorSize;
        for (std::size_t i = 0; i < perSector && m_fatSectors.size() < fatSectors; ++i) {
            m_fatSectors.push_back(u32(block, 4 * i));
            fatListAt.push_back(blockAt + 4 * i);
        }
        next = u32(block, 4 * perSector);
        nextAt = blockAt + 4 * perSector;
    }
    m_fat.reserve(m_fatSectors.size() * (m_sectorSize / 4));
    for (std::size_t k = 0; k < m_fatSectors.size(); ++k) {
        if (m_fatSectors[k] >= m_sectorCount)
            damaged(CompoundPart::AllocationTable, fatListAt[k]);
        const std::string_view block = sector(m_fatSectors[k]);
        for (std::size_t i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(u32(block, 4 * i));
    }

    // The directory: entries of 128 bytes in a chain of its own.
    m_directorySectors = chain(false, u32(file, 0x30), m_sectorCount, { CompoundPart::Directory, 0x30, {} });
    for (const std::uint32_t index : m_directorySectors) {
        const std::string_view block = sector(index);
        for (std::size_t at = 0; at + EntrySize <= block.size(); at += EntrySize) {
            const std::string_view raw = block.substr(at, EntrySize);
            Entry entry;
            entry.at = (std::uint64_t(index) + 1) * m_sectorSize + at;
            entry.type = std::uint8_t(raw[66]);
            const std::size_t nameBytes = std::min<std::size_t>(u16(raw, 64), 64);
            for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
                const char16_t ch = char16_t(u16(raw, i));
                if (ch == 0)
                    break;
                entry.name.push_back(ch);
            }
            entry.left = u32(raw, 68);
            entry.right = u32(raw, 72);
            entry.child = u32(raw, 76);
            entry.start = u32(raw, 116);
            // Version 3 files keep the size in 32 bits; writers leave anything in the upper half.
            entry.size = version3 ? u32(raw, 120) : std::uint64_t(u32(raw, 120)) | std::uint64_t(u32(raw, 124)) << 32;
            m_entries.push_back(std::move(entry));
        }
    }
    if (m_entries.empty() || m_entries.front().type != RootEntry)
        damaged(CompoundPart::Directory,
            m_directorySectors.empty() ? 0x30 : (std::uint64_t(m_directorySectors.front()) + 1) * m_sectorSize + 66);

    // Small streams live in 64-byte pieces of the root's stream, chained by the mini table.
    const std::uint32_t miniFatStart = u32(file, 0x3C);
    if (miniFatStart != EndOfChain && miniFatStart != FreeSector) {
        m_miniFatSectors = chain(false, miniFatStart, m_sectorCount, { CompoundPart::MiniTable, 0x3C, {} });
        for (const std::uint32_t index : m_miniFatSectors) {
            const std::string_view block = sector(index);
            for (std::size_t i = 0; i < m_sectorSize / 4; ++i)
                m_miniFat.push_back(u32(block, 4 * i));
        }
        const Entry& root = m_entries.front();
        m_miniStream = regularStream(root.start, root.size, { CompoundPart::Stream, root.at + 116, root.name });
    }
}

void CompoundFile::damaged(CompoundPart part, std::uint64_t offset, std::u16string_view stream)
{
    DamagedCompound damage;
    damage.part = part;
    damage.offset = offset;
    damage.stream = stream;
    throw damage;
}

std::uint64_t CompoundFile::entryAt(const std::vector<std::uint32_t>& sectors, std::size_t index) const
{
    const std::size_t perSector = m_sectorSize / 4;
    const std::size_t k = index / perSector;
    if (k >= sectors.size())
        return 0;
    return (std::uint64_t(sectors[k]) + 1) * m_sectorSize + 4 * (index % perSector);
}

std::string_view CompoundFile::sector(std::uint32_t index) const
{
    if (index >= m_sectorCount)
        throw DamagedFile {};
    const std::size_t at = (std::size_t(index) + 1) * m_sectorSize;
    return m_file.substr(at, m_sectorSize);
}

std::vector<std::uint32_t> CompoundFile::chain(
    bool mini, std::uint32_t start, std::size_t limit, const ChainPlace& place) const
{
    const std::vector<std::uint32_t>& table = mini ? m_miniFat : m_fat;
    std::vector<std::uint32_t> sectors;
    // The number that leads to each sector: first the chain's start, then the table's entries. A
    // link back to a sector of the chain is the place of a loop.
    std::uint64_t linkAt = place.startAt;
    std::vector<bool> seen;
    for (std::uint32_t index = start; index != EndOfChain;) {
        if (index >= table.size() || (!mini && index >= m_sectorCount) || sectors.size() >= limit)
            damaged(place.part, linkAt, place.stream);
        if (seen.empty())
            seen.resize(table.size(), false);
        if (seen[index])
            damaged(place.part, linkAt, place.stream);
        seen[index] = true;
        sectors.push_back(index);
        linkAt = entryAt(mini ? m_miniFatSectors : m_fatSectors, index);
        index = table[index];
    }
    return sectors;
}

std::string CompoundFile::regularStream(std::uint32_t start, std::uint64_t size, const ChainPlace& place) const
{
    std::string out;
    if (size == 0)
        return out;
    const std::vector<std::uint32_t> sectors = chain(false, start, m_sectorCount, place);
    out.reserve(std::size_t(std::min<std::uint64_t>(size, std::uint64_t(sectors.size()) * m_sectorSize)));
    // The last sector gives only what the size leaves of it, so that the string is filled in the
    // room made for it, never moved. A chain shorter than the size gives what it holds, as
    // spreadsheet programs read it.
    for (const std::uint32_t index : sectors) {
        if (out.size() >= size)
            break;
        out.append(sector(index).substr(0, std::size_t(size - out.size())));
    }
    return out;
}

const CompoundFile::Entry* CompoundFile::find(std::u16string_view name) const
{
    // A storage's members are the tree under its child, linked by left and right; each entry is
    // looked at once, so a tree that links back to itself ends.
    std::vector<bool> seen(m_entries.size(), false);
    const auto members = [&](std::uint32_t child, const auto& visit) {
        std::vector<std::uint32_t> pending { child };
        while (!pending.empty()) {
            const std::uint32_t index = pending.back();
            pending.pop_back();
            if (index >= m_entries.size() || seen[index])
                continue;
            seen[index] = true;
            visit(m_entries[index]);
            pending.push_back(m_entries[index].left);
            pending.push_back(m_entries[index].right);
        }
    };
    const Entry* found = nullptr;
    members(m_entries.front().child, [&](const Entry& entry) {
        if (!found && entry.type == StreamEntry && sameName(entry.name, name))
            found = &entry;
    });
    if (found)
        return found;
    // A writer that left the root's tree unlinked: the stream of that name that no other storage
    // holds is the document's.
    for (const Entry& entry : m_entries) {
        if (entry.type == StorageEntry)
            members(entry.child, [](const Entry&) {});
    }
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        if (!seen[i] && m_entries[i].type == StreamEntry && sameName(m_entries[i].name, name))
            return &m_entries[i];
    }
    return nullptr;
}

std::string_view CompoundFile::contiguousStream(const std::vector<std::uint32_t>& sectors, std::uint64_t size) const
{
    for (std::size_t i = 1; i < sectors.size(); ++i) {
        if (sectors[i] != sectors[i - 1] + 1)
            return {};
    }
    if (sectors.empty())
        return {};
    const std::uint64_t held = std::min<std::uint64_t>(size, std::uint64_t(sectors.size()) * m_sectorSize);
    return m_file.substr((std::size_t(sectors.front()) + 1) * m_sectorSize, std::size_t(held));
}

bool CompoundFile::stream(std::u16string_view name, std::string& storage, std::string_view& view) const
{
    const Entry* entry = find(name);
    if (!entry)
        return false;
    const ChainPlace place { CompoundPart::Stream, entry->at + 116, entry->name };
    if (entry->size >= m_miniCutoff) {
        // A workbook's stream mostly lies in one run of sectors: it is read where it lies.
        if (entry->size > 0) {
            view = contiguousStream(chain(false, entry->start, m_sectorCount, place), entry->size);
            if (!view.empty())
                return true;
        }
        storage = regularStream(entry->start, entry->size, place);
        view = storage;
        return true;
    }
    std::string& out = storage;
    out.clear();
    const std::size_t limit = m_miniStream.size() / m_miniSectorSize + 1;
    std::uint64_t linkAt = place.startAt;
    for (const std::uint32_t index : chain(true, entry->start, limit, place)) {
        const std::size_t at = std::size_t(index) * m_miniSectorSize;
        if (at + m_miniSectorSize > m_miniStream.size())
            damaged(CompoundPart::Stream, linkAt, entry->name);
        linkAt = entryAt(m_miniFatSectors, index);
        out.append(m_miniStream, at, m_miniSectorSize);
        if (out.size() >= entry->size)
            break;
    }
    if (out.size() > entry->size)
        out.resize(std::size_t(entry->size));
    view = out;
    return true;
}

} // namespace xlsreader
