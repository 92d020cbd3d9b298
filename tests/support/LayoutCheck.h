// The layout check: controls inside their holders, none overlapping another, texts fitting their control.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

class QWidget;

namespace testsupport {

enum class LayoutFault {
    Overlap, // `first` and `second` overlap; both rectangles in the window's coordinates
    Outside, // `first` stands partly outside its holder; firstRect in the holder's, secondRect the holder's own
    TextTooWide, // the one-line text of `first` is wider than the room it has; firstRect the text's, secondRect the
                 // room
};

struct LayoutFinding {
    LayoutFault fault = LayoutFault::Overlap;
    QWidget* first = nullptr;
    QWidget* second = nullptr;
    QRect firstRect;
    QRect secondRect;
};

// Every visible caption, box, button and frame of `window`, and every plain panel that holds them:
// each control lies inside its holder, none overlaps a control or panel that is neither its holder
// nor held by it (wherever in the window the two are held), and the one-line text of a caption or
// button fits inside it. A box over a picture is allowed (a form drawn under its boxes), so is a
// frame drawn round the whole of another; a frame line through a control is not. Captions count
// only where their text stands. What a holder cuts off (a scrolled part) is not shown, so not compared.
std::vector<LayoutFinding> layoutFindings(QWidget* window);

// Adds a test failure for each finding, naming the picture `where`, the controls and their texts.
void expectLayoutClear(QWidget* window, const QString& where);

} // namespace testsupport
