#include "platform/FreedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

    constexpr int KeptBytes = 256 * 1024 * 1024;
    // The heap's room reserved at start, on top of what is kept: freeing a list must not give the
    // reserve back, or the next list faults its memory in small pages again.
    constexpr int ReservedBytes = 256 * 1024 * 1024;
    // Blocks up to this size come from the heap (32 MiB, the most the C library allows).
    constexpr int MostHeapBlock = 32 * 1024 * 1024;
    // The C library's own padding of each growth of the heap (mallopt(3)).
    constexpr int DefaultTopPad = 128 * 1024;
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;

    // Grows the heap once by ReservedBytes (address space only) and asks for huge pages over the new
    // room. A block larger than the free room at the heap's end makes the C library grow the heap, by
    // the block and the padding asked for; the block is given back at once and the heap keeps the
    // room.
    void reserveHeapInHugePages()
    {
#ifdef MADV_HUGEPAGE
        // Blocks up to MostHeapBlock come from the heap, with its huge pages, and stay there for reuse
        // when freed, instead of a mapping of their own that is given back at once. A C library that
        // does not take these settings (another allocator in its place) is left alone.
        if (mallopt(M_MMAP_THRESHOLD, MostHeapBlock) != 1 || mallopt(M_TOP_PAD, ReservedBytes) != 1)
            return;
        const size_t probeBytes = mallinfo2().keepcost + 64 * 1024;
        const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
        void* probe = probeBytes < size_t(MostHeapBlock) ? std::malloc(probeBytes) : nullptr;
        const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
        std::free(probe);
        mallopt(M_TOP_PAD, DefaultTopPad);
        if (probe == nullptr || after < before + std::uintptr_t(ReservedBytes))
            return;
        const std::uintptr_t first = (before + HugePage - 1) & ~(HugePage - 1);
        const std::uintptr_t last = after & ~(HugePage - 1);
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    }

} // namespace

void giveBackFreedMemory() { malloc_trim(0); }

void keepFreedMemoryForReuse()
{
    mallopt(M_TRIM_THRESHOLD, KeptBytes + ReservedBytes);
    reserveHeapInHugePages();
}

} // namespace platform
