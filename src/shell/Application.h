#pragma once

namespace shell {

// Sets up the application object and runs the program from the login window to the end.
int runApplication(int argc, char* argv[]);

} // namespace shell
