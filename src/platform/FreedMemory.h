#pragma once

namespace platform {

// Lists of 100,000 orders free and take again some hundred megabytes each time they are read.
// The C library would give freed memory back to the system at once and fault it in again page by
// page on the next read, which costs a third of such a read. The program and its benchmarks call
// this once at start, before anything else runs, so up to 256 MiB of freed memory stays for
// reuse, and blocks up to 32 MiB come from the heap and go back to it.
//
// It also sets the heap up for the first list of a session: 256 MiB more of address space are
// reserved for the heap at once and marked for huge pages, so a first list of 100,000 rows faults
// its fresh memory in a few dozen 2 MiB pages instead of some ten thousand 4 KiB ones (on a
// virtual machine each of those faults costs microseconds: a third of such a list in a fresh
// process). Nothing of the reserve is resident until it is used. Where the system has no huge
// pages, or another allocator stands in for the C library's (the sanitizer build), the heap
// grows as before.
void keepFreedMemoryForReuse();

// Gives every page of freed memory the heap keeps back to the system. A window that closes has let
// go of what it held (a workbook, a list); what is kept for reuse is then the little the next
// window needs, not what the largest window of the session took. The window registry calls this
// once a window it opened has gone. Nothing is moved: only whole free pages go.
void giveBackFreedMemory();

} // namespace platform
