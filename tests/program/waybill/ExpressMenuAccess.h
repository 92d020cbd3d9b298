#pragma once

#include "platform/ui/MenuLabel.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Frm_NewMain.h"
#include "support/AppFixture.h"
#include "waybill/ExpressMenu.h"
#include "waybill/Frm_kddyMain.h"

namespace expressmenutest {

// The express menu as the shop reaches it: the main menu's waybill tile.
inline waybill::Frm_kddyMain* openExpressMenu()
{
    auto* mainMenu = new shell::Frm_NewMain(testsupport::program());
    mainMenu->setAttribute(Qt::WA_DeleteOnClose);
    mainMenu->show();
    mainMenu->OpenTileMenu(2);
    return ui::openedWindow<waybill::Frm_kddyMain>();
}

// The clickable area of the menu's entry that does `action`.
inline ui::MenuLabel* menuEntry(waybill::Frm_kddyMain* menu, waybill::ExpressMenuAction action)
{
    return menu->Label_CD.at(size_t(waybill::expressMenuIndex(action)));
}

} // namespace expressmenutest
