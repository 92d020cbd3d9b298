#include "platform/libreoffice/SandboxBounds.h"

#include <algorithm>
#include <atomic>

namespace office::sandbox {

namespace {
    std::atomic<qint64> g_resultBytes = SandboxedCalculationResultBytes;
} // namespace

qint64 resultBound() { return g_resultBytes.load(); }

void setResultBound(qint64 bytes) { g_resultBytes = bytes; }

qint64 writtenBytes() { return 2 * resultBound(); }

qint64 sharedMemoryBytes() { return std::min<qint64>(resultBound(), qint64(64) << 20); }

} // namespace office::sandbox
