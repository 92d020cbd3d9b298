// Calibrating a waybill window: switching on, proxies, dragging boxes with the mouse, tab selection.
#include "CalibrationTestWindow.h"
#include "WindowMouse.h"
#include "support/AppFixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

using namespace waybill;

namespace {

using Mouse = waybilltest::WindowMouse;

// Drives the calibration mode of a waybill window with simulated mouse and keyboard input and
// checks the boxes, their eight resize handles and the selection afterwards. Each test gets a
// fresh, active window and turns calibration on through the same button a user clicks; that button
// also turns it off. Positions are kept in twips while the mouse moves in pixels, and one pixel is
// 15 twips, so the expected values are pixel travel times 15. The shared handle helpers compare
// the handles with the geometry the window reports for a box, so a check after a drag covers both.
class WaybillCalibrationTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        window = std::make_unique<CalibrationTestWindow>();
        window->show();
        window->activateWindow();
        // Focus checks need an active window, because QApplication::focusWidget() is null without
        // one. A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
        window.reset();
        AppFixture::TearDown();
    }

    WaybillCalibration& calibration() { return *window->calibration; }
    QWidget* box(const char* field) { return window->box(QString::fromUtf8(field)); }
    BoxGeometry geometryOf(const QWidget* control) { return window->geometryOf(control); }

    // A toggle: the same click switches calibration on or off, so a test has to keep track of
    // which state it is in.
    void switchCalibration() { Mouse(window->XPButton_WeiTiao, QPoint(10, 10)).click(); }

    // Over a box, a little inside its top-left corner, clear of the handles around it.
    static Mouse over(QWidget* control) { return Mouse(control, QPoint(8, 8)); }

    // Where a box shows its pointer: a multi-line box on its text area.
    static QWidget* pointerArea(QWidget* control)
    {
        // A scroll area's viewport covers its text and carries the pointer shape there.
        // Single-line boxes fail the cast and are returned themselves.
        auto* area = qobject_cast<QAbstractScrollArea*>(control);
        return area ? area->viewport() : control;
    }

    // True only if all eight handles are visible. It is not the opposite of handlesHidden(): with
    // some handles shown and some not, both return false, so a half-updated set fails either
    // expectation.
    bool handlesShown()
    {
        for (int n = 1; n <= ResizeHandleCount; ++n) {
            if (!calibration().handle(n)->isVisible())
                return false;
        }
        return true;
    }

    // True only if no handle is visible; a single one left behind makes it false.
    bool handlesHidden()
    {
        for (int n = 1; n <= ResizeHandleCount; ++n) {
            if (calibration().handle(n)->isVisible())
                return false;
        }
        return true;
    }

    // Every handle centred on its point of the box's outline, its widget following its twips.
    void expectHandlesAround(const QWidget* control, const std::string& label)
    {
        // Read afresh on each call, so the handles are compared with where the box is now and not
        // with where a drag began.
        const BoxGeometry g = geometryOf(control);
        for (int n = 1; n <= ResizeHandleCount; ++n) {
            // Handles are numbered row by row: 1 2 3 along the top, 4 and 5 at the sides, 6 7 8
            // along the bottom. Column and row count half widths and half heights, and the centre
            // of the box has no handle.
            const int column = (n == 1 || n == 4 || n == 6) ? 0 : (n == 2 || n == 7) ? 1 : 2;
            const int row = n <= 3 ? 0 : n <= 5 ? 1 : 2;
            // For a box at 6000, 3900 sized 1500 by 600, handle 5 has column 2 and row 1, so its
            // centre is 7500, 4200.
            const QPointF centre(g.left + g.width * column / 2, g.top + g.height * row / 2);
            const QPointF place = calibration().handlePlace(n);
            // A handle's place is its top-left corner. It is 135 twips square, so half of that,
            // 67.5, leads to its centre.
            EXPECT_EQ(place + QPointF(67.5, 67.5), centre) << label << ": Pic" << n;
            // The twips can hold fractions that whole pixels cannot, so the widget is compared
            // with the converted rectangle rather than converted back.
            EXPECT_EQ(calibration().handle(n)->geometry(), platform::twipsRect(place.x(), place.y(), 135.0, 135.0))
                << label << ": Pic" << n;
        }
    }

    std::unique_ptr<CalibrationTestWindow> window;
};

