#pragma once

// What the running program holds for its windows: the session (shared connection, user, rights,
// the start-up setting of the shell), the settings of a part that start-up reads for it, the
// warehouse documents' colour, and the warehouse's document windows' fields kept from one opening
// to the next. runApplication makes it; the login window fills it and hands it to
// the main menu, which hands each window what it needs of it.

#include "platform/db/Session.h"
#include "warehouse/DocumentColour.h"
#include "warehouse/windows/DocumentFields.h"

namespace shell {

struct RunningProgram {
    platform::Session session;
    warehouse::DocumentColour documentColour;
    warehouse::KeptDocumentFields documentFields;
};

} // namespace shell
