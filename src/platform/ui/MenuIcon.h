#pragma once

#include <QPixmap>
#include <functional>

class QColor;
class QPainter;

namespace ui {

// The icons of the picture menus, drawn by the program so that it ships no image files: a rounded
// square shaded in `colour`, with what `paint` draws on it in a white pen 3 pixels wide, on a
// canvas of MenuIconSize pixels square.
constexpr int MenuIconSize = 48;
QPixmap menuIcon(const QColor& colour, const std::function<void(QPainter&)>& paint);

} // namespace ui
