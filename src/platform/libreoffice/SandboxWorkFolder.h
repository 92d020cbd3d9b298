#pragma once

// The folder on the host a sandbox's run works from: the workbook's copy handed in, the kept
// profile's copy, private to the account, and removed whatever the run left in it.

#include <QString>
#include <QTemporaryDir>

namespace office::sandbox {

// The prefix of a work folder's name in the temporary folder, the owning program's process id
// after it: what a killed program left is known by it at the next calculation.
inline const QString WorkFolderPrefix = QStringLiteral("quorvella-calculation-");

// The folder a sandbox works in (its profile, the workbook's copy, its output), private to the
// account, and removed whatever the sandbox left in it.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Removes the work folders of this account's programs that ended without removing them (killed,
// or the machine stopped): each holds a copy of a shop's workbook. A folder of a program still
// running, or of another account, is left alone.
void removeLeftWorkFolders();

} // namespace office::sandbox
