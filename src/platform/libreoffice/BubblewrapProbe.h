#pragma once

// What the machine offers a calculation's sandbox beyond bubblewrap itself: the user's systemd
// manager, asked once. What bubblewrap itself can do is platform/libreoffice/Bubblewrap's.

#include <QString>
#include <QStringList>

namespace office::sandbox {

// The variables through which the user's manager is reached: handed to systemd-run, kept from the
// sandbox.
inline const QStringList ManagerVariables { QStringLiteral("XDG_RUNTIME_DIR"),
    QStringLiteral("DBUS_SESSION_BUS_ADDRESS") };

// The user's systemd manager, where one answers (asked once for each session and systemd-run): a
// scope of its own bounds the sandbox as a group would. systemd-run's path; empty when none answers.
QString userManagerScope();

} // namespace office::sandbox
