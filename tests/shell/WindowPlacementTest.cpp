// Every large window opening inside the screen with every button reachable, on the shop owners' screens.
#include "orders/Frm_ChaXdata.h"
#include "orders/Frm_khgl.h"
#include "orders/OrderRepository.h"
#include "orders/OrderSchema.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RecordList.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Frm_NewMain.h"
#include "shell/Frm_RiLi.h"
#include "shell/Frm_database.h"
#include "shell/MenuActions.h"
#include "support/AppFixture.h"
#include "support/LayoutCheck.h"
#include "warehouse/pages/StockPage.h"
#include "warehouse/pages/frmMain.h"
#include "waybill/Frm_kddyMain.h"
#include "waybill/WaybillWindow.h"
#include "waybill/carriers/Carriers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Run as well on the small screens the shop owners have (1366x768, 1280x720): QV_SCREEN_SIZE
// then names the screen the run was given, so a run on another screen cannot pass unseen.
class WindowPlacementTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        testsupport::session().signIn(QStringLiteral("admin"), QStringLiteral("高级用户"));
        const QScreen* screen = QGuiApplication::primaryScreen();
        available = screen->availableGeometry();
        scale = screen->devicePixelRatio();
        const QString expected = qEnvironmentVariable("QV_SCREEN_SIZE");
        if (!expected.isEmpty()) {
            // The screen in its own pixels; Qt gives its size in logical ones, rounded.
            const QStringList size = expected.split(QLatin1Char('x'));
            ASSERT_EQ(size.size(), 2);
            screenPixels = QRect(0, 0, size[0].toInt(), size[1].toInt());
            ASSERT_EQ(
                available.size(), QSize(qRound(screenPixels.width() / scale), qRound(screenPixels.height() / scale)))
                << "a screen of " << expected.toStdString() << " at " << scale;
        }
        menu.resize(400, 300);
        menu.show();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &menu && w->testAttribute(Qt::WA_DeleteOnClose))
                w->close();
        QApplication::processEvents();
        AppFixture::TearDown();
    }

    QRect available;
    qreal scale = 1;
    QRect screenPixels; // the screen the run was given, in its own pixels; empty when not named
    QWidget menu;

    // The frame lies inside the available area; along a side where it is larger than the area (a
    // 1015x732 window on a 1280x720 screen), its top or left edge lies on the area's, so the
    // caption and the top-left controls stay within reach.
    //
    // At a scale (QT_SCALE_FACTOR=1.5) this holds for the frame as the screen shows it: Qt rounds
    // the window's place and size to the screen's pixels each on its own.
    void expectOnTheScreen(const QRect& logicalFrame, const std::string& name) const
    {
        QRect area = available;
        QRect frame = logicalFrame;
        if (!screenPixels.isEmpty()) {
            area = screenPixels;
            frame = QRect(QPoint(qRound(logicalFrame.x() * scale), qRound(logicalFrame.y() * scale)),
                QSize(qRound(logicalFrame.width() * scale), qRound(logicalFrame.height() * scale)));
        }
        const std::string where = name + ": frame " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " "
            + std::to_string(frame.width()) + "x" + std::to_string(frame.height());
        if (frame.width() > area.width())
            EXPECT_EQ(frame.left(), area.left()) << where;
        else
            EXPECT_TRUE(frame.left() >= area.left() && frame.right() <= area.right()) << where;
        if (frame.height() > area.height())
            EXPECT_EQ(frame.top(), area.top()) << where;
        else
            EXPECT_TRUE(frame.top() >= area.top() && frame.bottom() <= area.bottom()) << where;
    }
};

struct OpenedWindow {
    const char* name;
    std::function<void(QWidget*, shell::RunningProgram&)> open;
};

// Opens the window and returns it: the top-level window that shows and did not before.
QWidget* openNew(const OpenedWindow& w, QWidget* menu)
{
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    w.open(menu, testsupport::program());
    QApplication::processEvents();
    QWidget* opened = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (!before.contains(candidate) && candidate->isVisible())
            opened = candidate;
    return opened;
}

