#pragma once

namespace shell {

// The start-up version check, run as the last step of start-up when VersionCheckOnStart is set.
void CheckVersionAtStart();

} // namespace shell
