#pragma once

// The one way the program calls the system again when a signal interrupted a call (EINTR): a
// call that answers -1 with errno EINTR did nothing and is made again; any other answer, a
// failure included, is returned with errno as the call left it.

#include <cerrno>

namespace process {

template <typename Call> auto retryInterrupted(Call&& call)
{
    auto answer = call();
    while (answer < 0 && errno == EINTR)
        answer = call();
    return answer;
}

} // namespace process