const OpenedWindow LargeWindows[] = {
    { "主菜单", [](QWidget*, shell::RunningProgram& program) { ui::openSessionWindow<shell::Frm_NewMain>(program); } },
    { "客户订单信息", shell::openOrdersWindow },
    { "数据查询与导出", shell::openOrderQuery },
    { "快递打印模块", shell::openExpressMenu },
    { "仓库管理", shell::openWarehouseWindow },
    { "物品", shell::openShippingItems },
    { "客户档案", shell::openCustomerArchive },
};

// A part of a control that is not the window's layout (a list's corner button, a calendar's arrows).
bool insidePart(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const bool list = qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p);
        if (list || qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    }
    return false;
}

// What a user presses: buttons, the picture entries that take a click, and the status bar, which
// is read at the bottom edge.
bool isTarget(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QStatusBar*>(w)
        || (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

// The part of `w` (in its own coordinates) that its holders do not cut off.
QRect unclipped(const QWidget* w, const QWidget* window)
{
    QRect shown = w->rect();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QPoint offset = w->mapTo(p, QPoint(0, 0));
        shown &= p->rect().translated(-offset);
        if (p == window)
            break;
    }
    return shown;
}

TEST_F(WindowPlacementTest, EveryLargeWindowOpensWithItsFrameInsideTheScreen)
{
    for (const OpenedWindow& w : LargeWindows) {
        QWidget* opened = openNew(w, &menu);
        ASSERT_NE(opened, nullptr) << w.name;
        expectOnTheScreen(opened->frameGeometry(), w.name);
        opened->close();
        QApplication::processEvents();
    }
}

// Under a real window manager (run under openbox by its own CTest) the frame is known only once
// the window manager has put it round the window: the check that keeps the frame inside the
// screen runs then, and is done when it has seen the frame inside. Beside the maximised main menu,
// as the program shows it, and with no other window framed: neither leaves a frame like a
// dialog's to go by beforehand.
TEST_F(WindowPlacementTest, UnderAWindowManagerTheFramedWindowEndsInsideTheScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a window manager";
    // Each wait ends on the window manager's answer; the bound is only for one that never comes,
    // and is long because a loaded machine (a whole test run beside it) answers late.
    constexpr int FramedWithin = 60000;
    for (const bool menuShown : { true, false }) {
        if (menuShown) {
            menu.showMaximized();
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return !menu.windowHandle()->frameMargins().isNull(); }, FramedWithin));
        } else {
            menu.hide();
        }
        for (const OpenedWindow& w : LargeWindows) {
            const std::string name = std::string(w.name) + (menuShown ? " beside the menu" : " alone");
            QWidget* opened = openNew(w, &menu);
            ASSERT_NE(opened, nullptr) << name;
            EXPECT_TRUE(QTest::qWaitFor(
                [opened] { return !opened->findChild<QObject*>(QStringLiteral("framedCheck")); }, FramedWithin))
                << name << ": the framed window never lay inside the screen";
            // A window the window manager frames (the main menu has none) has its frame by now.
            if (!(opened->windowFlags() & Qt::FramelessWindowHint)) {
                EXPECT_TRUE(QTest::qWaitFor(
                    [opened] { return !opened->windowHandle()->frameMargins().isNull(); }, FramedWithin))
                    << name;
            }
            expectOnTheScreen(opened->windowHandle()->frameGeometry(), name);
            opened->close();
            QApplication::processEvents();
        }
    }
}

