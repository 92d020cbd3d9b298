#include "platform/ui/WindowRegistry.h"

#include "platform/FreedMemory.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace ui {

namespace {
    QHash<QByteArray, QPointer<QWidget>>& windows()
    {
        static QHash<QByteArray, QPointer<QWidget>> map;
        return map;
    }
} // namespace

QWidget* findOpenWindow(const char* key)
{
    const auto it = windows().constFind(QByteArray(key));
    return it == windows().cend() ? nullptr : it->data();
}

void rememberWindow(const char* key, QWidget* window)
{
    windows().insert(QByteArray(key), window);
    // What the window held goes back to the system once it and its children are gone.
    QObject::connect(window, &QObject::destroyed, QCoreApplication::instance(),
        [] { QTimer::singleShot(0, QCoreApplication::instance(), [] { platform::giveBackFreedMemory(); }); });
}

void bringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ui
