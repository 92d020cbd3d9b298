// The heap as the program sets it up at start: freed memory kept for reuse, and room for the
// first lists reserved at once in huge pages, kept when a list is freed.

#include "platform/FreedMemory.h"
#include "platform/ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    QByteArray name;
    bool hugePages = false; // VmFlags "hg": asked for huge pages
};

// The mapping of this process that holds `address`, from /proc/self/smaps.
Mapping mappingOf(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    Mapping found;
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields.first().isEmpty())
            continue;
        if (fields.first().contains('-') && !fields.first().endsWith(':')) {
            if (inside)
                return found;
            const QList<QByteArray> range = fields.first().split('-');
            Mapping mapping { std::uintptr_t(range.at(0).toULongLong(nullptr, 16)),
                std::uintptr_t(range.at(1).toULongLong(nullptr, 16)), fields.size() > 5 ? fields.at(5) : QByteArray(),
                false };
            inside = at >= mapping.start && at < mapping.end;
            if (inside)
                found = mapping;
        } else if (inside && fields.first() == "VmFlags:") {
            found.hugePages = fields.contains("hg");
        }
    }
    return found;
}

// What of this process is resident, in KiB ("VmRSS" of /proc/self/status).
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool systemHasHugePages() { return QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")); }

} // namespace

TEST(FreedMemory, AListsBlocksComeFromHeapRoomMarkedForHugePagesAndItStaysWhenTheListIsFreed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#endif
    if (!systemHasHugePages())
        GTEST_SKIP() << "the system has no huge pages";
    platform::keepFreedMemoryForReuse();
    // A list's chunks of 64 KiB and one large store of 8 MiB: from the heap, in the room marked
    // for huge pages.
    std::vector<void*> chunks;
    for (int i = 0; i < 512; ++i)
        chunks.push_back(std::malloc(64 * 1024));
    void* store = std::malloc(8 * 1024 * 1024);
    // Each block is looked up by its last byte: the room taken first may begin below the reserve's
    // first huge-page boundary (the advice covers whole huge pages only), and which side of it a
    // block's first byte falls on depends on how much the process had allocated before.
    const auto lastByte = [](const void* block, size_t bytes) { return static_cast<const char*>(block) + bytes - 1; };
    for (const char* block : { lastByte(chunks.back(), 64 * 1024), lastByte(store, 8 * 1024 * 1024) }) {
        const Mapping mapping = mappingOf(block);
        EXPECT_EQ(mapping.name, "[heap]");
        EXPECT_TRUE(mapping.hugePages);
    }
    // Freed, they stay with the heap, and the next list finds the same room.
    std::free(store);
    for (void* chunk : chunks)
        std::free(chunk);
    void* next = std::malloc(16 * 1024 * 1024);
    const char* nextEnd = lastByte(next, 16 * 1024 * 1024);
    const Mapping mapping = mappingOf(nextEnd);
    EXPECT_EQ(mapping.name, "[heap]");
    EXPECT_TRUE(mapping.hugePages);
    EXPECT_GE(mapping.end - reinterpret_cast<std::uintptr_t>(nextEnd), std::uintptr_t(200) * 1024 * 1024);
    std::free(next);
}

TEST(FreedMemory, AClosedWindowGivesBackWhatTheHeapKeptOfIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#endif
    platform::keepFreedMemoryForReuse();
    QWidget* window = ui::openWindow<QWidget>();
    // What the window held: 64 MiB in blocks of 4 KiB, written, freed before it closes. The heap
    // keeps them for reuse while the window is open.
    constexpr size_t BlockBytes = 4096;
    std::vector<char*> blocks;
    for (int i = 0; i < 16 * 1024; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(BlockBytes)));
        std::memset(blocks.back(), 1, BlockBytes);
    }
    for (char* block : blocks)
        std::free(block);
    const qint64 kept = residentKiB();
    ASSERT_GT(kept, 0);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::openedWindow<QWidget>(), nullptr);
    EXPECT_LT(residentKiB(), kept - 48 * 1024);
}