// However small the screen, every button of a large window can be reached: the window lies
// inside the available area, and a button below (or right of) what it shows is scrolled to.
TEST_F(WindowPlacementTest, EveryButtonOfALargeWindowCanBeReached)
{
    for (const OpenedWindow& w : LargeWindows) {
        QWidget* window = openNew(w, &menu);
        ASSERT_NE(window, nullptr) << w.name;
        EXPECT_TRUE(available.contains(window->frameGeometry())) << w.name;
        std::vector<QWidget*> targets;
        for (QWidget* control : window->findChildren<QWidget*>())
            if (control->isVisible() && isTarget(control) && !insidePart(control, window))
                targets.push_back(control);
        ASSERT_FALSE(targets.empty()) << w.name;
        const auto lowest = std::max_element(targets.begin(), targets.end(), [window](QWidget* a, QWidget* b) {
            return a->mapTo(window, a->rect().bottomLeft()).y() < b->mapTo(window, b->rect().bottomLeft()).y();
        });
        std::rotate(targets.begin(), lowest, lowest + 1); // the lowest first: the one the small screen lost
        for (QWidget* target : targets) {
            auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("scrolledWindow"));
            if (scroll)
                scroll->ensureWidgetVisible(target, 0, 0);
            QApplication::processEvents();
            const std::string what = std::string(w.name) + ": " + target->objectName().toStdString() + " \""
                + target->property("text").toString().toStdString() + "\" (" + target->metaObject()->className() + ")";
            // Whole, or as much as the screen holds of one wider than the screen (at 150 % the
            // warehouse window's status bar, 1024 px, on a screen 910 px wide).
            const QRect shown = unclipped(target, window);
            EXPECT_EQ(shown.size(), target->size().boundedTo(scroll ? scroll->viewport()->size() : window->size()))
                << what;
            EXPECT_TRUE(available.contains(QRect(target->mapToGlobal(shown.topLeft()), shown.size()))) << what;
        }
        window->close();
        QApplication::processEvents();
    }
}

// A 768 px screen under a desktop whose title bar and borders take 35 px leaves a client of 733:
// the express menu is a pixel taller. Its last pixel row is empty paper, so it gets smaller rather
// than scroll.
TEST_F(WindowPlacementTest, WindowsOnePixelTooTallForTheScreenGetSmallerWithoutScrolling)
{
    const QSize room(1366 - 2, 768 - 35);
    waybill::Frm_kddyMain express(session());
    for (QWidget* window : { static_cast<QWidget*>(&express) }) {
        const std::string name = window->windowTitle().toStdString();
        ASSERT_GT(window->height(), room.height()) << name << ": the case needs a window taller than the room";
        EXPECT_EQ(ui::fitInside(window, room), nullptr) << name;
        EXPECT_EQ(window->findChild<QScrollArea*>(), nullptr) << name;
        EXPECT_EQ(window->height(), room.height()) << name;
        EXPECT_LE(window->childrenRect().bottom(), room.height() - 1) << name;
    }
}

// The shop's usual desktop on a 1366x768 screen: a 30 px panel along one edge, and a window
// manager whose title bar and borders take up to 40 px (openbox with a 16 pt title takes 32 above
// and 5 below). The three windows used all day open there whole, frame and all, with nothing to
// scroll.
const QRect PanelDesktop(0, 30, 1366, 738);
const QMargins DesktopFrame(4, 32, 4, 8);

struct DesignedWindow {
    const char* name;
    std::function<QWidget*(shell::RunningProgram&)> make;
};

const DesignedWindow EverydayWindows[] = {
    { "OrdersWindow",
        [](shell::RunningProgram& program) { return new orders::Frm_khgl(std::as_const(program.session)); } },
    { "OrderQuery",
        [](shell::RunningProgram& program) { return new orders::Frm_ChaXdata(std::as_const(program.session)); } },
    { "WarehouseWindow",
        [](shell::RunningProgram& program) {
            auto* window = new frmMain(program.session, program.documentColour, program.documentFields);
            window->Form_Load();
            return window;
        } },
};

struct DesktopCase {
    DesignedWindow window;
    qreal desktopPoints; // the desktop's font, 0 for the one the run has
};

std::ostream& operator<<(std::ostream& out, const DesktopCase& c)
{
    return out << c.window.name << " at " << c.desktopPoints << " pt";
}

class DesktopFitTest : public WindowPlacementTest, public ::testing::WithParamInterface<DesktopCase> { };

