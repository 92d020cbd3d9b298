#include "platform/ui/Progress.h"

#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace ui {

namespace {

    // The display installed in place of the dialog; none: the dialog.
    ProgressDisplay* g_display = nullptr;

    // A dialog for work shorter than this never shows: a quick read should not flash a window.
    constexpr int ShowAfterMs = 400;
    // Work on the window's thread lets its events through this often: the dialog is redrawn and a
    // 取消 seen within a tenth of a second. Every 40 ms the redrawing alone cost 16 ms a time on the
    // offscreen platform, and 读取全部数据 of 100,000 rows took 66% longer (BM_ReadAllRowsPause).
    constexpr qint64 EventsEveryMs = 100;
    // The bar of work on a worker steps this often through this many steps, and over again.
    constexpr int ActivityStepMs = 1000;
    constexpr int ActivitySteps = 10;

    // Every worker still running, cancelled ones included, so that tests and the program's end can
    // wait for them.
    struct Workers {
        std::mutex mutex;
        std::condition_variable ended;
        int running = 0;
    };

    Workers& workers()
    {
        static Workers* all = new Workers; // never destroyed: a worker may end after static destruction began
        return *all;
    }

    void workerStarted()
    {
        static bool waitAtQuit = false;
        if (!waitAtQuit && QCoreApplication::instance()) {
            waitAtQuit = true;
            // The readers are bounded in time, so the wait is short; a worker must not be reading
            // while the program's objects are torn down.
            QObject::connect(
                QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { Progress::waitForWorkers(); });
        }
        const std::lock_guard lock(workers().mutex);
        ++workers().running;
    }

    void workerEnded()
    {
        {
            const std::lock_guard lock(workers().mutex);
            --workers().running;
        }
        workers().ended.notify_all();
    }

    int clampedInt(qint64 value)
    {
        return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
    }

    // What the window's thread and the worker share. `loop` is touched on the window's thread only.
    struct JobState {
        std::function<void(const std::atomic_bool&)> job;
        std::atomic_bool cancelled { false };
        std::atomic_bool finished { false };
        std::exception_ptr error;
        QEventLoop* loop = nullptr;
    };

} // namespace

struct Progress::Impl {
    QPointer<QWidget> owner;
    std::unique_ptr<QProgressDialog> dialog;
    std::shared_ptr<JobState> job;
    QEventLoop* loop = nullptr;
    bool cancelled = false;
    int displayedRun = -1;
    QElapsedTimer sinceEvents;
};

Progress::Progress(QWidget* owner, const QString& title, const QString& label)
    : m_impl(std::make_unique<Impl>())
    , m_title(title)
    , m_label(label)
{
    m_impl->owner = owner;
}

Progress::~Progress() = default;

void Progress::cancel()
{
    m_impl->cancelled = true;
    if (m_impl->job)
        m_impl->job->cancelled = true;
    if (m_impl->loop)
        m_impl->loop->quit();
}

bool Progress::cancelled() const { return m_impl->cancelled; }

void Progress::showDialog(qint64 maximum, Kind kind)
{
    if (g_display) {
        if (m_impl->displayedRun < 0)
            m_impl->displayedRun = g_display->begins(*this, maximum);
        return;
    }
    if (m_impl->dialog)
        return;
    m_impl->dialog = std::make_unique<QProgressDialog>(
        m_label, QStringLiteral("取消"), 0, clampedInt(maximum), dialogOwner(m_impl->owner));
    QProgressDialog& dialog = *m_impl->dialog;
    dialog.setWindowTitle(m_title);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // 取消 acts when it is pressed, not only when it is let go. While work on the window's thread
    // holds the events back, a window manager may take the activation from the dialog as the press
    // arrives (openbox does): Qt then forgets the press, the release is no click, and the run would
    // go on to store everything.
    // The dialog's own button is kept: one set in its place would leave a second Escape shortcut
    // beside the first, and Escape would then cancel nothing.
    if (auto* button = dialog.findChild<QPushButton*>())
        QObject::connect(button, &QPushButton::pressed, &dialog, [this] { cancel(); });
    QObject::connect(&dialog, &QProgressDialog::canceled, [this] { cancel(); });
    // Escape reaches the dialog as a key of its own, not through its shortcut, when the dialog is
    // not the active window: the dialog then rejects itself, which is the same word.
    QObject::connect(&dialog, &QDialog::rejected, [this] { cancel(); });
    if (kind == Kind::Worker) {
        // Work on a worker says nothing of how far it got: a bar that steps once a second, not the
        // style's busy animation, which repaints the dialog dozens of times a second for as long as
        // the work runs (a minute's calculation cost the program seconds of its own processor time;
        // BM_CalculationWaitProcessor).
        auto* bar = new QProgressBar(&dialog);
        bar->setTextVisible(false);
        dialog.setBar(bar);
        dialog.setRange(0, ActivitySteps);
        auto* step = new QTimer(&dialog);
        QObject::connect(step, &QTimer::timeout, &dialog,
            [bar] { bar->setValue(bar->value() >= ActivitySteps ? 1 : bar->value() + 1); });
        step->start(ActivityStepMs);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(ShowAfterMs);
        dialog.setValue(0);
        return;
    }
    // Steps on the window's thread usually hold a transaction of the shared connection open: a
    // click into any window while the events flow could write through it, and a cancel would take
    // that write back with the run. So the whole program waits behind the dialog, from the start.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.show();
}

