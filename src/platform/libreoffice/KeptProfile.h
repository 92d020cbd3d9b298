#pragma once

// The kept profile: what LibreOffice's first start writes that spares every later start its
// work (the registration of its bundled and shared extensions, under user/extensions), taken
// from a run of the script that loaded no workbook, and nothing else. The settings are the
// script's, written over at every start; Basic libraries, a user's extensions
// (user/uno_packages) and the rest LibreOffice makes again as it needs them. A list of the files
// with their size and SHA-256 is written last: a kept profile that does not match it (cut short
// by a power cut, emptied) is made again.
//
// Made by a run of its own before a calculation where there is none or it is damaged, kept in the
// account's own folder, copied into each calculation's work folder.

#include "platform/libreoffice/SandboxRun.h"

#include <QString>

namespace office::sandbox {

// Keeps what the run that made `profile` left of it as the kept profile in `keptFolder`, in place
// of what stood there; false when it could not be written whole.
bool keepProfile(const QString& profile, const QString& keptFolder);

// Copies the kept profile into `profile`, each file checked against the list; false, with
// `profile` left empty, when the list or a file does not match (or there is none).
bool copyKeptProfile(const QString& keptFolder, const QString& profile);

// Makes the kept profile from a run that loads no workbook: whatever LibreOffice writes there is
// its own doing, never a file's. A run that fails keeps nothing.
SandboxEnd makeKeptProfile(const Sandbox& sandbox, const QString& keptFolder);

} // namespace office::sandbox
