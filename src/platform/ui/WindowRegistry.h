#pragma once

#include "platform/ui/ScreenPlacement.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <typeinfo>

namespace ui {

// Each module window exists once: showing it again brings the open one to the front.
// The window is deleted when closed, so the next show loads it anew, and the memory it freed goes
// back to the system (platform::giveBackFreedMemory). It opens inside the screen's
// available area; a dialog, or a window opened with Placement::OverOwner, centred over its owner.
QWidget* findOpenWindow(const char* key);
void rememberWindow(const char* key, QWidget* window);
void bringToFront(QWidget* window);

// `make` builds the window when none is open, with what it is handed (the session, its owner).
template <class W>
W* openWindowMadeBy(const std::function<W*()>& make, std::function<void(W*)> beforeShow = {},
    Placement placement = Placement::AsItStands)
{
    const char* key = typeid(W).name();
    if (QWidget* open = findOpenWindow(key)) {
        bringToFront(open);
        return static_cast<W*>(open);
    }
    W* window = make();
    window->setAttribute(Qt::WA_DeleteOnClose);
    rememberWindow(key, window);
    if (beforeShow)
        beforeShow(window);
    placeOnScreen(window, window->windowType() == Qt::Dialog ? Placement::OverOwner : placement);
    window->show();
    return window;
}

template <class W>
W* openWindow(
    QWidget* parent = nullptr, std::function<void(W*)> beforeShow = {}, Placement placement = Placement::AsItStands)
{
    return openWindowMadeBy<W>([parent] { return new W(parent); }, std::move(beforeShow), placement);
}

// A window whose constructor takes what it is handed first (the session, or the running program
// for the main menu), then its owner.
template <class W, class Handed>
W* openSessionWindow(Handed& handed, QWidget* parent = nullptr, std::function<void(W*)> beforeShow = {},
    Placement placement = Placement::AsItStands)
{
    return openWindowMadeBy<W>([&handed, parent] { return new W(handed, parent); }, std::move(beforeShow), placement);
}

template <class W> W* openedWindow() { return static_cast<W*>(findOpenWindow(typeid(W).name())); }

} // namespace ui
