// Mouse, keys and waits for the shell's window tests, sent as the window system would deliver them.
#pragma once

#include "platform/db/Settings.h"
#include "shell/ProgramExit.h"
#include "shell/VersionCheck.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>

namespace shelltest {

// Mouse and keys sent straight to a widget, as the window system would deliver them.
inline void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, centre, widget->mapToGlobal(centre), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void mousePress(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, button);
}

inline void mouseClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, button);
    sendMouse(widget, QEvent::MouseButtonRelease, button);
}

inline void mouseMove(QWidget* widget) { sendMouse(widget, QEvent::MouseMove, Qt::NoButton); }

inline void keyClick(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Lets events run until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Shows a window and waits until it is the active one, so focus moves can be seen.
inline bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return waitFor([window] { return window->isActiveWindow(); });
}

// A fresh data folder and database, with ending the program counted instead of done, and every
// window closed again after the test.
class ShellWindowFixture : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // No test reaches out to the maker's site at start-up.
        db::replaceSetting(db(), db::SettingsTable::Basic_beiyong, QStringLiteral("97"), QStringLiteral("0"));
        m_previousEnd = shell::setEndProgramAction([this] { ++endCalls; });
    }

    void TearDown() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A version check the test started (a login window's, which waits for the window's first
        // paint) ends here, against this test's site: left running, it would ask the next test's
        // server and be counted among its requests.
        EXPECT_TRUE(waitFor([] { return shell::versionChecksUnderway() == 0; }, 30000))
            << "a version check outlived its test";
        shell::setEndProgramAction(std::move(m_previousEnd));
        AppFixture::TearDown();
    }

    int endCalls = 0;

private:
    std::function<void()> m_previousEnd;
};

} // namespace shelltest
