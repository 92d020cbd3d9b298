#pragma once

// What the machine offers a calculation's sandbox beyond bubblewrap itself, each asked once: the
// user's systemd manager, and whether this bubblewrap can refuse the sandbox user namespaces.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace office::sandbox {

// The variables through which the user's manager is reached: handed to systemd-run, kept from the
// sandbox.
inline const QStringList ManagerVariables { QStringLiteral("XDG_RUNTIME_DIR"),
    QStringLiteral("DBUS_SESSION_BUS_ADDRESS") };

// The user's systemd manager, where one answers (asked once a run of the program): a scope of its
// own bounds the sandbox as a group would. systemd-run's path; empty when none answers.
QString userManagerScope();

// Whether this bubblewrap can keep the sandbox from making user namespaces (0.8 and later), as its
// help tells; known once for each bubblewrap. It is asked in a group of processes of its own, and
// ended with all it started when `stopped` (looked at while it runs: the caller's cancel and
// deadline) turns true or it does not answer. None when `stopped` came first.
std::optional<bool> disablesUserNamespaces(const QString& bwrap, const std::function<bool()>& stopped);

} // namespace office::sandbox
