#include "platform/ui/WindowRegistry.h"

#include <QHash>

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

void rememberWindow(const char* key, QWidget* window) { windows().insert(QByteArray(key), window); }

void bringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ui
