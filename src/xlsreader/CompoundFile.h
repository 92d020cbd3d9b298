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
        std::uint8_t type = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
        // The entries beside this one in its storage's tree, and the root of its own tree when
        // it is a storage; NoEntry for none.
        std::uint32_t left = NoEntry;
        std::uint32_t right = NoEntry;
        std::uint32_t child = NoEntry;
    };

    const Entry* find(std::u16string_view name) const;
    std::string_view sector(std::uint32_t index) const;
    // The sectors of a chain through `table`, at most `limit` of them (a longer one loops).
    std::vector<std::uint32_t> chain(
        const std::vector<std::uint32_t>& table, std::uint32_t start, std::size_t limit) const;
    std::string regularStream(std::uint32_t start, std::uint64_t size) const;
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
    std::string m_miniStream;
    std::vector<Entry> m_entries;
};

} // namespace xlsreader
