#pragma once

#include <QString>

namespace shell {

struct RunningProgram;

// Started with this argument, the program ends once the login window has been painted (for the
// start-up benchmark).
inline const QString QuitAfterLoginShownArgument = QStringLiteral("--quit-after-login-shown");

// Sets up the application object and runs the program from the login window to the end.
// Returns non-zero when the start-up failed.
int runApplication(int argc, char* argv[]);

// Runs the start-up in the login window's load step and shows the login window, which is handed
// `program` (it must outlive the windows). False, after the start-up's message, when the program
// must end instead.
bool showLoginWindow(RunningProgram& program);

} // namespace shell
