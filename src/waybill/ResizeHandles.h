#pragma once

// The eight square handles around the box being calibrated, and the resize step each of them
// makes, as plain geometry in twips on the waybill picture (fractions of a twip kept). A handle is
// centred on its point of the box's outline: the four corners and the middles of the four edges.
// Dragging a handle moves the sides its point lies on; the sides opposite stay where they are, so
// dragging the left or top edge moves the box's Left or Top by exactly what its size loses or gains.

#include "waybill/carriers/CarrierDefinition.h"

#include <QPointF>
#include <array>
#include <optional>

namespace waybill {

// The handles in the order of their controls Pic1 to Pic8.
enum class ResizeHandle {
    NorthWest, // Pic1
    North, // Pic2
    NorthEast, // Pic3
    West, // Pic4
    East, // Pic5
    SouthWest, // Pic6
    South, // Pic7
    SouthEast, // Pic8
};

constexpr int ResizeHandleCount = 8;
constexpr double ResizeHandleTwips = 135; // every handle is a square of this side
// No step makes a side this short or shorter: the step is refused as a whole.
constexpr double ShortestRefusedSideTwips = 280;

constexpr ResizeHandle resizeHandle(int index) { return static_cast<ResizeHandle>(index); }
constexpr int handleIndex(ResizeHandle handle) { return static_cast<int>(handle); }

// The top-left corner of every handle placed around the box, in handle order.
std::array<QPointF, ResizeHandleCount> handlePlaces(const BoxGeometry& box);

// The box after the pointer moved by (dx, dy) twips since the press on the handle, or nullopt when
// a side that the handle moves would become ShortestRefusedSideTwips or shorter; then nothing
// changes, not even the sides that would have passed. An edge handle uses and tests only its own
// direction (dx for west and east, dy for north and south).
std::optional<BoxGeometry> resizedBox(ResizeHandle handle, const BoxGeometry& box, double dx, double dy);

} // namespace waybill
