#pragma once

#include <QString>

#include <memory>

class QApplication;

namespace shell {

struct RunningProgram;

// Started with this argument, the program ends once the login window has been painted (for the
// start-up benchmark).
inline const QString QuitAfterLoginShownArgument = QStringLiteral("--quit-after-login-shown");

// The program's start up to its first window, which every start of it shares (the program's own,
// and the benchmarks' tools that open a window as the program does): the heap set up for reuse, the
// key of the data folder's database stretched on a thread of its own while Qt starts, and the
// application named and prepared (translations, locale, fonts), ending only through the program's
// own exits, not when its last window closes. `argc` must outlive the application.
std::unique_ptr<QApplication> startApplication(int& argc, char* argv[]);

// Sets up the application object and runs the program from the login window to the end.
// Returns non-zero when the start-up failed.
int runApplication(int argc, char* argv[]);

// Runs the start-up in the login window's load step and shows the login window, which is handed
// `program` (it must outlive the windows). False, after the start-up's message, when the program
// must end instead.
bool showLoginWindow(RunningProgram& program);

} // namespace shell