TEST_F(WaybillCalibrationTest, TheSwitchButtonsCaptionIsTheStateAndSwitchingOnSelectsTheFirstBox)
{
    // Focus is put on a box other than the first, so that the later checks can tell focus from
    // selection.
    box("sjname")->setFocus();
    EXPECT_EQ(window->XPButton_WeiTiao->text(), QStringLiteral("开启微调"));
    EXPECT_FALSE(calibration().isOn());
    EXPECT_EQ(calibration().selectedBox(), nullptr);
    EXPECT_TRUE(handlesHidden());

    switchCalibration();
    EXPECT_EQ(window->XPButton_WeiTiao->text(), QStringLiteral("关闭微调"));
    EXPECT_TRUE(calibration().isOn());
    EXPECT_TRUE(window->XPFrame2->isVisible());
    EXPECT_TRUE(handlesShown());
    // The first box is selected although another one has the focus, and the focus stays where it
    // was.
    EXPECT_EQ(calibration().selectedBox(), box("jjbeizhu1"));
    expectHandlesAround(box("jjbeizhu1"), "switched on");
    EXPECT_EQ(QApplication::focusWidget(), box("sjname"));
    for (int n = 1; n <= ResizeHandleCount; ++n) {
        QWidget* handle = calibration().handle(n);
        EXPECT_EQ(handle->objectName(), QStringLiteral("Pic%1").arg(n));
        EXPECT_EQ(handle->parentWidget(), window->Picture1);
        // 135 twips at 15 to the pixel make 9 pixels.
        EXPECT_EQ(handle->size(), QSize(9, 9));
        EXPECT_EQ(handle->palette().color(QPalette::Window), QColor(0, 0, 255));
    }

    switchCalibration();
    EXPECT_EQ(window->XPButton_WeiTiao->text(), QStringLiteral("开启微调"));
    EXPECT_FALSE(window->XPFrame2->isVisible());
    EXPECT_TRUE(handlesHidden());
    // Switching off hides the handles but does not forget the selected box.
    EXPECT_EQ(calibration().selectedBox(), box("jjbeizhu1"));
    EXPECT_EQ(QApplication::focusWidget(), box("sjname"));
}

// One proxy: its index in Text_Add, the combo box it stands in for, and the text it must show
// while calibrating.
struct ProxyCase {
    int index;
    const char* field;
    const char* hint;
};

