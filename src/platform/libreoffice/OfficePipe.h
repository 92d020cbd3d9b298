#pragma once

// The local socket the kept LibreOffice listens on for the program's requests. LibreOffice makes it
// itself, named OSL_PIPE_<uid>_<pipe name>, always in /tmp (in /var/tmp where /tmp cannot be
// written), whatever TMPDIR says; and leaves it behind when it is killed, and when it ends as
// often as not. The program names its pipes quorvella_<pid>_<n>, so that it can tell its own
// sockets, and those of its runs that are gone, from any other program's.

#include <QHash>
#include <QString>
#include <QStringList>

namespace process {

// The name of this run's `number`th pipe, which LibreOffice is told to listen on.
QString officePipeName(int number);

// The folders LibreOffice makes its sockets in.
QStringList officePipeFolders();

// LibreOffice's prefix of a socket's name, OSL_PIPE_<uid>_, with this account's user id.
QString officeSocketPrefix();

// The paths of the sockets bound now by the processes of this system, by their inode, as
// /proc/net/unix lists them: a socket a live process still has bound is listed, an ended one's not.
QHash<quint64, QString> boundUnixSockets();

// Removes `name` from `folder` when it is a socket of this account's (unlink removes a link itself,
// never what it leads to, but only a socket is LibreOffice's doing) that no live process has bound
// any more: one it still listens on is another LibreOffice's, which would lose its callers.
void removeOfficeSocket(const QString& folder, const QString& name);

// Removes the socket of the pipe `name` of this run once its LibreOffice has ended: only a socket
// of this account's at the name, that nothing has bound any more, is removed.
void removeOfficePipe(const QString& name);

// Removes from `folder` the sockets this account's runs of the program left, whose program is gone:
// OSL_PIPE_<uid>_quorvella_<pid>_<n>, a socket (never a link, nor what it leads to) owned by this
// account. Another program's, another account's and a running program's stay.
void removeLeftOfficePipes(const QString& folder);

} // namespace process
