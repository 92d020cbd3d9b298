#pragma once

namespace db {

// Settings of the engine that only take before its first use: whatever uses the engine first in a
// run (a connection, the key stretched ahead) calls this before.
void configureEngine();

} // namespace db
