#include "platform/process/ProcessStatus.h"

#include <QFile>
#include <QString>

namespace process {

QList<QByteArray> statusField(const QByteArray& status, const QByteArray& key)
{
    const QByteArray named = key + ':';
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(named)) {
            const QByteArray values = line.mid(named.size()).simplified();
            return values.isEmpty() ? QList<QByteArray>() : values.split(' ');
        }
    }
    return {};
}

QList<QByteArray> statusField(qint64 pid, const QByteArray& key)
{
    if (pid <= 0)
        return {};
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    return statusField(status.readAll(), key);
}

} // namespace process
