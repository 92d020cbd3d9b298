#pragma once

// What the running program holds for its windows: the session (shared connection, user, rights,
// the start-up setting of the shell), the settings of a part that start-up reads for it, the
// warehouse documents' colour, the warehouse's document windows' fields kept from one opening to
// the next, and the shared connection while it is opened ahead of the start-up. runApplication
// makes it; the login window fills it and hands it to the main menu, which hands each window what
// it needs of it.

#include "platform/db/Session.h"
#include "warehouse/DocumentColour.h"
#include "warehouse/windows/DocumentFields.h"

#include <future>
#include <memory>

namespace shell {

struct RunningProgram {
    platform::Session session;
    warehouse::DocumentColour documentColour;
    warehouse::KeptDocumentFields documentFields;
    // Opened on a thread of its own while the login window is built (openConnectionAhead); the
    // start-up takes it, or the failure of its open, at its step of the connection.
    std::future<std::unique_ptr<db::Database>> connectionAhead;
};

} // namespace shell
