#pragma once

// The calculated copy taken out of a sandbox whose LibreOffice may have been taken over by the
// workbook it read: its output folder held from outside while it runs, and the result copied from
// there under the bounds, never trusted.

#include "platform/Descriptor.h"

#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <chrono>

namespace office::sandbox {

// A folder of the sandbox's own filesystem (a calculation's "out", the run's "profile"), opened from
// outside through the root of the sandbox's first process once the sandbox has made its own
// filesystem (until then that process sees the machine's root, where no such folder is). Held
// open, the folder outlives the sandbox, and what the run left is read from it then. None before,
// or where the sandbox makes none.
platform::Descriptor openSandboxFolder(qint64 sandboxProcess, const char* folder);

// A folder of the sandbox's filesystem held open. The sandbox's filesystem goes when the last hold on
// it does, and the kernel then frees whatever the sandbox left there (hundreds of thousands of
// files, from one that made them) on the thread that lets go: so the program lets go on a
// thread of its own, off the shop's way. What is freed is bounded by the filesystem's size and
// the sandbox's memory.
struct HeldOut {
    HeldOut() = default;
    ~HeldOut();
    HeldOut(const HeldOut&) = delete;
    HeldOut& operator=(const HeldOut&) = delete;

    platform::Descriptor folder;
};

enum class Taken { Copied, Missing, Unsafe, TooLarge, Sparse, Cancelled, TimedOut, Failed };

// Copies the result `name` out of the work folder's out/ into `target`. What the sandbox left
// there is the doing of a LibreOffice that may have been taken over: out/ and the result are
// opened without following links (a link would hand over another of the user's files), only a
// regular file is read (a FIFO would hold the reader forever: opened without waiting, it is
// refused), no larger than the result's bound and no larger than the room it takes on the disk
// (a sparse file costs the sandbox nothing and its copy would cost the disk all of it), never
// more than the size it had when looked at, and the copy stops at the deadline and the cancel.
// The sandbox's out/ is the one held open while it ran (`heldOut`), in its own memory; a work
// folder's out/ where none was held (a sandbox that never made its own). `target`, in the run's
// folder, is written as every file of the program's folders is (FolderFiles::writeFrom): whole or
// not at all, and a link at its name or at its folder's is refused (Failed, the refusal in
// `failure`), never written through.
Taken takeResult(const QString& work, const platform::Descriptor& heldOut, const QString& name, const QString& target,
    const QDeadlineTimer& deadline, const std::atomic_bool& cancelled, QString& failure);

// For the tests: the clock the copy reads runs `ahead` of the real one.
void setCopyClockAhead(std::chrono::milliseconds ahead);

} // namespace office::sandbox
