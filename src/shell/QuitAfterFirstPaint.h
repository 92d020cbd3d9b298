// Ends the application once a watched window has been painted: how the start-up benchmark times a
// start up to the first window a user sees, for the program and for its one-label yardstick alike.
// Header only and Qt only, so the yardstick builds it without the program's libraries.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace shell {

class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the painted window reaches the screen first.
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace shell
