#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace ui {

// Where a window opens: where it stands (or the window manager puts it), or centred over the
// window that owns it (dialogs, the calendar).
enum class Placement { AsItStands, OverOwner };

// The frame moved by the least that brings it inside `available`; a frame taller or wider than
// the area keeps its top (or left) edge on the area's, so the caption and the top-left stay reachable.
QRect keptInside(const QRect& frame, const QRect& available);

// A frame of `frameSize` centred over `ownerFrame`, then kept inside `available`.
QRect centredOver(const QSize& frameSize, const QRect& ownerFrame, const QRect& available);

// The margins the window manager puts round the window: its own once it has them, else those of a
// framed window already on the screen (one window manager frames them all alike), none for a
// window without a frame.
QMargins expectedFrameMargins(const QWidget* window);

// Makes a window whose client is larger than `room` usable within it. Where what lies past the
// room is empty (a background drawn a pixel longer than the controls) the window simply gets
// smaller. Otherwise its controls move, at their designed places, into a scrolled holder of the
// designed size (objectName "scrolledContent") and the window takes the size that fits, so every
// control can be scrolled to. A window that fits is left alone. Returns the holder, or nullptr.
QWidget* fitInside(QWidget* window, const QSize& room);

// Places a top-level window before it shows so that its frame lies inside the available area of
// its screen (the owner's screen, else the one under it), fitting it into that area first, and
// checks again once the window manager has framed it. Windows are placed here and nowhere else.
void placeOnScreen(QWidget* window, Placement placement = Placement::AsItStands);

} // namespace ui