TEST_F(WaybillCalibrationTest, ProxiesStandInForTheComboBoxesWhileCalibrating)
{
    const std::vector<ProxyCase> cases = {
        { 0, "sjdanwei", "代单位名称框移动,关闭微调时还原" },
        { 1, "JJname", "代寄件人姓名框移动,关闭微调时还原" },
        { 2, "sjshen", "代省框移动,关闭微调时还原" },
        { 3, "JJShen", "代省框移动,关闭微调时还原" },
    };
    for (const ProxyCase& c : cases) {
        EXPECT_FALSE(window->Text_Add[c.index]->isVisible()) << c.field;
        EXPECT_TRUE(box(c.field)->isVisible()) << c.field;
    }

    switchCalibration();
    // The geometries before dragging, in the order of the cases. They are needed again after
    // switching off, when the combo boxes have already moved.
    std::vector<BoxGeometry> designs;
    for (const ProxyCase& c : cases) {
        QLineEdit* proxy = window->Text_Add[c.index];
        // The combo box is hidden by now but still reports its geometry, which the proxy must have
        // taken over.
        const BoxGeometry design = geometryOf(box(c.field));
        designs.push_back(design);
        EXPECT_EQ(geometryOf(proxy), design) << c.field;
        EXPECT_EQ(design.height, 300) << c.field;
        EXPECT_TRUE(proxy->isVisible()) << c.field;
        EXPECT_FALSE(box(c.field)->isVisible()) << c.field;
        EXPECT_EQ(proxy->text(), QString::fromUtf8(c.hint)) << c.field;

        // Moved two pixels right and one down, then made one pixel taller at the bottom edge.
        Mouse drag = over(proxy);
        drag.press();
        drag.moveBy(2, 1);
        drag.release();
        // The drag must leave the proxy selected, since the handle pressed next resizes whichever
        // box is selected.
        EXPECT_EQ(calibration().selectedBox(), proxy) << c.field;
        // Handle 7 is the middle of the bottom edge, so only the height can change. The point 4, 4
        // is the middle pixel of a 9 pixel handle.
        Mouse resize = Mouse(calibration().handle(7), QPoint(4, 4));
        resize.press();
        resize.moveBy(0, 1);
        resize.release();
        // Two pixels right and one down are 30 and 15 twips; one more pixel of height turns 300
        // into 315.
        EXPECT_EQ(geometryOf(proxy), (BoxGeometry { design.left + 30, design.top + 15, design.width, 315 })) << c.field;
    }

    switchCalibration();
    for (size_t i = 0; i < cases.size(); ++i) {
        const ProxyCase& c = cases[i];
        // The combo box takes the proxy's place and width but keeps its own height.
        const BoxGeometry d = designs[i];
        // The height is 300 again, not the proxy's 315, while the shift of 30 and 15 is carried
        // over.
        EXPECT_EQ(geometryOf(box(c.field)), (BoxGeometry { d.left + 30, d.top + 15, d.width, 300 })) << c.field;
        EXPECT_TRUE(box(c.field)->isVisible()) << c.field;
        EXPECT_FALSE(window->Text_Add[c.index]->isVisible()) << c.field;
    }

    // Switching on again gives each proxy its combo box's height: the taller proxy lasted only until now.
    switchCalibration();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(geometryOf(window->Text_Add[cases[i].index]).height, 300) << cases[i].field;
}

struct DragCase {
    const char* name;
    // A function rather than a field name, so that a case can pick a proxy as well as an ordinary
    // box.
    std::function<QWidget*(CalibrationTestWindow&)> control;
    std::vector<QPoint> moves; // pixels, each from the previous pointer position
};

// Each case runs on the same window with calibration left on, so a box stays where its case
// dropped it; every case therefore uses a box of its own and reads its start first.
TEST_F(WaybillCalibrationTest, TheLeftButtonDragsTheBoxByThePointersTravel)
{
    const auto field
        = [](const char* name) { return [name](CalibrationTestWindow& w) { return w.box(QString::fromUtf8(name)); }; };
    const std::vector<DragCase> cases = {
        { "a click moves nothing", field("sjtel2"), {} },
        { "a text box", field("jjbeizhu2"), { { 1, 0 }, { 3, 2 }, { -1, 4 } } },
        { "a multi-line box, pressed on its text area", field("JJDizhi"), { { 5, 5 }, { 5, -2 } } },
        { "a proxy", [](CalibrationTestWindow& w) { return w.Text_Add[1]; }, { { 2, 2 } } },
        { "past the picture's left edge", field("jjnian"), { { -30, 0 }, { -30, 0 }, { -10, -5 } } },
        { "past the picture's bottom edge", field("jjre"), { { 0, 50 }, { 0, 50 } } },
    };
    switchCalibration();
    for (const DragCase& c : cases) {
        QWidget* control = c.control(*window);
        const BoxGeometry start = geometryOf(control);
        Mouse mouse = over(control);
        mouse.press();
        EXPECT_EQ(calibration().selectedBox(), control) << c.name;
        // The press point is kept in twips relative to the box: 8 pixels times 15 is 120.
        EXPECT_EQ(calibration().downPoint(), QPointF(120, 120)) << c.name;
        // The sum of the moves so far. For the plain text box it runs 1, 0 then 4, 2 then 3, 6,
        // which puts the box 15, 0 then 60, 30 then 45, 90 twips from its start.
        QPoint travel;
        for (const QPoint& move : c.moves) {
            mouse.moveBy(move.x(), move.y());
            travel += move;
            EXPECT_EQ(geometryOf(control),
                (BoxGeometry { start.left + travel.x() * 15, start.top + travel.y() * 15, start.width, start.height }))
                << c.name;
            // The widget must follow at every step, not just on release. A whole number of pixels
            // shifts the converted start rectangle without any new rounding.
            EXPECT_EQ(control->geometry(),
                platform::twipsRect(start.left, start.top, start.width, start.height).translated(travel))
                << c.name;
            // Handles are hidden while the box moves and come back on release, placed around its
            // new position.
            EXPECT_TRUE(handlesHidden()) << c.name;
            EXPECT_EQ(pointerArea(control)->cursor().shape(), Qt::SizeAllCursor) << c.name;
        }
        mouse.release();
        EXPECT_TRUE(handlesShown()) << c.name;
        EXPECT_EQ(calibration().selectedBox(), control) << c.name;
        EXPECT_EQ(pointerArea(control)->cursor().shape(), Qt::IBeamCursor) << c.name;
        expectHandlesAround(control, c.name);
    }
    // Boxes are not held inside the picture. This one travelled 70 pixels left, or 1050 twips, and
    // ends at a negative position.
    EXPECT_LT(geometryOf(box("jjnian")).left, 0);
    // The picture's height is in pixels and is turned into twips for the comparison. The box went
    // down by 100 pixels, or 1500 twips.
    EXPECT_GT(geometryOf(box("jjre")).top, window->Picture1->height() * 15);
}

