#pragma once

// The sockets a kept LibreOffice listens on in /tmp: the pipe the program named, and the one
// LibreOffice makes of itself so that a second start hands over to the first
// (OSL_PIPE_<uid>_SingleOfficeIPC_<a hash of the profile>), whose name the program cannot know
// beforehand. A killed LibreOffice leaves both behind. So they are read off the running process
// (its descriptors' sockets, named in /proc/net/unix), kept, and removed when it has ended; a run
// that may be killed itself keeps the list in its run folder, where the next start finds it.

#include <QByteArray>
#include <QStringList>

namespace process {

// The name of the list in a run's folder.
inline constexpr const char* OfficeSocketsListName = "office-sockets";

class OfficeSockets {
public:
    OfficeSockets() = default;

    // The sockets process `pid` has bound now in officePipeFolders() named OSL_PIPE_<uid>_*; none
    // when the process is gone or not this account's.
    static OfficeSockets boundBy(qint64 pid);
    // A list written by list(): a line per path. Only paths of officePipeFolders() named
    // OSL_PIPE_<uid>_* are taken, whatever else the file says.
    static OfficeSockets fromList(const QByteArray& list);

    QByteArray list() const;
    const QStringList& paths() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }

    // Removes each that is still a socket of this account's and that no live process has bound
    // (removeOfficeSocket's checks).
    void remove() const;

private:
    explicit OfficeSockets(QStringList paths);

    QStringList m_paths;
};

// Removes the sockets a killed run's LibreOffice left in /tmp, which the run listed in its folder
// `runFolder` (platform::KilledRunFolder).
void removeListedOfficeSockets(const QString& runFolder);

// The start's clearing of what this account's killed runs left (platform::removeWhatKilledRunsLeft),
// with what their LibreOffice left: the sockets each run listed in its folder, and the kept
// LibreOffice's pipes left in the folders of LibreOffice's sockets.
void removeWhatKilledRunsAndTheirOfficesLeft();

} // namespace process
