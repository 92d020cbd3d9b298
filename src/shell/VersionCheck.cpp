#include "shell/VersionCheck.h"

namespace shell {

void CheckVersionAtStart() { }

} // namespace shell
