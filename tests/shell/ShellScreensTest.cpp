// Pictures of the login window and the main menu, with what each must show.
#include "ShellWindowFixture.h"

#include "shell/Frm_NewMain.h"
#include "shell/Frm_login.h"
#include "support/StageOneDatabase.h"

#include <QGroupBox>
#include <gtest/gtest.h>

namespace {

class ShellScreensTest : public shelltest::ShellWindowFixture { };

TEST_F(ShellScreensTest, LoginWindow)
{
    testsupport::addUserRow(
        db(), { QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("普通用户") });
    auto* login = new shell::Frm_login(testsupport::program());
    login->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(login->runLoadStep());
    login->show();
    ASSERT_TRUE(shelltest::waitFor([login] { return login->isVisible(); }));
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(login, QStringLiteral("Frm_login"));
}

TEST_F(ShellScreensTest, MainMenu)
{
    auto* menu = new shell::Frm_NewMain(testsupport::program());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->show();
    ASSERT_TRUE(shelltest::waitFor([menu] { return menu->isVisible(); }));
    menu->LblMenuFrame_MouseMove(0);
    menu->LabMenu_MouseMove(6);
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(menu, QStringLiteral("Frm_NewMain"));

    menu->OpenSideMenu(1);
    ASSERT_TRUE(menu->Frame1->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    testsupport::saveScreen(menu, QStringLiteral("Frm_NewMain_Frame1"));
}

} // namespace
