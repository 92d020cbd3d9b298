// Progress runs: a worker's result or failure back on the window's thread, events flowing, cancel.
#include "platform/ui/Progress.h"
#include "support/ProgressScript.h"
#include "support/WorkerGate.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using testsupport::WorkerGate;

class ProgressTest : public ::testing::Test {
protected:
    void TearDown() override { ui::Progress::waitForWorkers(); }

    QWidget window;
    testsupport::ProgressScript script;
};

TEST_F(ProgressTest, AWorkersResultComesBackAndTheRunIsRecorded)
{
    ui::Progress progress(&window, QStringLiteral("打开Excel文件"), QStringLiteral("正在读取"));
    const std::optional<int> result = progress.runOnWorker<int>([](const std::atomic_bool&) { return 42; });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 42);
    EXPECT_FALSE(progress.cancelled());
    ASSERT_EQ(script.runs.size(), 1u);
    EXPECT_EQ(script.runs[0].title, QStringLiteral("打开Excel文件"));
    EXPECT_EQ(script.runs[0].label, QStringLiteral("正在读取"));
}

TEST_F(ProgressTest, AWorkersFailureIsThrownOnTheWindowsThread)
{
    ui::Progress progress(&window, QStringLiteral("t"), QStringLiteral("l"));
    EXPECT_THROW(progress.runOnWorker<int>([](const std::atomic_bool&) -> int { throw std::runtime_error("bad"); }),
        std::runtime_error);
}

TEST_F(ProgressTest, TheWindowsEventsFlowWhileTheWorkerRuns)
{
    WorkerGate gate;
    script.atWorkerStart = gate.holder();
    bool eventSeen = false;
    // A timer of the window fires while the worker is held; only then is the worker let go.
    script.whileRunning = [&](ui::Progress&) {
        QTimer::singleShot(0, &window, [&] {
            eventSeen = true;
            gate.open();
        });
    };
    ui::Progress progress(&window, QStringLiteral("t"), QStringLiteral("l"));
    const std::optional<QString> result
        = progress.runOnWorker<QString>([](const std::atomic_bool&) { return QStringLiteral("read"); });
    EXPECT_TRUE(eventSeen);
    EXPECT_EQ(result, QStringLiteral("read"));
}

TEST_F(ProgressTest, CancelReturnsAtOnceAndTheWorkersResultIsDropped)
{
    WorkerGate gate;
    script.atWorkerStart = gate.holder();
    script.whileRunning = [](ui::Progress& progress) { progress.cancel(); };
    auto released = std::make_shared<std::atomic_bool>(false);
    auto sawCancel = std::make_shared<std::atomic_bool>(false);
    struct Result {
        std::shared_ptr<std::atomic_bool> released;
        ~Result()
        {
            if (released)
                *released = true;
        }
    };
    {
        ui::Progress progress(&window, QStringLiteral("t"), QStringLiteral("l"));
        // The work owns what it uses: it outlives the call that cancelled it.
        const auto result
            = progress.runOnWorker<std::shared_ptr<Result>>([released, sawCancel](const std::atomic_bool& cancelled) {
                  *sawCancel = cancelled.load();
                  auto made = std::make_shared<Result>();
                  made->released = released;
                  return made;
              });
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(progress.cancelled());
    }
    // The worker is still held at its start: the call came back without waiting for it.
    EXPECT_FALSE(*released);
    gate.open();
    ui::Progress::waitForWorkers();
    EXPECT_TRUE(*sawCancel); // the work could see it was no longer wanted
    EXPECT_TRUE(*released); // and what it made was dropped
}

TEST_F(ProgressTest, StepsOnTheWindowsThreadAreRecordedAndStopAtCancel)
{
    script.whileRunning = [this](ui::Progress& progress) {
        if (script.runs.back().lastDone == 3)
            progress.cancel();
    };
    ui::Progress progress(&window, QStringLiteral("读取全部数据"), QStringLiteral("l"));
    qint64 done = 0;
    while (done < 10 && progress.advance(done, 10))
        ++done;
    EXPECT_EQ(done, 3);
    ASSERT_EQ(script.runs.size(), 1u);
    EXPECT_EQ(script.runs[0].lastDone, 3);
    EXPECT_EQ(script.runs[0].lastTotal, 10);
}

