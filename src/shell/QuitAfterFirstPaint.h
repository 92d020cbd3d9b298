// Ends the application once a watched window has been painted: how the start-up benchmark times a
// start up to the first window a user sees, for the program and for its one-label yardstick alike.
// At the paint it prints "painted MONOTONIC PROCESSOR" to standard output: the moment on the
// system's monotonic clock and the processor time the process has used, both in seconds, so the
// benchmark can tell the start up to the paint from the end of the process after it.
// Header only and Qt only, so the yardstick builds it without the program's libraries.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <ctime>

namespace shell {

class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            std::printf("painted %.6f %.6f\n", seconds(CLOCK_MONOTONIC), seconds(CLOCK_PROCESS_CPUTIME_ID));
            std::fflush(stdout);
            // Queued, so the painted window reaches the screen first.
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static double seconds(clockid_t clock)
    {
        timespec now {};
        clock_gettime(clock, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
};

} // namespace shell
