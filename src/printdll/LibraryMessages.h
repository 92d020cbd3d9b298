#pragma once

// The messages the library shows of its own, under its own name.

#include <QString>

namespace quillon {

// The library's name, which titles its messages.
QString applicationName();

// Whether `path` must not be written (a file the host holds open, such as its database, or one of
// its database backups: platform::writeTargetRefusal); when so, says why in a message box.
bool refuseWriteTarget(const QString& path);

} // namespace quillon
