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
// The manager answered but refused the sandbox's scope when it was asked for one (it went away, a
// limit on its units, its bus failed): `scope` (userManagerScope's answer) is not taken again for
// the session, which is held as where none answers.
void scopeRefused(const QString& scope);

} // namespace office::sandbox
