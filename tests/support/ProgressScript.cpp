#include "support/ProgressScript.h"

namespace testsupport {

ProgressScript::ProgressScript() { ui::setProgressDisplay(this); }

ProgressScript::~ProgressScript()
{
    // Another script made later and still installed stays.
    ui::ProgressDisplay* installed = ui::setProgressDisplay(nullptr);
    if (installed != this)
        ui::setProgressDisplay(installed);
}

int ProgressScript::begins(const ui::Progress& progress, qint64 total)
{
    runs.push_back({ progress.title(), progress.label(), 0, total });
    return static_cast<int>(runs.size()) - 1;
}

void ProgressScript::stepped(ui::Progress& progress, int run, qint64 done, qint64 total)
{
    RecordedProgress& recorded = runs[static_cast<size_t>(run)];
    recorded.lastDone = done;
    recorded.lastTotal = total;
    if (whileRunning)
        whileRunning(progress);
}

void ProgressScript::saveBegins(int run) { runs[static_cast<size_t>(run)].saveUncancellable = true; }

void ProgressScript::workerRuns(ui::Progress& progress)
{
    if (whileRunning)
        whileRunning(progress);
}

std::function<void()> ProgressScript::workerStarting() { return atWorkerStart; }

} // namespace testsupport