TEST_P(DesktopFitTest, TheWindowAndItsFrameFitTheDesktopWithoutScrolling)
{
    const DesktopCase& c = GetParam();
    const QFont desktopFont = QApplication::font();
    if (c.desktopPoints > 0) {
        QFont font = desktopFont;
        font.setPointSizeF(c.desktopPoints);
        QApplication::setFont(font);
    }
    std::unique_ptr<QWidget> window(c.window.make(testsupport::program()));
    window->show();
    QApplication::processEvents();
    const QSize room = PanelDesktop.size().shrunkBy(DesktopFrame);
    EXPECT_LE(window->width(), room.width()) << c.window.name;
    EXPECT_LE(window->height(), room.height()) << c.window.name;
    EXPECT_EQ(ui::fitInside(window.get(), room), nullptr) << c.window.name << ": it scrolls";
    // Every control still inside the window and inside its holder, on every page.
    EXPECT_TRUE(window->rect().contains(window->childrenRect())) << c.window.name;
    std::vector<std::pair<QTabWidget*, int>> pages { { nullptr, 0 } };
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int page = 0; page < tabs->count(); ++page)
            pages.emplace_back(tabs, page);
    for (const auto& [tabs, page] : pages) {
        if (tabs)
            tabs->setCurrentIndex(page);
        QApplication::processEvents();
        for (const testsupport::LayoutFinding& f : testsupport::layoutFindings(window.get())) {
            if (f.fault == testsupport::LayoutFault::Outside) {
                ADD_FAILURE() << c.window.name << ": " << f.first->objectName().toStdString() << " ends at "
                              << f.firstRect.bottom() << " in " << f.first->parentWidget()->objectName().toStdString()
                              << " of " << f.secondRect.height() << " px";
            }
        }
    }
    window.reset();
    QApplication::setFont(desktopFont);
}

