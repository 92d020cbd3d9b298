#pragma once

// The benchmarks' session: the running program's, which the windows a benchmark makes are handed.

#include "platform/db/Session.h"

namespace benchdata {

inline platform::Session& session()
{
    static platform::Session running;
    return running;
}

} // namespace benchdata
