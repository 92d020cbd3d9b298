#pragma once

// The tests' stand-in for the progress dialog, installed through ui::setProgressDisplay.

#include "platform/ui/Progress.h"

#include <QString>
#include <functional>
#include <vector>

namespace testsupport {

// What a test saw of one progress run.
struct RecordedProgress {
    QString title;
    QString label;
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    // The last step came and was not cancelled: the dialog said the save could no longer be cancelled.
    bool saveUncancellable = false;
};

// While one is installed (from its making to its end) no progress dialog opens; each run is
// recorded, and `whileRunning` is called on the window's thread while the work runs: for worker
// work once, from the waiting loop before it can see the worker end; for work in steps at every
// step, after the step is recorded, and the window's events are then let through at every step.
// `atWorkerStart`, when set, runs on the worker thread before the work: a test holds the work there
// to act while it is known to be running.
class ProgressScript final : public ui::ProgressDisplay {
public:
    ProgressScript();
    ~ProgressScript() override;
    ProgressScript(const ProgressScript&) = delete;
    ProgressScript& operator=(const ProgressScript&) = delete;

    std::vector<RecordedProgress> runs;
    std::function<void(ui::Progress&)> whileRunning;
    std::function<void()> atWorkerStart;

    int begins(const ui::Progress& progress, qint64 total) override;
    void stepped(ui::Progress& progress, int run, qint64 done, qint64 total) override;
    void saveBegins(int run) override;
    void workerRuns(ui::Progress& progress) override;
    std::function<void()> workerStarting() override;
};

} // namespace testsupport
