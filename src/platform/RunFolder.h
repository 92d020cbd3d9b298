#pragma once

// The account's own places, which no other account can enter. The data folder may be shared
// between the accounts of a shop's group (a 2770 folder), where any member can rename, replace or
// plant a name; so it holds only what is the shop's (the database and its files, backups, exports,
// templates). What is one account's alone lives in a folder of that account, made 0700 and checked
// to be the account's own (its owner, its mode, no link) before anything is put there:
// - the account folder: $XDG_CACHE_HOME/quorvella/<shop> (~/.cache when unset), one per data
//   folder, kept from run to run: LibreOffice's kept profiles (with their certificate store and
//   font setting) and the working copies opened in the desktop's programs (temp.docx, temp.xlsx);
// - the run folder: $XDG_RUNTIME_DIR/quorvella (the account folder's parent when there is no usable
//   one) holds one folder per run for its scratch files (the copy a calculation works on, a filled
//   waybill and its PDF, a menu picture's scratch file), made by mkdtemp (0700, a name no one can
//   guess). Its name carries the run's process id, so that the next start removes what a run of
//   this account that was killed left behind.

#include "platform/FolderFiles.h"
#include "platform/Refusal.h"

#include <QString>
#include <functional>
#include <sys/types.h>

namespace platform {

// The run folder's prefix: quorvella-run-<pid>-XXXXXX.
inline constexpr const char* RunFolderPrefix = "quorvella-run-";

// Makes `path` a folder of this account alone when it is missing (with the missing folders above
// it, 0700 as a desktop's base folders are), and checks that it is: a folder, not a link, owned by
// this account, 0700 (tightened when it is the account's own and looser), in a folder no other
// account can rename it out of. Returns the path; throws PlantedAtName for a link or a file there,
// AccountFolderRefused for a folder that is not the account's own or stands where others can
// replace it, FolderFileFailure when it cannot be made.
QString ownPrivateFolder(const QString& path);

// A folder at `path` that is not the account's own, or stands where another account can replace it.
class AccountFolderRefused : public Refusal {
public:
    explicit AccountFolderRefused(const QString& path);
};

// The account folder of the data folder in use, made and checked as ownPrivateFolder() does.
QString accountFolder();
// A path inside the account folder ("OfficeProfile", "temp.docx").
QString accountPath(const QString& relative);
// The same sub-folder of the account folder, made 0700 and checked.
QString accountSubFolder(const QString& name);

// The folder this account's run folders are made in, made and checked as ownPrivateFolder() does.
QString runFolderParent();

// This run's folder, made at its first use and removed when the program ends. Throws as
// ownPrivateFolder() does, or FolderFileFailure when it cannot be made.
QString runFolder();

// Makes a run folder of process `pid` in `parent`: 0700, named RunFolderPrefix<pid>-XXXXXX.
// Throws FolderFileFailure when it cannot be made.
QString makeRunFolder(const QString& parent, pid_t pid);

// What is read of a killed run's folder before it goes (the sockets its LibreOffice listed in it).
using KilledRunFolder = std::function<void(const QString& folder)>;

// Removes from `parent` the run folders this account's runs left behind: folders (never links) of
// this user whose process is gone, each handed to `beforeRemoving` first. Another account's, or a
// running program's, are left alone.
void removeLeftRunFolders(const QString& parent, const KilledRunFolder& beforeRemoving = {});

// What an older version kept of this account's in the shared data folder (OfficeProfile/,
// CalculationProfile/): never read again, and removed when it is a folder of this account; another
// account's, or a link, is left where it is.
void removeOldProfilesFromDataFolder();

// The start's clearing of what this account's killed runs left: their run folders (in the account's
// place, and in the temporary folder where older versions made them), each handed to
// `beforeRemoving` first, and the old profiles in the shared data folder. Another account's, and a
// running program's, stay. What their LibreOffice left is LibreOffice's part to clear
// (process::removeWhatKilledRunsAndTheirOfficesLeft).
void removeWhatKilledRunsLeft(const KilledRunFolder& beforeRemoving = {});

} // namespace platform
