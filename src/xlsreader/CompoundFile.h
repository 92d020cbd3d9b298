#pragma once

// The compound file (OLE2) that holds a legacy workbook: a small file system of sectors, a table
// that chains them into streams, and a directory naming the streams. Only reading, only what a
// workbook needs: a stream found by name. Every sector number, chain and size is checked against
// the file, so a damaged file ends in DamagedFile, never in a read outside it or a loop.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xlsreader {

struct DamagedFile { };

// The structures of a compound file, each a place its damage is named by.
enum class CompoundPart : std::uint8_t {
    Header = 1, // the first 512 bytes: sector sizes and where the tables start
    AllocationTable = 2, // the table chaining the sectors (and the sectors listing its own)
    Directory = 3, // the entries naming the streams
    MiniTable = 4, // the table chaining the 64-byte pieces of small streams
    Stream = 5, // a stream's own chain of sectors
};

// A compound file damaged in one of its structures: the byte of the file holding the number or
// size that is wrong (a sector number outside the file, a chain that loops, a size the table
// cannot hold), and for a stream its name.
struct DamagedCompound : DamagedFile {
    CompoundPart part = CompoundPart::Header;
    std::uint64_t offset = 0;
    std::u16string stream;
};

// Little-endian numbers at a place in the bytes; DamagedFile when they run past the end.
inline std::uint16_t u16(std::string_view bytes, std::size_t at)
{
    if (at + 2 > bytes.size() || at + 2 < at)
        throw DamagedFile {};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint16_t(p[0] | p[1] << 8);
}

inline std::uint32_t u32(std::string_view bytes, std::size_t at)
{
    return std::uint32_t(u16(bytes, at)) | std::uint32_t(u16(bytes, at + 2)) << 16;
}

class CompoundFile {
public:
    // The file's bytes stay the caller's and must outlive this. Throws DamagedFile when they are
    // not a compound file or its tables are broken.
    explicit CompoundFile(std::string_view file);

    // The stream of that name (ASCII letters compared without regard to case) that the root
    // storage holds itself; false when there is none. Streams of the same name inside a storage
    // (an embedded object's own workbook, say) are the object's, never the document's. Throws DamagedFile when its
    // chain is broken. `out` views the file's bytes where the stream's sectors follow each other in it, else `storage`,
    // which then holds the stream; either must outlive `out`.
    bool stream(std::u16string_view name, std::string& storage, std::string_view& out) const;

private:
    static constexpr std::uint32_t NoEntry = 0xFFFFFFFF;

    struct Entry {
        std::u16string name;
        std::uint64_t at = 0; // the byte of the file where the entry lies
        std::uint8_t type = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
        // The entries beside this one in its storage's tree, and the root of its own tree when
        // it is a storage; NoEntry for none.
        std::uint32_t left = NoEntry;
        std::uint32_t right = NoEntry;
        std::uint32_t child = NoEntry;
    };

    // Where a chain begins or goes on: the part it belongs to, the byte of the file holding the
    // number of its first sector, and the stream's name.
    struct ChainPlace {
        CompoundPart part;
        std::uint64_t startAt;
        std::u16string_view stream;
    };

    [[noreturn]] static void damaged(CompoundPart part, std::uint64_t offset, std::u16string_view stream = {});
    const Entry* find(std::u16string_view name) const;
    std::string_view sector(std::uint32_t index) const;
    // The byte of the file holding entry `index` of the table kept in `sectors`.
    std::uint64_t entryAt(const std::vector<std::uint32_t>& sectors, std::size_t index) const;
    // The sectors of a chain through `table` (the allocation table, or the mini table when
    // `mini`), at most `limit` of them (a longer one loops); DamagedCompound at `place` where a
    // link leaves the table or the chain runs past the limit.
    std::vector<std::uint32_t> chain(bool mini, std::uint32_t start, std::size_t limit, const ChainPlace& place) const;
    std::string regularStream(std::uint32_t start, std::uint64_t size, const ChainPlace& place) const;
    // The same as a view of the file when its sectors follow each other there; empty otherwise.
    std::string_view contiguousStream(const std::vector<std::uint32_t>& sectors, std::uint64_t size) const;

    std::string_view m_file;
    // The file with its last sector made whole, when the file ends inside it.
    std::string m_padded;
    std::uint32_t m_sectorSize = 512;
    std::uint32_t m_sectorCount = 0;
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_miniSectorSize = 64;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    // The sectors holding each table and the directory, in order: where an entry of each lies.
    std::vector<std::uint32_t> m_fatSectors;
    std::vector<std::uint32_t> m_miniFatSectors;
    std::vector<std::uint32_t> m_directorySectors;
    std::string m_miniStream;
    std::vector<Entry> m_entries;
};

} // namespace xlsreader
