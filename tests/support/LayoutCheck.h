#pragma once

#include <QRect>
#include <QString>
#include <vector>

class QWidget;

namespace testsupport {

// One place where two controls that share a holder have a reason to overlap, or a control to
// stand partly outside its holder.
struct LayoutFinding {
    QWidget* first = nullptr;
    QWidget* second = nullptr; // nullptr: `first` stands outside its holder
    QRect firstRect;
    QRect secondRect;
};

// Every visible caption, box, button and frame of `window`, by the widget that holds it: each lies
// inside its holder and none overlaps a sibling. A box over a picture is allowed (a form drawn
// under its boxes), so is a frame drawn round whole siblings; a frame line through a sibling is not.
// Captions count only where their text stands.
std::vector<LayoutFinding> layoutFindings(QWidget* window);

// Adds a test failure for each finding, naming the picture `where`, the controls and their texts.
void expectLayoutClear(QWidget* window, const QString& where);

} // namespace testsupport
