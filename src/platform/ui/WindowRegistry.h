#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <typeinfo>

namespace ui {

// Each module window exists once: showing it again brings the open one to the front.
// The window is deleted when closed, so the next show loads it anew.
QWidget* findOpenWindow(const char* key);
void rememberWindow(const char* key, QWidget* window);
void bringToFront(QWidget* window);

template <class W> W* openWindow(QWidget* parent = nullptr, std::function<void(W*)> beforeShow = {})
{
    const char* key = typeid(W).name();
    if (QWidget* open = findOpenWindow(key)) {
        bringToFront(open);
        return static_cast<W*>(open);
    }
    W* window = new W(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    rememberWindow(key, window);
    if (beforeShow)
        beforeShow(window);
    window->show();
    return window;
}

template <class W> W* openedWindow() { return static_cast<W*>(findOpenWindow(typeid(W).name())); }

} // namespace ui
