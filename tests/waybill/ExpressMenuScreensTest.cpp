// Pictures of the express menu with and without its help, with what each must show.
#include "shell/ShellWindowFixture.h"

#include "platform/ui/MenuLabel.h"
#include "waybill/Frm_kddyMain.h"

#include <QApplication>
#include <QTextBrowser>

namespace {

class ExpressMenuScreensTest : public shelltest::ShellWindowFixture { };

TEST_F(ExpressMenuScreensTest, ExpressMenuWithAndWithoutHelp)
{
    waybill::Frm_kddyMain menu(session());
    menu.show();
    QApplication::processEvents();
    testsupport::saveScreen(&menu, QStringLiteral("Frm_kddyMain"));

    menu.Label_CD_MouseMove(1);
    menu.Label_CD_Click(10);
    QApplication::processEvents();
    testsupport::saveScreen(&menu, QStringLiteral("Frm_kddyMain-帮助"));
    EXPECT_TRUE(menu.RichTextBox1->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
