#pragma once

// The local socket the kept LibreOffice listens on for the program's requests. LibreOffice makes it
// itself, named OSL_PIPE_<uid>_<pipe name>, always in /tmp (in /var/tmp where /tmp cannot be
// written), whatever TMPDIR says; and leaves it behind when it is killed, and when it ends as
// often as not. The program names its pipes quorvella_<pid>_<n>, so that it can tell its own
// sockets, and those of its runs that are gone, from any other program's.

#include <QString>
#include <QStringList>

namespace process {

// The name of this run's `number`th pipe, which LibreOffice is told to listen on.
QString officePipeName(int number);

// The folders LibreOffice makes its sockets in.
QStringList officePipeFolders();

// Removes the socket of the pipe `name` of this run once its LibreOffice has ended: only a socket
// of this account's at the name is removed.
void removeOfficePipe(const QString& name);

// Removes from `folder` the sockets this account's runs of the program left, whose program is gone:
// OSL_PIPE_<uid>_quorvella_<pid>_<n>, a socket (never a link, nor what it leads to) owned by this
// account. Another program's, another account's and a running program's stay.
void removeLeftOfficePipes(const QString& folder);

} // namespace process
