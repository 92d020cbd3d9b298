#pragma once

#include <functional>

namespace shell {

// Ends the program at once: no window is asked or closed first, the event loop stops and
// runApplication returns. Calling it again is harmless.
void endProgram();

// Puts another action in place of stopping the event loop (tests count the calls with it);
// an empty function restores the default. Returns the action that was in place.
std::function<void()> setEndProgramAction(std::function<void()> action);

} // namespace shell
