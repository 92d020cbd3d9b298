#pragma once

// The sandbox as a whole, held by the kernel where the account may make a group of processes of its
// own without the user's manager; and the account's own bound on processes where it may not.

#include "platform/Descriptor.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <sys/resource.h>
#include <vector>

namespace office::sandbox {

// A control group of the sandbox's own, where the account may make one: below its own group, in
// the unified hierarchy where the controllers are delegated to it, else in each of the older
// hierarchies it may write (as root on a machine without systemd). Made before the sandbox
// starts, its first process put in it as it starts; whatever is left in it is killed when it
// goes, and the group removed.
class SandboxGroup {
public:
    SandboxGroup();
    ~SandboxGroup();
    SandboxGroup(const SandboxGroup&) = delete;
    SandboxGroup& operator=(const SandboxGroup&) = delete;

    bool holds() const { return !m_groups.empty(); }
    // Each group's list of processes, open for writing, for the sandbox's first process to enter
    // between the fork and the exec; -1 past the groups made.
    std::array<int, 3> processLists() const;

private:
    struct Group {
        QString folder;
        platform::Descriptor procs;
    };
    // A limit written into a group's file; a group whose required limit cannot be written is
    // none (its controller is not there).
    struct Limit {
        QString file;
        QByteArray value;
        bool required = true;
    };

    static QString ownGroup(const QString& controller);
    static bool writeControl(const QString& folder, const QString& name, const QByteArray& value);
    bool make(const QString& parent, const std::vector<Limit>& limits);
    bool makeUnified();
    bool makeOlder(const QString& controller, const std::vector<Limit>& limits);
    static void remove(const QString& folder);

    QString m_name;
    std::vector<Group> m_groups;
};

// The account's own processes and threads now, which its bound on processes counts.
rlim_t accountTasks();

} // namespace office::sandbox
