#pragma once

// Long work of a window under a progress dialog with 取消, so the window never freezes: the work
// either runs on a worker thread while the window's events flow (runOnWorker), or stays on the
// window's thread and lets the events through between its steps (advance). For a worker the dialog
// is modal to its window only and appears when the work lasts long enough to be seen, so a quick
// read shows none; steps on the window's thread, which usually hold a transaction of the shared
// connection open, show it at once and modal to the whole program, so no other window writes
// through that transaction meanwhile.
//
// Cancelling is the operator's word that the result is not wanted: runOnWorker returns at once
// without it, and a work that cannot stop early goes on to its end on its own thread and its result
// is dropped there. Work still running when the program quits is waited for.
//
// Tests script it through a ProgressDisplay of their own: no dialog opens, each run is recorded, and
// the test can act while the work runs (cancel, click, type) and hold the worker at its start.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

class Progress {
public:
    // `owner` is the window whose work this is; the dialog is modal to it alone.
    Progress(QWidget* owner, const QString& title, const QString& label);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Runs `work` on a worker thread and waits for it with the window's events flowing. Returns the
    // work's result, or nothing when the operator cancelled first. The work gets a flag that turns
    // true on cancel, to stop early where it can; it must own everything it uses, since a cancelled
    // work may outlive this call. An exception of the work is thrown again here.
    template <class Result>
    std::optional<Result> runOnWorker(std::function<Result(const std::atomic_bool& cancelled)> work)
    {
        auto slot = std::make_shared<std::optional<Result>>();
        if (!runJob([slot, work = std::move(work)](const std::atomic_bool& cancelled) { *slot = work(cancelled); }))
            return std::nullopt;
        return std::move(*slot);
    }

    // For work on the window's thread: shows `done` of `total` steps and lets the window's events
    // through (not more often than every few hundredths of a second). False once the operator
    // cancelled.
    //
    // `done` equal to `total` is the last word before the work's save (a commit), which runs
    // without events: the events are let through whatever the time since the last step, so a 取消
    // given meanwhile is heard and still stops the work; unless it was, the dialog then says that
    // the work is being saved and can no longer be cancelled, and its 取消 is greyed, before the
    // save begins.
    bool advance(qint64 done, qint64 total);

    // The operator's 取消; also what an installed ProgressDisplay may call.
    void cancel();
    bool cancelled() const;

    const QString& title() const { return m_title; }
    const QString& label() const { return m_label; }

    // Blocks until every worker started by any Progress has ended, cancelled ones included.
    static void waitForWorkers();

private:
    using Job = std::function<void(const std::atomic_bool& cancelled)>;
    bool runJob(Job job);
    enum class Kind { Worker, Steps };
    void showDialog(qint64 maximum, Kind kind);
    void saveBegins();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    QString m_title;
    QString m_label;
};

// What shows the runs of every Progress in place of its dialog while one is installed
// (setProgressDisplay): no progress dialog opens then, and the work runs as it does under one. The
// tests install their scripts through it.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // The first run of `progress` begins: work on a worker (`total` 0) or in `total` steps. What it
    // returns names the run in stepped() and saveBegins().
    virtual int begins(const Progress& progress, qint64 total) = 0;
    // Work in steps reached `done` of `total`, on the window's thread; the window's events are let
    // through after it unless the work was cancelled.
    virtual void stepped(Progress& progress, int run, qint64 done, qint64 total) = 0;
    // The last step came and the work was not cancelled: its save begins.
    virtual void saveBegins(int run) = 0;
    // Work on a worker runs: called once on the window's thread, from the waiting loop before it can
    // see the worker end.
    virtual void workerRuns(Progress& progress) = 0;
    // What the worker runs on its thread before the work (nothing: empty); asked as it starts.
    virtual std::function<void()> workerStarting() = 0;
};

// Installs `display` (nullptr: the dialog) for every later run; returns the one installed before.
ProgressDisplay* setProgressDisplay(ProgressDisplay* display);

} // namespace ui
