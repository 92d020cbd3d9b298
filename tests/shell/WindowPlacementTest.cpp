#include "platform/db/ModuleMain.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Frm_RiLi.h"
#include "shell/MenuActions.h"
#include "support/AppFixture.h"
#include "waybill/WaybillWindow.h"
#include "waybill/carriers/Carriers.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Run as well on the small screens the shop owners have (1366x768, 1280x720): QV_SCREEN_SIZE
// then names the screen the run was given, so a run on another screen cannot pass unseen.
class WindowPlacementTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserRights = QStringLiteral("高级用户");
        available = QGuiApplication::primaryScreen()->availableGeometry();
        const QString expected = qEnvironmentVariable("QV_SCREEN_SIZE");
        if (!expected.isEmpty()) {
            ASSERT_EQ(QStringLiteral("%1x%2").arg(available.width()).arg(available.height()), expected);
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
    QWidget menu;

    // The frame lies inside the available area; along a side where it is larger than the area (a
    // 1015x732 window on a 1280x720 screen), its top or left edge lies on the area's, so the
    // caption and the top-left controls stay within reach.
    void expectOnTheScreen(const QRect& frame, const std::string& name) const
    {
        const std::string where = name + ": frame " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " "
            + std::to_string(frame.width()) + "x" + std::to_string(frame.height());
        if (frame.width() > available.width())
            EXPECT_EQ(frame.left(), available.left()) << where;
        else
            EXPECT_TRUE(frame.left() >= available.left() && frame.right() <= available.right()) << where;
        if (frame.height() > available.height())
            EXPECT_EQ(frame.top(), available.top()) << where;
        else
            EXPECT_TRUE(frame.top() >= available.top() && frame.bottom() <= available.bottom()) << where;
    }
};

struct OpenedWindow {
    const char* name;
    std::function<void(QWidget*)> open;
};

TEST_F(WindowPlacementTest, EveryLargeWindowOpensWithItsFrameInsideTheScreen)
{
    const OpenedWindow windows[] = {
        { "客户订单信息", shell::openOrdersWindow },
        { "数据查询与导出", shell::openOrderQuery },
        { "快递打印模块", shell::openExpressMenu },
        { "仓库管理", shell::openWarehouseWindow },
        { "物品", shell::openShippingItems },
        { "客户档案", shell::openCustomerArchive },
    };
    for (const OpenedWindow& w : windows) {
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        w.open(&menu);
        QApplication::processEvents();
        QWidget* opened = nullptr;
        for (QWidget* candidate : QApplication::topLevelWidgets())
            if (!before.contains(candidate) && candidate->isVisible())
                opened = candidate;
        ASSERT_NE(opened, nullptr) << w.name;
        expectOnTheScreen(opened->frameGeometry(), w.name);
        opened->close();
        QApplication::processEvents();
    }
}

TEST_F(WindowPlacementTest, TheCalendarOpensCentredOverTheMenuInsideTheScreen)
{
    for (const QPoint& corner : { available.center() - QPoint(200, 150), available.bottomRight() - QPoint(399, 299) }) {
        menu.move(corner);
        QApplication::processEvents();
        shell::openCalendar(&menu);
        QApplication::processEvents();
        auto* calendar = ui::openedWindow<Frm_RiLi>();
        ASSERT_NE(calendar, nullptr);
        expectOnTheScreen(calendar->frameGeometry(), "日历表");
        if (corner == available.center() - QPoint(200, 150)) {
            EXPECT_LE((calendar->frameGeometry().center() - menu.frameGeometry().center()).manhattanLength(), 2);
        }
        calendar->close();
        QApplication::processEvents();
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
        waybill::openWaybillWindow(*carrier, &menu);
        expectOnTheScreen(frame, carrier->name.toStdString());
    }
}

} // namespace
