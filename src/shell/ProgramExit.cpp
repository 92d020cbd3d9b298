#include "shell/ProgramExit.h"

#include <QCoreApplication>

namespace shell {

namespace {
    std::function<void()>& endAction()
    {
        static std::function<void()> action;
        return action;
    }
} // namespace

void endProgram()
{
    if (endAction()) {
        endAction()();
        return;
    }
    QCoreApplication::exit(0);
}

std::function<void()> setEndProgramAction(std::function<void()> action)
{
    std::function<void()> previous = std::move(endAction());
    endAction() = std::move(action);
    return previous;
}

} // namespace shell