// Without a script the real dialog is made. Steps on the window's thread show it at once and modal
// to the whole program, since they hold the shared connection's transaction open; they still
// report the operator's cancel.
TEST(ProgressDialogTest, TheRealDialogsCancelEndsTheSteps)
{
    QWidget window;
    window.show();
    ui::Progress progress(&window, QStringLiteral("t"), QStringLiteral("l"));
    EXPECT_TRUE(progress.advance(0, 5));
    QProgressDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QProgressDialog*>(top))
            dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->maximum(), 5);
    progress.cancel();
    EXPECT_FALSE(progress.advance(1, 5));
    const std::optional<int> read = [] {
        QWidget owner;
        ui::Progress run(&owner, QStringLiteral("t"), QStringLiteral("l"));
        return run.runOnWorker<int>([](const std::atomic_bool&) { return 7; });
    }();
    EXPECT_EQ(read, 7);
}

// The last step comes before a save that runs without events: a 取消 that arrived since the step
// before is heard, however soon after it; without one, the dialog says the save can no longer be
// cancelled and greys its 取消 before the save begins.
TEST(ProgressDialogTest, TheLastStepHearsACancelAndThenSaysTheSaveCannotBeCancelled)
{
    QWidget window;
    window.show();
    const auto dialogOf = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QProgressDialog*>(top))
                return found;
        }
        return static_cast<QProgressDialog*>(nullptr);
    };
    {
        ui::Progress progress(&window, QStringLiteral("读取全部数据"), QStringLiteral("正在读取"));
        EXPECT_TRUE(progress.advance(0, 2));
        EXPECT_TRUE(progress.advance(1, 2));
        // Within the tenth of a second in which a step lets no events through.
        QTimer::singleShot(0, &window, [&progress] { progress.cancel(); });
        EXPECT_FALSE(progress.advance(2, 2));
        QProgressDialog* dialog = dialogOf();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->findChild<QPushButton*>()->isEnabled());
    }
    ui::Progress progress(&window, QStringLiteral("读取全部数据"), QStringLiteral("正在读取"));
    EXPECT_TRUE(progress.advance(0, 2));
    EXPECT_TRUE(progress.advance(1, 2));
    EXPECT_TRUE(progress.advance(2, 2));
    QProgressDialog* dialog = dialogOf();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("正在保存，已不能取消……"));
    EXPECT_FALSE(dialog->findChild<QPushButton*>()->isEnabled());
    EXPECT_EQ(dialog->value(), 2);
}

// Under a real window manager (run under openbox by its own CTest) the dialog is not always the
// active window: openbox may hand the activation to another window while the work holds the events
// back. Escape then reaches the dialog as a key of its own, not through its 取消's shortcut, which
// answers only in the active window; the dialog rejects itself, and that is the operator's cancel
// too, not a close that lets the work store everything. Under the offscreen platform the dialog is
// always the active window.
TEST(ProgressUnderAWindowManagerTest, EscapeCancelsWhileAnotherWindowIsActive)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a window manager";
    // Each wait ends on the window manager's answer; the bound is only for one that never comes.
    constexpr int AnsweredWithin = 60000;
    QWidget window;
    window.setWindowTitle(QStringLiteral("owner"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, AnsweredWithin));
    ui::Progress progress(&window, QStringLiteral("读取全部数据"), QStringLiteral("正在读取"));
    ASSERT_TRUE(progress.advance(0, 1000));
    QProgressDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QProgressDialog*>(top))
            dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, AnsweredWithin));

    // Another program's window opens and the window manager gives it the activation (the
    // program's own windows are blocked behind the dialog and could not take it).
    QProcess other;
    other.start(QStringLiteral("xmessage"), { QStringLiteral("-center"), QStringLiteral("other") });
    ASSERT_TRUE(other.waitForStarted());
    const bool moved = QTest::qWaitFor([&] { return QApplication::activeWindow() != dialog; }, AnsweredWithin);
    if (!moved) {
        other.kill();
        other.waitForFinished();
        FAIL() << "the window manager kept the dialog active";
    }

    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(progress.cancelled());
    EXPECT_FALSE(progress.advance(1, 1000));
    other.kill();
    other.waitForFinished();
}

// The program's own dialog: modal to its window, titled and worded as asked, and its 取消 ends the
// wait while the work is still held.
TEST(ProgressDialogTest, TheRealDialogsCancelButtonEndsTheWait)
{
    QWidget window;
    window.show();
    WorkerGate gate;
    bool found = false;
    QTimer::singleShot(0, &window, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(top);
            if (!dialog)
                continue;
            found = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打开Excel文件"));
            EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
            EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("正在读取"));
            QPushButton* cancel = dialog->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
            cancel->click();
        }
    });
    ui::Progress progress(&window, QStringLiteral("打开Excel文件"), QStringLiteral("正在读取"));
    const std::optional<int> read = progress.runOnWorker<int>([held = gate.holder()](const std::atomic_bool&) {
        held();
        return 1;
    });
    EXPECT_TRUE(found);
    EXPECT_FALSE(read.has_value());
    gate.open();
    ui::Progress::waitForWorkers();
}

} // namespace
