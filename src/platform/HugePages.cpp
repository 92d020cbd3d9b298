/*
 * Narrows a memory range to its whole huge pages and advises only those.
 */
#include "platform/HugePages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform {

void adviseHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Rounding inwards leaves neighbouring memory out: a range from 1 to 5 MiB becomes 2 to 4 MiB.
    const std::uintptr_t first = (start + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const std::uintptr_t last = (start + bytes) & ~(HugePageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace platform
