#pragma once

// What the running program holds for its windows: the session (shared connection, user, rights,
// the start-up setting of the shell) and the settings of a part that start-up reads for it, the
// warehouse documents' colour. runApplication makes it; the login window fills it and hands it to
// the main menu, which hands each window what it needs of it.

#include "platform/db/Session.h"
#include "warehouse/DocumentColour.h"

namespace shell {

struct RunningProgram {
    platform::Session session;
    warehouse::DocumentColour documentColour;
};

} // namespace shell
