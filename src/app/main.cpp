/*
 * Hands the process arguments to shell::runApplication and returns its exit code.
 */
#include "shell/Application.h"

int main(int argc, char* argv[]) { return shell::runApplication(argc, argv); }
