// The main menu: its hover states, tiles and side entries in their places, each entry's action.
#include "ShellWindowFixture.h"

#include "platform/ui/MenuLabel.h"
#include "shell/Calculator.h"
#include "shell/Frm_NewMain.h"
#include "shell/MenuActions.h"
#include "shell/MenuEntries.h"
#include "shell/MenuHoverState.h"
#include "support/DesktopScript.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using shell::MenuHoverState;
using Target = shell::MenuHoverState::Target;

namespace {

// ---- the hover state machine -------------------------------------------------------------

enum class Over { Side, Tile, Background };
// An empty changes list is itself an expectation: the step must report nothing. For
// Over::Background the index is not passed on, so those rows simply write 0.
struct HoverStep {
    Over over;
    int index;
    std::vector<MenuHoverState::Change> changes;
};
// tileAfter and sideAfter are checked once, after the last step, so anything expected in between
// has to be stated through the changes of that step.
struct HoverCase {
    const char* name;
    std::vector<HoverStep> steps;
    bool tileAfter;
    bool sideAfter;
};

// Drives the state machine alone, without a window. At most one tile and one side entry are lit at
// a time, independently of each other, and only crossing the background puts them out.
TEST(MenuHoverStateTest, HighlightsOneOfEachUntilTheBackgroundIsCrossed)
{
    // Traced for "straight into another tile keeps the first": tile 0 reports { TileCaption, 0,
    // true }, tile 1 reports nothing, and the background then reports { TileCaption, 0, false }.
    // The background must name the tile that was lit, not the one the pointer left last.
    const HoverCase cases[] = {
        { "tile highlighted", { { Over::Tile, 2, { { Target::TileCaption, 2, true } } } }, true, false },
        { "side entry highlighted", { { Over::Side, 7, { { Target::SideEntry, 7, true } } } }, false, true },
        { "straight into another tile keeps the first",
            { { Over::Tile, 0, { { Target::TileCaption, 0, true } } }, { Over::Tile, 1, {} },
                { Over::Background, 0, { { Target::TileCaption, 0, false } } } },
            false, false },
        { "straight into another entry keeps the first",
            { { Over::Side, 5, { { Target::SideEntry, 5, true } } }, { Over::Side, 0, {} } }, false, true },
        { "tile and entry both put back, tile first",
            { { Over::Tile, 3, { { Target::TileCaption, 3, true } } },
                { Over::Side, 11, { { Target::SideEntry, 11, true } } },
                { Over::Background, 0, { { Target::TileCaption, 3, false }, { Target::SideEntry, 11, false } } } },
            false, false },
        { "background with nothing highlighted changes nothing", { { Over::Background, 0, {} } }, false, false },
        { "after the background a new tile lights up",
            { { Over::Tile, 0, { { Target::TileCaption, 0, true } } },
                { Over::Background, 0, { { Target::TileCaption, 0, false } } },
                { Over::Tile, 1, { { Target::TileCaption, 1, true } } } },
            true, false },
    };
    for (const HoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new state. The first case ends with tile 2 still lit, which would
        // otherwise keep the later tile cases from lighting theirs.
        MenuHoverState state;
        for (const HoverStep& step : c.steps) {
            std::vector<MenuHoverState::Change> changes;
            switch (step.over) {
            case Over::Side:
                changes = state.overSideEntry(step.index);
                break;
            case Over::Tile:
                changes = state.overTile(step.index);
                break;
            case Over::Background:
                changes = state.overBackground();
                break;
            }
            // The comparison includes the order, so in the case with tile 3 and entry 11 the
            // background step fails if the entry is put back before the tile.
            EXPECT_EQ(changes, step.changes);
        }
        EXPECT_EQ(state.tileHighlighted(), c.tileAfter);
        EXPECT_EQ(state.sideEntryHighlighted(), c.sideAfter);
    }
}

// ---- the window --------------------------------------------------------------------------

class MainMenuTest : public shelltest::ShellWindowFixture {
protected:
    // Callers don't delete the menu: WA_DeleteOnClose makes it delete itself after close(). The
    // pointer is dead once the deferred delete has been delivered.
    shell::Frm_NewMain* openMenu()
    {
        auto* menu = new shell::Frm_NewMain(testsupport::program());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->show();
        // EXPECT and not ASSERT, because gtest's fatal assertions only compile in functions that
        // return void.
        EXPECT_TRUE(shelltest::waitFor([menu] { return menu->isVisible(); }));
        return menu;
    }

