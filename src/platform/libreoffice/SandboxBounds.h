#pragma once

// The bounds a calculation's sandbox runs under: its time, each process's memory, each file and the
// result, the sandbox as a whole. The result's bound is the one a test may make small
// (setResultBound): everything sized after it asks resultBound().

#include <QtGlobal>
#include <chrono>

namespace office {

// About a minute in all, LibreOffice's start included, before the shop is told.
constexpr std::chrono::milliseconds SandboxedCalculationLimit = std::chrono::seconds(60);
// The address space of each process in the sandbox: LibreOffice starts in far less, and a
// workbook that needs more is refused instead of taking the machine's memory.
constexpr qint64 SandboxedCalculationMemoryBytes = qint64(2) << 30;
// The largest calculated copy taken back out of the sandbox: far past any workbook the import
// reads, far short of filling the disk with what a LibreOffice gone wrong leaves. It bounds every
// write in the sandbox too: no file there grows past it, and its /tmp (memory) holds no more.
constexpr qint64 SandboxedCalculationResultBytes = qint64(1) << 30;

// The sandbox as a whole, held by the kernel where the machine gives the account a group of
// processes of its own (the user's systemd manager, or a control group it may write): the memory of
// every process in it, with what it keeps in memory-backed files and its own filesystem, together;
// its processes and threads; its share of the processors. Where none can be had, the account's
// own limits stand in: the processes it may start past those it has, each process's processor
// time, a lower priority (SandboxedCalculationNice).
constexpr qint64 SandboxedCalculationWholeMemoryBytes = qint64(3) << 30;
constexpr int SandboxedCalculationTasks = 512;
constexpr int SandboxedCalculationProcessorPercent = 100;
constexpr int SandboxedCalculationNice = 10;

} // namespace office

namespace office::sandbox {

// The largest result taken back, the largest file written in the sandbox: SandboxedCalculationResultBytes
// but while a test holds it smaller.
qint64 resultBound();
void setResultBound(qint64 bytes);
// Everything a calculation's sandbox writes, together: the result and whatever else LibreOffice
// keeps meanwhile. Twice the largest result, so that the result fits beside LibreOffice's own.
qint64 writtenBytes();
// Its /dev/shm: LibreOffice keeps nothing there.
qint64 sharedMemoryBytes();

} // namespace office::sandbox