std::vector<DesktopCase> desktopCases()
{
    std::vector<DesktopCase> cases;
    for (const DesignedWindow& w : EverydayWindows)
        for (const qreal points : { 0.0, 11.0 })
            cases.push_back({ w, points });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(OnAPanelDesktop, DesktopFitTest, ::testing::ValuesIn(desktopCases()),
    [](const ::testing::TestParamInfo<DesktopCase>& row) {
        return std::string(row.param.window.name) + (row.param.desktopPoints > 0 ? "At11pt" : "InTheRunsFont");
    });

// What the shop reads in the everyday windows is whole at the run's font and at an 11 pt desktop
// font: the order list's headings, an 11-digit mobile number and a telephone with its area code; the
// stock page's captions.
class DesktopTextTest : public WindowPlacementTest, public ::testing::WithParamInterface<qreal> {
protected:
    void SetUp() override
    {
        WindowPlacementTest::SetUp();
        m_runsFont = QApplication::font();
        if (GetParam() > 0) {
            QFont font = m_runsFont;
            font.setPointSizeF(GetParam());
            QApplication::setFont(font);
        }
    }
    void TearDown() override
    {
        QApplication::setFont(m_runsFont);
        WindowPlacementTest::TearDown();
    }

    QFont m_runsFont;
};

TEST_P(DesktopTextTest, TheOrderListShowsItsHeadingsAndPhoneNumbersWhole)
{
    orders::OrderFields fields;
    fields.fill(QStringLiteral("1"));
    fields[0] = QStringLiteral("欧阳娜娜");
    fields[1] = QStringLiteral("0571-88888888");
    fields[2] = QStringLiteral("13900000000");
    fields[orders::PaymentTimeField] = QStringLiteral("2026-12-01 10:00:00");
    orders::OrderRepository(session().database()).insert(orders::checkOrder(fields));
    orders::Frm_khgl window(session());
    window.show();
    QApplication::processEvents();
    ui::RecordListView* list = window.ListView1;
    ASSERT_EQ(list->model()->rowCount(), 1);
    for (int column = 1; column < list->model()->columnCount(); ++column) {
        const QString heading = list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_LE(list->header()->sectionSizeHint(column), list->columnWidth(column)) << heading.toStdString();
    }
    for (const int column : { 2, 3 }) {
        const QModelIndex cell = list->model()->index(0, column);
        EXPECT_LE(list->sizeHintForIndex(cell).width(), list->columnWidth(column))
            << cell.data().toString().toStdString();
    }
}

TEST_P(DesktopTextTest, TheStockPagesCaptionsAreWhole)
{
    frmMain window(
        testsupport::program().session, testsupport::program().documentColour, testsupport::program().documentFields);
    window.Form_Load();
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(window.stockPage->isVisible());
    for (const testsupport::LayoutFinding& f : testsupport::layoutFindings(&window)) {
        if (f.fault == testsupport::LayoutFault::TextTooWide && window.stockPage->isAncestorOf(f.first)) {
            ADD_FAILURE() << f.first->property("text").toString().toStdString() << ": " << f.firstRect.width()
                          << " px of text in " << f.secondRect.width() << " px";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnAPanelDesktop, DesktopTextTest, ::testing::Values(0.0, 11.0),
    [](const ::testing::TestParamInfo<qreal>& row) { return std::string(row.param > 0 ? "At11pt" : "InTheRunsFont"); });

// A window whose controls reach past the room keeps them at their places in a scrolled holder of
// the designed size; it takes the room's height and the width the scroll bar needs beside it.
TEST_F(WindowPlacementTest, AWindowWhoseControlsReachPastTheRoomScrollsToThem)
{
    QWidget window;
    window.setFixedSize(600, 500);
    auto* low = new QPushButton(QStringLiteral("返  回"), &window);
    low->setGeometry(20, 460, 100, 30);
    auto* hidden = new QPushButton(QStringLiteral("帮助"), &window);
    hidden->hide();
    QWidget* holder = ui::fitInside(&window, QSize(1000, 400));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->size(), QSize(600, 500));
    EXPECT_EQ(low->parentWidget(), holder);
    EXPECT_EQ(low->geometry(), QRect(20, 460, 100, 30));
    EXPECT_EQ(window.height(), 400);
    EXPECT_GT(window.width(), 600);
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(hidden->isVisible()) << "a hidden control stays hidden in the holder";
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("scrolledWindow"));
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(low, 0, 0);
    EXPECT_EQ(unclipped(low, &window), low->rect());
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the designed width needs no scrolling";
}

struct OwnedWindow {
    const char* name;
    std::function<void(QWidget*, shell::RunningProgram&)> open;
    std::function<QWidget*()> opened;
};

TEST_F(WindowPlacementTest, TheCalendarAndTheBackupWindowOpenCentredOverTheMenuInsideTheScreen)
{
    const OwnedWindow windows[] = {
        { "日历表", shell::openCalendar, [] { return ui::openedWindow<Frm_RiLi>(); } },
        { "数据库压缩与备份", shell::openDatabaseBackup, [] { return ui::openedWindow<shell::Frm_database>(); } },
    };
    for (const OwnedWindow& w : windows) {
        for (const QPoint& corner :
            { available.center() - QPoint(200, 150), available.bottomRight() - QPoint(399, 299) }) {
            menu.move(corner);
            QApplication::processEvents();
            w.open(&menu, testsupport::program());
            QApplication::processEvents();
            QWidget* opened = w.opened();
            ASSERT_NE(opened, nullptr) << w.name;
            expectOnTheScreen(opened->frameGeometry(), w.name);
            if (corner == available.center() - QPoint(200, 150)) {
                EXPECT_LE((opened->frameGeometry().center() - menu.frameGeometry().center()).manhattanLength(), 2)
                    << w.name;
            }
            opened->close();
            QApplication::processEvents();
        }
    }
}

TEST_F(WindowPlacementTest, AWaybillWindowOpensCentredOverTheExpressMenuInsideTheScreen)
{
    menu.move(available.bottomRight() - QPoint(399, 299));
    QApplication::processEvents();
    QRect frame;
    dialogs.modal = [&frame](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        frame = dialog.frameGeometry();
        return int(QDialog::Rejected);
    };
    for (const waybill::CarrierDefinition* carrier : waybill::carriers::allCarriers()) {
        waybill::openWaybillWindow(*carrier, session(), &menu);
        expectOnTheScreen(frame, carrier->name.toStdString());
    }
}

} // namespace
