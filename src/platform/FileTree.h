#pragma once

// The removal of a folder and everything below it, whoever filled it. What a sandboxed program
// leaves, or another account plants where the program keeps a folder, may be nested past any
// path's length, hold folders without rights, or hold links to the shop's own folders. So the
// removal works from descriptors, one folder open at a time (no path is ever built, and the nesting
// costs no descriptors), gives a folder of the account's back its owner's rights before it reads
// it, and never descends through a link: a link is removed as the link it is, and what it leads
// to is left untouched.

#include <QString>

namespace platform {

// Told of each folder a removal found in the tree, as it is about to open it: the folder it is in
// (a descriptor) and its name. What runs there races the removal as another program could.
class FolderFound {
public:
    virtual ~FolderFound() = default;
    virtual void beforeOpen(int folder, const char* name) = 0;
};

// Removes `path` and, when it is a folder (not a link to one), everything below it. True when
// nothing stands at `path` any more (also when nothing stood there); false when something could
// not be removed, which stays where it was. `found`, when given, is told of each folder found.
bool removeTree(const QString& path, FolderFound* found = nullptr);

} // namespace platform
