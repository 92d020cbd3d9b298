#include "waybill/ResizeHandles.h"

namespace waybill {

namespace {

    // Which side of the box a handle's point lies on in each direction: -1 the left or top side,
    // +1 the right or bottom side, 0 the middle (the handle moves no side in that direction).
    struct HandleSides {
        int x;
        int y;
    };

    constexpr std::array<HandleSides, ResizeHandleCount> sides = { {
        { -1, -1 },
        { 0, -1 },
        { 1, -1 },
        { -1, 0 },
        { 1, 0 },
        { -1, 1 },
        { 0, 1 },
        { 1, 1 },
    } };

    // One direction of a step: the start and length of the box along it.
    void resizeAlong(int side, double delta, double& start, double& length)
    {
        if (side < 0) {
            start += delta;
            length -= delta;
        } else if (side > 0) {
            length += delta;
        }
    }

} // namespace

std::array<QPointF, ResizeHandleCount> handlePlaces(const BoxGeometry& box)
{
    std::array<QPointF, ResizeHandleCount> places;
    for (int i = 0; i < ResizeHandleCount; ++i) {
        const HandleSides s = sides[i];
        const double x = box.left + box.width * (s.x + 1) / 2;
        const double y = box.top + box.height * (s.y + 1) / 2;
        places[i] = QPointF(x - ResizeHandleTwips / 2, y - ResizeHandleTwips / 2);
    }
    return places;
}

std::optional<BoxGeometry> resizedBox(ResizeHandle handle, const BoxGeometry& box, double dx, double dy)
{
    const HandleSides s = sides[handleIndex(handle)];
    BoxGeometry result = box;
    resizeAlong(s.x, dx, result.left, result.width);
    resizeAlong(s.y, dy, result.top, result.height);
    const bool tooNarrow = s.x != 0 && result.width <= ShortestRefusedSideTwips;
    const bool tooLow = s.y != 0 && result.height <= ShortestRefusedSideTwips;
    if (tooNarrow || tooLow)
        return std::nullopt;
    return result;
}

} // namespace waybill
