// Placing windows: the frame kept inside the screen, dialogs centred over their owner.
#include "platform/ui/ScreenPlacement.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct KeptInsideCase {
    const char* why;
    QRect frame;
    QRect available;
    QPoint expected;
};

class KeptInsideTest : public ::testing::TestWithParam<KeptInsideCase> { };

TEST_P(KeptInsideTest, TheFrameMovesByTheLeastThatBringsItInside)
{
    const KeptInsideCase& c = GetParam();
    const QRect placed = ui::keptInside(c.frame, c.available);
    EXPECT_EQ(placed.topLeft(), c.expected) << c.why;
    EXPECT_EQ(placed.size(), c.frame.size()) << c.why;
}

const QRect Screen1366(0, 0, 1366, 768);
// A desktop with a 30 px panel along the top: the available area starts under it.
const QRect Panel1366(0, 30, 1366, 738);
const QRect Screen1280x720(0, 0, 1280, 720);

INSTANTIATE_TEST_SUITE_P(Frames, KeptInsideTest,
    ::testing::Values(
        KeptInsideCase { "a frame inside stays where it is", { 100, 100, 400, 300 }, Screen1366, { 100, 100 } },
        // The orders window's 1015x732 client with a 1 px border and a 24 px title bar, put at
        // y=27 by the window manager: its bottom 16 px were off the screen.
        KeptInsideCase { "a frame over the bottom edge moves up", { 175, 27, 1017, 757 }, Screen1366, { 175, 11 } },
        KeptInsideCase { "a frame over the right edge moves left", { 1000, 100, 600, 400 }, Screen1366, { 766, 100 } },
        KeptInsideCase { "a frame above and left of the area moves in", { -50, -30, 300, 200 }, Screen1366, { 0, 0 } },
        KeptInsideCase { "a frame under a panel moves below it", { 40, 0, 300, 200 }, Panel1366, { 40, 30 } },
        KeptInsideCase { "a frame taller than the area keeps its top on the area's top", { 10, 50, 800, 800 },
            Screen1366, { 10, 0 } },
        KeptInsideCase { "a frame larger both ways keeps its top-left corner on the area's", { 200, 90, 1400, 800 },
            Panel1366, { 0, 30 } },
        // The calendar in the bottom-right corner with 19 px below the screen.
        KeptInsideCase { "a window in the corner moves up", { 1100, 560, 266, 227 }, Screen1366, { 1100, 541 } },
        KeptInsideCase {
            "a screen that does not start at 0,0", { 1300, 700, 300, 100 }, QRect(1366, 0, 1280, 720), { 1366, 620 } },
        KeptInsideCase {
            "a frame exactly the size of the area fills it", { 5, 5, 1280, 720 }, Screen1280x720, { 0, 0 } }),
    [](const ::testing::TestParamInfo<KeptInsideCase>& row) { return testsupport::caseName(row.param.why); });

TEST(ScreenPlacementTest, ADialogIsCentredOverItsOwnerAndKeptInside)
{
    EXPECT_EQ(ui::centredOver({ 400, 300 }, { 100, 100, 800, 600 }, Screen1366), QRect(300, 250, 400, 300));
    // An owner in the bottom-right corner: centring alone would put half of the dialog off the screen.
    EXPECT_EQ(ui::centredOver({ 400, 300 }, { 1166, 668, 200, 100 }, Screen1366), QRect(966, 468, 400, 300));
}

// The frame is what must fit: a window manager's title bar and borders count, not only the client.
TEST(ScreenPlacementTest, TheFrameMarginsCountTowardsTheFit)
{
    const QMargins margins(4, 28, 4, 4);
    for (const QRect& available : { Screen1366, Panel1366, Screen1280x720 }) {
        const QRect client(150, 51, 1015, 732);
        const QRect frame = ui::keptInside(client.marginsAdded(margins), available);
        if (frame.height() > available.height())
            EXPECT_EQ(frame.top(), available.top()) << "too tall: the caption stays on the screen";
        else
            EXPECT_TRUE(available.contains(frame));
        const QRect placedClient = frame.marginsRemoved(margins);
        EXPECT_EQ(placedClient.top(), frame.top() + margins.top());
        EXPECT_EQ(placedClient.left(), client.left());
    }
    const QRect smallClient(1200, 600, 300, 200);
    const QRect frame = ui::keptInside(smallClient.marginsAdded(margins), Screen1366);
    EXPECT_TRUE(Screen1366.contains(frame));
    EXPECT_EQ(frame.right(), Screen1366.right());
    EXPECT_EQ(frame.bottom(), Screen1366.bottom());
}

} // namespace