    // Sends the move straight to the given widget, so neither the real pointer nor a widget lying
    // on top plays a part. sendEvent delivers before it returns, so callers can check the
    // highlight on the next line, and the event may live on the stack.
    static void moveOver(QWidget* widget)
    {
        const QPointF centre = QRectF(widget->rect()).center();
        QMouseEvent event(
            QEvent::MouseMove, centre, widget->mapToGlobal(centre), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }

    // Needs both the underline and pure red. This is not the opposite of plain(): a label that is
    // black but still underlined satisfies neither, so a half-finished restore fails the tests.
    static bool highlighted(const QLabel* label)
    {
        return label->font().underline() && label->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    }

    static bool plain(const QLabel* label)
    {
        return !label->font().underline() && label->palette().color(QPalette::WindowText) == QColor(0, 0, 0);
    }
};

TEST_F(MainMenuTest, WindowLiesTopLeftWithoutTitleBar)
{
    shell::Frm_NewMain* menu = openMenu();
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Quorvella"));
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 1024, 743));
    EXPECT_TRUE(menu->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(menu->isModal());
    EXPECT_EQ(menu->Label1->text(), QStringLiteral("Quorvella"));
    EXPECT_EQ(menu->Label1->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    // The menu itself is already on screen, so a false isVisible() here speaks for the panel and
    // not for an unshown parent.
    EXPECT_FALSE(menu->Frame1->isVisible());
    EXPECT_EQ(menu->Image_bj->geometry(), QRect(0, 32, 1020, 701));
}

TEST_F(MainMenuTest, TilesAndSideEntriesCarryTheirTextsInTheirPlaces)
{
    shell::Frm_NewMain* menu = openMenu();
    const char* tileTexts[] = { "客户订单登记", "仓库管理", "快递打印", "销售业绩查询" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu->Lbl_ImgMenu[i]->text(), QString::fromUtf8(tileTexts[i]));
    EXPECT_EQ(menu->LblMenuFrame[0]->geometry(), QRect(240, 184, 69, 65));
    EXPECT_EQ(menu->ImgMenu[3]->geometry(), QRect(436, 184, 48, 48));

    // Only the top differs between the entries; left edge, width and height are the same for all
    // rows and stand in the geometry check below.
    struct Side {
        int index;
        const char* text;
        int topPx;
    };
    const Side sides[] = { { 5, "客户档案管理", 128 }, { 0, "打印物品维护", 152 }, { 6, "员工管理", 176 },
        { 1, "系统图片自定义", 228 }, { 7, "数据备份", 252 }, { 8, "日历表", 272 }, { 9, "计算器", 292 },
        { 10, "关于系统", 344 }, { 11, "系统退出", 368 } };
    for (const Side& side : sides) {
        // Some places in LabMenu hold null, so this has to stop the test before the pointer is
        // used.
        ASSERT_NE(menu->LabMenu[side.index], nullptr);
        EXPECT_EQ(menu->LabMenu[side.index]->text(), QString::fromUtf8(side.text));
        EXPECT_EQ(menu->LabMenu[side.index]->geometry(), QRect(880, side.topPx, 113, 13));
        EXPECT_EQ(menu->LabMenu[side.index]->cursor().shape(), Qt::PointingHandCursor);
    }
    // Indexes 2 to 4 are gaps in the numbering. Code that walks LabMenu has to expect null there.
    for (int missing : { 2, 3, 4 })
        EXPECT_EQ(menu->LabMenu[missing], nullptr);
    // The hand cursor belongs to an entry's text; the icon with index 5 keeps the ordinary arrow.
    EXPECT_EQ(menu->ImgMenu[5]->cursor().shape(), Qt::ArrowCursor);
}

// Compares the function pointers in the menu tables and calls none of them, so no window opens and
// no menu is needed.
TEST_F(MainMenuTest, EachEntryCallsItsMenuAction)
{
    // Also used for the side entries further down, where index is the side entry's number and not
    // a tile's.
    struct TileCase {
        int index;
        shell::OpenWindowFn open;
    };
    const TileCase tiles[] = { { 0, shell::openOrdersWindow }, { 1, shell::openWarehouseWindow },
        { 2, shell::openExpressMenu }, { 3, shell::openOrderQuery } };
    for (const TileCase& t : tiles) {
        ASSERT_NE(shell::findMenuTile(t.index), nullptr);
        EXPECT_EQ(shell::findMenuTile(t.index)->open, t.open) << t.index;
    }
    EXPECT_EQ(shell::findMenuTile(4), nullptr);

    const TileCase windows[]
        = { { 0, shell::openShippingItems }, { 5, shell::openCustomerArchive }, { 6, shell::openUserAccounts },
              { 7, shell::openDatabaseBackup }, { 8, shell::openCalendar }, { 10, shell::openAnnouncements } };
    for (const TileCase& w : windows) {
        const shell::MenuSideEntry* entry = shell::findMenuSideEntry(w.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->action, shell::SideAction::OpenWindow);
        EXPECT_EQ(entry->open, w.open) << w.index;
    }
    // These three entries have an action of their own instead of OpenWindow, so only the action is
    // compared and not the open pointer.
    EXPECT_EQ(shell::findMenuSideEntry(1)->action, shell::SideAction::ShowPictureSettings);
    EXPECT_EQ(shell::findMenuSideEntry(9)->action, shell::SideAction::StartCalculator);
    EXPECT_EQ(shell::findMenuSideEntry(11)->action, shell::SideAction::ExitProgram);
    for (int missing : { 2, 3, 4, 12, -1 })
        EXPECT_EQ(shell::findMenuSideEntry(missing), nullptr);
}

// An index without a row is ignored quietly: no message, no program end, and the menu stays open.
// 4 and -1 lie just outside the tiles; 3 is a gap among the side entries and 12 lies past the last
// one.
TEST_F(MainMenuTest, EntriesWithoutARowDoNothing)
{
    shell::Frm_NewMain* menu = openMenu();
    menu->OpenTileMenu(4);
    menu->OpenTileMenu(-1);
    menu->OpenSideMenu(3);
    menu->OpenSideMenu(12);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(endCalls, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainMenuTest, EitherMouseButtonOpensAnEntry)
{
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton }) {
        // Each button gets a fresh menu, because the first press leaves Frame1 visible and the
        // second check would then pass without any press.
        shell::Frm_NewMain* menu = openMenu();
        shelltest::mousePress(menu->LabMenu[1], button);
        EXPECT_TRUE(menu->Frame1->isVisible());
        menu->close();
        // close() only schedules the deletion. Delivering the deferred deletes here destroys this
        // menu before the next pass opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MainMenuTest, HoverHighlightsTheFirstTileUntilTheBackgroundIsCrossed)
{
    shell::Frm_NewMain* menu = openMenu();
    moveOver(menu->LblMenuFrame[0]);
    EXPECT_TRUE(highlighted(menu->Lbl_ImgMenu[0]));
    moveOver(menu->LblMenuFrame[1]);
    // Tile 1 was entered without crossing the background, so tile 0 stays lit and tile 1 stays
    // plain, as in the state machine cases above.
    EXPECT_TRUE(highlighted(menu->Lbl_ImgMenu[0]));
    EXPECT_TRUE(plain(menu->Lbl_ImgMenu[1]));
    moveOver(menu->LabMenu[8]);
    EXPECT_TRUE(highlighted(menu->LabMenu[8]));
    // The part of a caption outside its hit area and the side icons change nothing.
    moveOver(menu->Lbl_ImgMenu[3]);
    moveOver(menu->ImgMenu[6]);
    EXPECT_TRUE(highlighted(menu->Lbl_ImgMenu[0]));
    // One move over the background has to restore both kinds at once, the caption of tile 0 and
    // side entry 8, and clear both flags in the hover state.
    moveOver(menu->Image_bj);
    EXPECT_TRUE(plain(menu->Lbl_ImgMenu[0]));
    EXPECT_TRUE(plain(menu->LabMenu[8]));
    EXPECT_FALSE(menu->hoverState().tileHighlighted());
    EXPECT_FALSE(menu->hoverState().sideEntryHighlighted());
}

// The cross asks no question first, and it must end the program exactly once.
TEST_F(MainMenuTest, CloseCrossEndsTheProgramAtOnce)
{
    shell::Frm_NewMain* menu = openMenu();
    shelltest::mouseClick(menu->Label6, Qt::LeftButton);
    EXPECT_EQ(endCalls, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainMenuTest, ExitEntryClosesTheMenuAndEndsTheProgram)
{
    // A QPointer becomes null when its object is destroyed, which is how the last check can tell
    // that the menu is really gone and not just hidden.
    QPointer<shell::Frm_NewMain> menu = openMenu();
    shelltest::mousePress(menu->LabMenu[11], Qt::LeftButton);
    // At least one call is enough here, unlike for the close cross, where the count must be
    // exactly one.
    EXPECT_GE(endCalls, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

TEST_F(MainMenuTest, MinimiseMarkMinimisesTheMenu)
{
    shell::Frm_NewMain* menu = openMenu();
    shelltest::mouseClick(menu->Label9, Qt::LeftButton);
    // windowState() is a set of flags, so the minimised bit is tested on its own, whatever other
    // states are set.
    EXPECT_TRUE(menu->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(endCalls, 0);
}

// Points PATH at an empty temporary folder, so findCalculator() can only find what a test adds
// with addProgram(). A calculator installed on the machine would otherwise decide the results.
class CalculatorTest : public MainMenuTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before PATH changes, and TearDown() goes the other way round,
        // so the base class runs with the original PATH both times.
        MainMenuTest::SetUp();
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", m_bin.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("PATH", m_oldPath);
        MainMenuTest::TearDown();
    }

    // Writes a small shell script into the folder on PATH and returns its full path. The script
    // calls touch by its absolute path, because PATH no longer contains the system folders.
    QString addProgram(const char* name, const QString& marker)
    {
        const QString path = m_bin.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n/usr/bin/touch '%1'\n").arg(marker).toUtf8());
        file.close();
        // A file created through QFile is not executable by itself, so the owner's execute bit has
        // to be set for it to count as a program.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Each test has its own fixture object and so its own folder, which is removed with the
    // programs in it when the object is destroyed.
    QTemporaryDir m_bin;
    QByteArray m_oldPath;
};

TEST_F(CalculatorTest, NoCalculatorInstalledShowsTheFailure)
{
    shell::Frm_NewMain* menu = openMenu();
    // Confirms the starting point: without it, a calculator found by some other route would make
    // the missing message hard to explain.
    EXPECT_TRUE(shell::findCalculator().isEmpty());
    shelltest::mousePress(menu->LabMenu[9], Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("调用路径错误或不存在"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("错误！"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Critical);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
}

TEST_F(CalculatorTest, TheFirstInstalledCalculatorStarts)
{
    // xcalc is added first and galculator still wins, so the choice follows the finder's own
    // preference and not the order of creation.
    addProgram("xcalc", m_bin.filePath(QStringLiteral("wrong")));
    const QString galculator = addProgram("galculator", m_bin.filePath(QStringLiteral("started")));
    EXPECT_EQ(shell::findCalculator(), galculator);

    shell::Frm_NewMain* menu = openMenu();
    menu->OpenSideMenu(9);

    EXPECT_TRUE(dialogs.messages.empty());
    // The start is checked as a recorded request: one request, with the full path that
    // findCalculator() returned and no arguments.
    ASSERT_EQ(desktop.requests.size(), 1u);
    EXPECT_EQ(desktop.requests[0].action, testsupport::DesktopAction::StartProgram);
    EXPECT_EQ(desktop.requests[0].target, galculator);
    EXPECT_TRUE(desktop.requests[0].arguments.isEmpty());
}

TEST_F(CalculatorTest, ACalculatorThatDoesNotStartShowsTheFailure)
{
    addProgram("galculator", m_bin.filePath(QStringLiteral("started")));
    // The answer has to be in place before the menu entry is used, since it decides how the start
    // request turns out.
    desktop.answer(false);

    openMenu()->OpenSideMenu(9);

    // One request only: after a failed start nothing is retried. The user sees the same text as
    // when no calculator is installed.
    EXPECT_EQ(desktop.requests.size(), 1u);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("调用路径错误或不存在") });
}

} // namespace