struct ButtonsCase {
    const char* field;
    std::vector<Qt::MouseButton> buttons; // pressed in this order, released in this order
};

// A drag needs the left button alone: joining it with the right one before moving is enough to
// prevent it. The box is still selected once the buttons are up.
TEST_F(WaybillCalibrationTest, OtherButtonsMoveNothingAndTheReleaseSelectsTheBox)
{
    switchCalibration();
    const std::vector<ButtonsCase> cases = {
        { "JJTel1", { Qt::RightButton } },
        { "sjtel1", { Qt::LeftButton, Qt::RightButton } },
        { "JJnum", { Qt::MiddleButton } },
    };
    for (const ButtonsCase& c : cases) {
        QWidget* control = box(c.field);
        const BoxGeometry start = geometryOf(control);
        Mouse mouse = over(control);
        for (Qt::MouseButton button : c.buttons)
            mouse.press(button);
        mouse.moveBy(6, 3);
        mouse.moveBy(2, 2);
        // The moves add up to 8, 5 pixels, so a drag would have shown as 120, 75 twips.
        EXPECT_EQ(geometryOf(control), start) << c.field;
        // Unlike in a real drag, the handles stay visible while the pointer moves.
        EXPECT_TRUE(handlesShown()) << c.field;
        EXPECT_EQ(pointerArea(control)->cursor().shape(), Qt::IBeamCursor) << c.field;
        for (Qt::MouseButton button : c.buttons)
            mouse.release(button);
        EXPECT_EQ(calibration().selectedBox(), control) << c.field;
        EXPECT_TRUE(handlesShown()) << c.field;
        expectHandlesAround(control, c.field);
    }
}

TEST_F(WaybillCalibrationTest, APressOnTheFocusedButUnselectedBoxDragsThatBox)
{
    // The receiver name held the focus before calibration was switched on, which selects the first
    // box: the press on it brings no focus event.
    box("sjname")->setFocus();
    switchCalibration();
    // Makes sure focus and selection really differ before the press; otherwise the test would
    // prove nothing.
    ASSERT_EQ(calibration().selectedBox(), box("jjbeizhu1"));
    const BoxGeometry first = geometryOf(box("jjbeizhu1"));
    const BoxGeometry name = geometryOf(box("sjname"));

    Mouse mouse = over(box("sjname"));
    mouse.press();
    // With no focus event to rely on, the press itself has to change the selection before the
    // first move.
    EXPECT_EQ(calibration().selectedBox(), box("sjname"));
    mouse.moveBy(4, 3);
    mouse.moveBy(4, 3);
    mouse.moveBy(4, 3);
    mouse.release();

    // The box selected earlier must not be the one that moves.
    EXPECT_EQ(geometryOf(box("jjbeizhu1")), first);
    // Three moves of 4, 3 are 12, 9 pixels, or 180, 135 twips.
    EXPECT_EQ(geometryOf(box("sjname")), (BoxGeometry { name.left + 180, name.top + 135, name.width, name.height }));
    EXPECT_EQ(calibration().selectedBox(), box("sjname"));
    expectHandlesAround(box("sjname"), "after the drag");
}

