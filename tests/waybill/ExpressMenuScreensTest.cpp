// Pictures of the express menu with and without its help, and with a ninth carrier, with what each
// must show.
#include "shell/ShellWindowFixture.h"

#include "platform/ui/MenuLabel.h"
#include "waybill/ExpressMenu.h"
#include "waybill/ExtraCarrier.h"
#include "waybill/Frm_CXdata.h"
#include "waybill/Frm_kddyMain.h"
#include "waybill/WaybillSchema.h"
#include "waybill/carriers/Carriers.h"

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
    menu.Label_CD_Click(waybill::expressMenuIndex(waybill::ExpressMenuAction::ToggleHelp));
    QApplication::processEvents();
    testsupport::saveScreen(&menu, QStringLiteral("Frm_kddyMain-帮助"));
    EXPECT_TRUE(menu.RichTextBox1->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

// A ninth carrier as the README's recipe adds it: its tile under the eighth, the menu's own entries
// after it, the column drawn closer together; its radio in the records query beside the eighth.
TEST_F(ExpressMenuScreensTest, ExpressMenuAndRecordsQueryWithANinthCarrier)
{
    const waybill::carriers::AddedCarrier ninth(carriertest::extraCarrier(QStringLiteral("顺心快递")));
    waybill::createWaybillTables(db());
    {
        waybill::Frm_kddyMain menu(session());
        menu.show();
        QApplication::processEvents();
        ASSERT_EQ(menu.Label_CD.size(), waybill::carriers::allCarriers().size() + 4);
        testsupport::saveScreen(&menu, QStringLiteral("Frm_kddyMain-九家快递"));
    }
    waybill::Frm_CXdata query(session());
    query.show();
    QApplication::processEvents();
    ASSERT_EQ(query.XPRadioButton1.size(), waybill::carriers::allCarriers().size());
    testsupport::saveScreen(&query, QStringLiteral("Frm_CXdata-九家快递"));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