bool Progress::runJob(Job job)
{
    auto state = std::make_shared<JobState>();
    state->job = std::move(job);
    m_impl->job = state;
    QEventLoop loop;
    state->loop = &loop;
    m_impl->loop = &loop;
    showDialog(0, Kind::Worker);
    // Queued before the worker starts, so the display acts before the loop can see the work end.
    if (g_display)
        QMetaObject::invokeMethod(
            &loop,
            [this] {
                if (g_display)
                    g_display->workerRuns(*this);
            },
            Qt::QueuedConnection);
    std::function<void()> atStart = g_display ? g_display->workerStarting() : nullptr;

    workerStarted();
    std::thread([state, atStart = std::move(atStart)] {
        if (atStart)
            atStart();
        try {
            state->job(state->cancelled);
        } catch (...) {
            state->error = std::current_exception();
        }
        // What the work owned is released here, also when nobody waits for it any more.
        state->job = nullptr;
        state->finished = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = std::weak_ptr<JobState>(state)] {
                if (const auto s = weak.lock(); s && s->loop)
                    s->loop->quit();
            },
            Qt::QueuedConnection);
        workerEnded();
    }).detach();

    // The loop ends when the worker says so or on 取消; the window's events flow meanwhile.
    loop.exec();
    state->loop = nullptr;
    m_impl->loop = nullptr;
    m_impl->job.reset();
    m_impl->dialog.reset();
    if (m_impl->cancelled || !state->finished) {
        m_impl->cancelled = true;
        state->cancelled = true;
        return false;
    }
    if (state->error)
        std::rethrow_exception(state->error);
    return true;
}

bool Progress::advance(qint64 done, qint64 total)
{
    showDialog(total, Kind::Steps);
    const bool last = done >= total;
    if (g_display) {
        g_display->stepped(*this, m_impl->displayedRun, done, total);
        // At every step, so that what a test posts while the work runs is seen at the next one.
        if (!m_impl->cancelled)
            QCoreApplication::processEvents();
        if (last && !m_impl->cancelled)
            g_display->saveBegins(m_impl->displayedRun);
        return !m_impl->cancelled;
    }
    if (!last && m_impl->sinceEvents.isValid() && m_impl->sinceEvents.elapsed() < EventsEveryMs)
        return !m_impl->cancelled;
    m_impl->sinceEvents.start();
    m_impl->dialog->setMaximum(clampedInt(total));
    m_impl->dialog->setValue(clampedInt(done));
    QCoreApplication::processEvents();
    if (last && !m_impl->cancelled)
        saveBegins();
    return !m_impl->cancelled;
}

void Progress::saveBegins()
{
    // The save holds the window's thread for as long as it takes (seconds, for a large import):
    // a click then is heard only after everything is stored. So the dialog says so first, and a
    // 取消 given after this point is not taken for one that stopped anything.
    QProgressDialog& dialog = *m_impl->dialog;
    dialog.setLabelText(QStringLiteral("正在保存，已不能取消……"));
    if (auto* button = dialog.findChild<QPushButton*>())
        button->setEnabled(false);
    // Painted now: nothing is drawn while the save runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Progress::waitForWorkers()
{
    std::unique_lock lock(workers().mutex);
    workers().ended.wait(lock, [] { return workers().running == 0; });
}

ProgressDisplay* setProgressDisplay(ProgressDisplay* display) { return std::exchange(g_display, display); }

} // namespace ui
