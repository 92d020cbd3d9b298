#pragma once

#include <cstddef>

namespace platform {

// The size of a huge page where the system has them (2 MiB on x86-64 Linux).
inline constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

// Asks the system to back the whole huge pages inside [data, data + bytes) of a large store not
// yet touched with huge pages, so that filling it faults a page in every 2 MiB instead of every
// 4 KiB. The lists' stores (the grid's spans and characters, a workbook's cell blocks) are filled
// once and read many times, which is what such pages suit. Nothing for a store smaller than a
// huge page, or where the system has no such advice; the advice is only advice, so nothing fails.
void adviseHugePages(const void* data, std::size_t bytes);

} // namespace platform
