#pragma once

// The removal of a folder and everything below it, whoever filled it. What a sandboxed program
// leaves, or another account plants where the program keeps a folder, may be nested past any
// path's length, hold folders without rights, or hold links to the shop's own folders. So the
// removal works from descriptors, one folder open at a time (no path is ever built, and the nesting
// costs no descriptors), gives a folder of the account's back its owner's rights before it reads
// it, and never descends through a link: a link is removed as the link it is, and what it leads
// to is left untouched.

#include <QString>
#include <functional>

namespace platform {

// Removes `path` and, when it is a folder (not a link to one), everything below it. True when
// nothing stands at `path` any more (also when nothing stood there); false when something could
// not be removed, which stays where it was.
bool removeTree(const QString& path);

// For the tests of the removal itself: while one exists, `beforeOpen` runs each time a folder was
// found in the tree and is about to be opened, with the folder it is in (a descriptor) and its
// name, so that a test can put a link in its place as another program racing the removal could.
class FolderFoundForTest {
public:
    explicit FolderFoundForTest(std::function<void(int folder, const char* name)> beforeOpen);
    ~FolderFoundForTest();
    FolderFoundForTest(const FolderFoundForTest&) = delete;
    FolderFoundForTest& operator=(const FolderFoundForTest&) = delete;
};

} // namespace platform
