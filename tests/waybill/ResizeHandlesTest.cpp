// The calibration's resize handles: their places, steps that move a side, drags by the pointer's travel.
#include "waybill/ResizeHandles.h"
#include "BoxGeometryPrint.h"

#include <gtest/gtest.h>
#include <vector>

using namespace waybill;

namespace {

TEST(ResizeHandlesTest, HandlesAreCentredOnTheCornersAndEdgeMiddlesWithHalvesKept)
{
    // The box is left, top, width, height. Its right edge is 3480 + 5055 = 8535 and its bottom 240
    // + 270 = 510.
    const auto places = handlePlaces({ 3480, 240, 5055, 270 });
    // Each place is a handle's top left corner, 67.5 before the point it is centred on: 3480 -
    // 67.5 = 3412.5, and for the middle 3480 + 2527.5 - 67.5 = 5940. Handles run row by row,
    // skipping the centre.
    const std::array<QPointF, ResizeHandleCount> expected = { {
        { 3412.5, 172.5 },
        { 5940, 172.5 },
        { 8467.5, 172.5 },
        { 3412.5, 307.5 },
        { 8467.5, 307.5 },
        { 3412.5, 442.5 },
        { 5940, 442.5 },
        { 8467.5, 442.5 },
    } };
    for (int i = 0; i < ResizeHandleCount; ++i)
        EXPECT_EQ(places[i], expected[i]) << "Pic" << i + 1;
}

// One step: the handle dragged, the box before it and the travel in x and y. An empty expected
// value means that the step is refused.
struct StepCase {
    const char* name;
    ResizeHandle handle;
    BoxGeometry box;
    double dx;
    double dy;
    std::optional<BoxGeometry> expected;
};

TEST(ResizeHandlesTest, StepsMoveTheHandlesSidesAndRefuseASideOf280OrLess)
{
    const BoxGeometry square { 1000, 1000, 400, 400 };
    // Its height of 270 is already under the limit, which shows which sides a handle checks.
    const BoxGeometry low { 1000, 1000, 400, 270 };
    // A left or top handle shifts the origin and changes the size the opposite way: a step of -30
    // on the left turns 1000 and 400 into 970 and 430. A moved side must end above 280, so 280.5
    // passes and 280 does not. Edge handles check only their own dimension; corners check both and
    // refuse the whole step if either fails, even when that side's travel is 0.
    const std::vector<StepCase> cases = {
        { "north-west grows", ResizeHandle::NorthWest, square, -30, -45, BoxGeometry { 970, 955, 430, 445 } },
        { "north moves the top only", ResizeHandle::North, square, 99, 30, BoxGeometry { 1000, 1030, 400, 370 } },
        { "north-east", ResizeHandle::NorthEast, square, 30, 30, BoxGeometry { 1000, 1030, 430, 370 } },
        { "west moves the left only", ResizeHandle::West, square, 30, 99, BoxGeometry { 1030, 1000, 370, 400 } },
        { "east", ResizeHandle::East, square, -30, 99, BoxGeometry { 1000, 1000, 370, 400 } },
        { "south-west", ResizeHandle::SouthWest, square, 30, 30, BoxGeometry { 1030, 1000, 370, 430 } },
        { "south", ResizeHandle::South, square, 99, -30, BoxGeometry { 1000, 1000, 400, 370 } },
        { "south-east", ResizeHandle::SouthEast, square, 15, -15, BoxGeometry { 1000, 1000, 415, 385 } },
        { "width 280 refused", ResizeHandle::East, square, -120, 0, std::nullopt },
        { "width 281 taken", ResizeHandle::East, square, -119, 0, BoxGeometry { 1000, 1000, 281, 400 } },
        { "width 280 through the left refused", ResizeHandle::West, square, 120, 0, std::nullopt },
        { "281 through the left taken", ResizeHandle::West, square, 119, 0, BoxGeometry { 1119, 1000, 281, 400 } },
        { "height 280 refused", ResizeHandle::North, square, 0, 120, std::nullopt },
        { "height 281 taken", ResizeHandle::North, square, 0, 119, BoxGeometry { 1000, 1119, 400, 281 } },
        { "fractions kept", ResizeHandle::South, square, 0, -119.5, BoxGeometry { 1000, 1000, 400, 280.5 } },
        { "corner: width passes, height refused", ResizeHandle::SouthEast, square, 60, -120, std::nullopt },
        { "corner: height passes, width refused", ResizeHandle::NorthWest, square, 130, -60, std::nullopt },
        { "west ignores a low height", ResizeHandle::West, low, -30, 0, BoxGeometry { 970, 1000, 430, 270 } },
        { "east ignores a low height", ResizeHandle::East, low, 30, 0, BoxGeometry { 1000, 1000, 430, 270 } },
        { "a low box grows up", ResizeHandle::North, low, 0, -15, BoxGeometry { 1000, 985, 400, 285 } },
        { "a low box grows down by 10", ResizeHandle::South, low, 0, 10, std::nullopt },
        { "a low box grows down by 11", ResizeHandle::South, low, 0, 11, BoxGeometry { 1000, 1000, 400, 281 } },
        { "a corner on a low box that stays low", ResizeHandle::SouthEast, low, 60, 0, std::nullopt },
        { "past the picture's corner", ResizeHandle::NorthWest, { 150, 150, 500, 500 }, -300, -300,
            BoxGeometry { -150, -150, 800, 800 } },
    };
    // Comparing the optionals covers both outcomes, a refusal and the exact new box.
    for (const StepCase& c : cases)
        EXPECT_EQ(resizedBox(c.handle, c.box, c.dx, c.dy), c.expected) << c.name;
}

// Pairs a dragged handle with those on the opposite side or corner, which must not shift.
struct StillCase {
    ResizeHandle handle;
    std::vector<int> unmoved; // handle numbers that keep their places
};

TEST(ResizeHandlesTest, AfterAStepTheDraggedHandleMovesByThePointersTravelAndTheOppositeSideStays)
{
    // The pointer is measured on the dragged handle, so the handle must follow it exactly.
    const BoxGeometry box { 1000, 1000, 900, 900 };
    // Different sizes and signs for the two directions, so that swapped axes or a wrong sign would
    // show. On a 900 box the smallest side left is 855, so no step is refused.
    const double dx = 45;
    const double dy = -30;
    // Handles count from 1, row by row: 1 2 3 on top, 4 and 5 at the sides, 6 7 8 below. Middles
    // next to a moved side are left out because they shift by half the travel: dragging East by 45
    // moves handle 2 by 22.5.
    const std::vector<StillCase> cases = {
        { ResizeHandle::NorthWest, { 8 } },
        { ResizeHandle::North, { 6, 7, 8 } },
        { ResizeHandle::NorthEast, { 6 } },
        { ResizeHandle::West, { 3, 5, 8 } },
        { ResizeHandle::East, { 1, 4, 6 } },
        { ResizeHandle::SouthWest, { 3 } },
        { ResizeHandle::South, { 1, 2, 3 } },
        { ResizeHandle::SouthEast, { 1 } },
    };
    const auto before = handlePlaces(box);
    for (const StillCase& c : cases) {
        const int dragged = handleIndex(c.handle);
        const std::optional<BoxGeometry> resized = resizedBox(c.handle, box, dx, dy);
        // The box is dereferenced next, so a refused step has to end the test here.
        ASSERT_TRUE(resized) << "Pic" << dragged + 1;
        const auto after = handlePlaces(*resized);
        // North and South ignore sideways travel, as West and East ignore vertical travel; corners
        // follow both.
        const bool horizontal = c.handle != ResizeHandle::North && c.handle != ResizeHandle::South;
        const bool vertical = c.handle != ResizeHandle::West && c.handle != ResizeHandle::East;
        EXPECT_EQ(after[dragged] - before[dragged], QPointF(horizontal ? dx : 0, vertical ? dy : 0))
            << "Pic" << dragged + 1;
        // The listed numbers start at 1 and the arrays at 0.
        for (int number : c.unmoved)
            EXPECT_EQ(after[number - 1], before[number - 1]) << "Pic" << dragged + 1 << " moved Pic" << number;
    }
}

} // namespace
