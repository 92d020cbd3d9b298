#pragma once

// This process's resident memory, for the benchmarks and tools that report where a job's memory
// went on the way to its peak.

#include <QByteArray>
#include <QFile>
#include <cstring>

namespace benchmemory {

// Resident memory of this process from /proc/self/status ("VmRSS", "VmHWM"), in MiB; 0 when it
// cannot be read.
inline double residentMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace benchmemory
