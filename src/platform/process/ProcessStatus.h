#pragma once

// What the system says of a running process in /proc/<pid>/status: a line a field, "Name:\tvalues".

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace process {

// The values of field `key` ("Threads", "PPid", "NSpid") in the text of a status, split at white
// space; none when the text has no such field.
QList<QByteArray> statusField(const QByteArray& status, const QByteArray& key);

// The values of field `key` of process `pid`'s status; none when there is no such process (or its
// status cannot be read) or no such field.
QList<QByteArray> statusField(qint64 pid, const QByteArray& key);

} // namespace process
