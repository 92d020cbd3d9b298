#pragma once

namespace platform {

// Lists of 100,000 orders free and take again some hundred megabytes each time they are read.
// The C library would give freed memory back to the system at once and fault it in again page by
// page on the next read, which costs a third of such a read. The program and its benchmarks call
// this once at start, so up to 256 MiB of freed memory stays for reuse.
void keepFreedMemoryForReuse();

} // namespace platform
