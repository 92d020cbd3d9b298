#pragma once

// What every benchmark tool that runs one job in a process of its own shares: its windows on the
// offscreen platform unless QT_QPA_PLATFORM names another, the check of its arguments and the exit
// status of its job.

#include "platform/FreedMemory.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace oncetool {

// Runs `job` with the tool's arguments (the tool's own name first) under a QApplication. Returns
// 2 with `usage` printed when there are not `count` arguments, 1 with the error's text when the
// job throws, and otherwise what the job returns. The heap is set up first, as the program's own
// start sets it up.
template <typename Job> int run(int argc, char** argv, int count, const char* usage, Job job)
{
    platform::keepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != count) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    try {
        return job(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

} // namespace oncetool