// A box dragged onto one made after it would lie under that one; once calibration ends the box
// dragged last must still be the one seen, and a proxy's combo box takes the proxy's place on top.
TEST_F(WaybillCalibrationTest, ABoxDraggedOntoAnotherStaysOnTopOnceCalibrationEnds)
{
    const std::vector<WaybillField>& fields = waybill::carriers::圆通速递().fields;
    // The target is the box made last, because Qt stacks later siblings above earlier ones;
    // without being raised, a dragged box would be hidden beneath it.
    QWidget* last = window->box(fields.back().name);
    // Whatever is seen at the middle of `over`: the box itself or a part of it (a combo box's line).
    const auto seenAt = [this](QWidget* over) {
        // A widget's geometry is in its parent's coordinates, which is what childAt() on the
        // picture expects.
        const QPoint middle = over->geometry().center();
        QWidget* seen = window->Picture1->childAt(middle);
        // childAt() returns the innermost widget, so the walk goes up to the direct child of the
        // picture. It ends with null if nothing lies at that point.
        while (seen && seen->parentWidget() != window->Picture1)
            seen = seen->parentWidget();
        return seen;
    };
    const struct {
        const char* name;
        QWidget* dragged; // what the mouse drags
        QWidget* seen; // what must be seen where it was dropped
    } cases[] = {
        { "the first box made", window->box(fields.front().name), window->box(fields.front().name) },
        { "a proxy", window->Text_Add[0], box("sjdanwei") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // If the box to be seen were the target itself, the last check would pass without any
        // raising.
        ASSERT_NE(c.seen, last);
        switchCalibration();
        Mouse mouse = over(c.dragged);
        mouse.press();
        // Moving by the distance between the two centres puts the dragged box over the very point
        // seenAt() looks at. The box dropped in the first case is still there in the second, so
        // the proxy has to rise above that one too.
        const QPoint travel = last->geometry().center() - c.dragged->geometry().center();
        mouse.moveBy(travel.x(), travel.y());
        mouse.release();
        EXPECT_EQ(seenAt(last), c.dragged); // while calibrating
        switchCalibration();
        // For the proxy case the widget seen changes here: the proxy is hidden and its combo box
        // must appear on top in its place.
        EXPECT_EQ(seenAt(last), c.seen);
    }
}

TEST_F(WaybillCalibrationTest, TheTabKeySelectsTheBoxItEnters)
{
    switchCalibration();
    // Selection does not bring focus, so the first box is focused explicitly to give the tab key a
    // known starting point.
    box("jjbeizhu1")->setFocus();
    QTest::keyClick(box("jjbeizhu1"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box("jjbeizhu2"));
    EXPECT_EQ(calibration().selectedBox(), box("jjbeizhu2"));
    expectHandlesAround(box("jjbeizhu2"), "after the tab");
}

TEST_F(WaybillCalibrationTest, WithCalibrationOffTheBoxesAreLeftAlone)
{
    const auto dragAcross = [this](QWidget* control) {
        Mouse mouse = over(control);
        mouse.press();
        mouse.moveBy(10, 5);
        mouse.release();
    };
    const BoxGeometry before = geometryOf(box("jjbeizhu3"));
    dragAcross(box("jjbeizhu3"));
    QTest::keyClick(box("jjbeizhu3"), Qt::Key_Tab);
    EXPECT_EQ(geometryOf(box("jjbeizhu3")), before);
    EXPECT_EQ(calibration().selectedBox(), nullptr);
    // A default point means that no press has been recorded at all.
    EXPECT_EQ(calibration().downPoint(), QPointF());
    EXPECT_TRUE(handlesHidden());

    // Switched on and off again: the selection stays, but nothing changes it any more.
    switchCalibration();
    over(box("JJTel2")).click();
    ASSERT_EQ(calibration().selectedBox(), box("JJTel2"));
    switchCalibration();
    const BoxGeometry tel = geometryOf(box("JJTel2"));
    const BoxGeometry other = geometryOf(box("jjqu"));
    // Pressed at 6, 7 instead of the usual 8, 8: had this press been recorded, the down point
    // would be 90, 105 and no longer the 120, 120 of the earlier click.
    Mouse mouse(box("jjqu"), QPoint(6, 7));
    mouse.press();
    mouse.moveBy(10, 5);
    mouse.release();
    EXPECT_EQ(calibration().selectedBox(), box("JJTel2"));
    EXPECT_EQ(calibration().downPoint(), QPointF(120, 120));
    EXPECT_EQ(geometryOf(box("JJTel2")), tel);
    EXPECT_EQ(geometryOf(box("jjqu")), other);
    EXPECT_TRUE(handlesHidden());
}

// One resize: the handle's number, the geometry the box is given first, the moves, and the
// geometry expected after release, in twips.
struct ResizeCase {
    const char* name;
    int handle;
    BoxGeometry start;
    std::vector<QPoint> moves; // pixels, each from the previous pointer position
    BoxGeometry expected;
};

TEST_F(WaybillCalibrationTest, HandlesResizeTheSelectedBoxStepByStep)
{
    // The moves of the first eight cases add up to 2, 3 pixels on the axes that count, which is
    // 30, 45 twips. The north-west handle thus shifts left and top by that much and shrinks the
    // size to 1470 by 555, keeping the opposite corner in place.
    const BoxGeometry box600 { 6000, 3900, 1500, 600 }; // clear of every other box
    // A changed side must stay above 280 twips: 295 less one pixel is 280 and is refused, 296
    // gives 281 and is taken. A corner applies both sides or neither, while an edge does not look
    // at the side it leaves alone. In the last case the travel from the press is -9, -5, then -6
    // pixels, so the width would be 265, which is refused, then 325 and finally 310.
    const std::vector<ResizeCase> cases = {
        { "north-west", 1, box600, { { 1, 1 }, { 1, 2 } }, { 6030, 3945, 1470, 555 } },
        { "north", 2, box600, { { 5, 1 }, { -5, 2 } }, { 6000, 3945, 1500, 555 } },
        { "north-east", 3, box600, { { 1, 1 }, { 1, 2 } }, { 6000, 3945, 1530, 555 } },
        { "west", 4, box600, { { 1, 5 }, { 1, -5 } }, { 6030, 3900, 1470, 600 } },
        { "east", 5, box600, { { 1, 5 }, { 1, -5 } }, { 6000, 3900, 1530, 600 } },
        { "south-west", 6, box600, { { 1, 1 }, { 1, 2 } }, { 6030, 3900, 1470, 645 } },
        { "south", 7, box600, { { 5, 1 }, { -5, 2 } }, { 6000, 3900, 1500, 645 } },
        { "south-east", 8, box600, { { 1, 1 }, { 1, 2 } }, { 6000, 3900, 1530, 645 } },
        { "past the picture's corner", 1, { 150, 150, 500, 500 }, { { -10, -10 }, { -10, -10 } },
            { -150, -150, 800, 800 } },
        { "fractions kept", 8, { 6000.5, 3900.25, 1000.5, 400.75 }, { { 2, 1 } }, { 6000.5, 3900.25, 1030.5, 415.75 } },
        { "width 280 refused", 5, { 6000, 3900, 295, 600 }, { { -1, 0 } }, { 6000, 3900, 295, 600 } },
        { "width 281 taken", 5, { 6000, 3900, 296, 600 }, { { -1, 0 } }, { 6000, 3900, 281, 600 } },
        { "width 280 through the left refused", 4, { 6000, 3900, 295, 600 }, { { 1, 0 } }, { 6000, 3900, 295, 600 } },
        { "width 281 through the left taken", 4, { 6000, 3900, 296, 600 }, { { 1, 0 } }, { 6015, 3900, 281, 600 } },
        { "height 280 refused", 7, { 6000, 3900, 600, 295 }, { { 0, -1 } }, { 6000, 3900, 600, 295 } },
        { "height 281 taken", 7, { 6000, 3900, 600, 296 }, { { 0, -1 } }, { 6000, 3900, 600, 281 } },
        { "a corner is all or nothing", 8, { 6000, 3900, 600, 295 }, { { 3, -1 } }, { 6000, 3900, 600, 295 } },
        { "an edge ignores the other side", 5, { 6000, 3900, 600, 270 }, { { 2, 0 } }, { 6000, 3900, 630, 270 } },
        // Refused at 265, the handle stays; the next move measures from the press and takes it all.
        { "a refused step, then the whole travel", 5, { 6000, 3900, 400, 600 }, { { -9, 0 }, { 4, 0 }, { -1, 0 } },
            { 6000, 3900, 310, 600 } },
    };
    switchCalibration();
    QWidget* control = box("JJDanwei");
    for (const ResizeCase& c : cases) {
        window->place(control, c.start);
        // The box was placed from outside the calibration, so a click selects it again and the
        // handles are expected around its new geometry.
        over(control).click();
        ASSERT_EQ(calibration().selectedBox(), control) << c.name;
        QWidget* handle = calibration().handle(c.handle);
        Mouse mouse(handle, QPoint(4, 4));
        mouse.press();
        // The down point is now relative to the handle: 4 pixels are 60 twips.
        EXPECT_EQ(calibration().downPoint(), QPointF(60, 60)) << c.name;
        for (const QPoint& move : c.moves) {
            mouse.moveBy(move.x(), move.y());
            // Checked after every move, so the handles must fit the box during the resize and also
            // after a refused step.
            expectHandlesAround(control, c.name);
        }
        mouse.release();
        EXPECT_EQ(geometryOf(control), c.expected) << c.name;
        // Pressing a handle must not count as selecting something else.
        EXPECT_EQ(calibration().selectedBox(), control) << c.name;
        EXPECT_TRUE(handlesShown()) << c.name;
    }
}

TEST_F(WaybillCalibrationTest, OnlyTheLeftButtonAloneResizes)
{
    switchCalibration();
    QWidget* control = box("JJDanwei");
    window->place(control, { 6000, 3900, 1500, 600 });
    over(control).click();
    const std::vector<std::vector<Qt::MouseButton>> cases = {
        { Qt::RightButton },
        { Qt::LeftButton, Qt::RightButton },
    };
    for (const auto& buttons : cases) {
        // The south-east corner handle can change width and height, so an unwanted resize would
        // show in either one.
        Mouse mouse(calibration().handle(8), QPoint(4, 4));
        for (Qt::MouseButton button : buttons)
            mouse.press(button);
        mouse.moveBy(3, 3);
        for (Qt::MouseButton button : buttons)
            mouse.release(button);
        // Both cases expect the starting geometry, as neither may change it; a resize by 3, 3
        // pixels would have added 45 twips to each side. The label is the number of buttons, which
        // tells the cases apart.
        EXPECT_EQ(geometryOf(control), (BoxGeometry { 6000, 3900, 1500, 600 })) << buttons.size();
        expectHandlesAround(control, "other buttons");
    }
}

TEST_F(WaybillCalibrationTest, Screen)
{
    switchCalibration();
    // Selects a multi-line box, so the saved picture shows the handles around it.
    over(box("JJDizhi")).click();
    testsupport::saveScreen(window.get(), QStringLiteral("WaybillCalibration"));
    EXPECT_TRUE(handlesShown());
}

} // namespace
