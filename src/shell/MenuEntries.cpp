/*
 * Holds the main menu's layout and actions in two constant tables, read whole through spans or
 * searched by index. Each table is built on first use and lives until the program ends, so the
 * spans and pointers handed out stay valid.
 */
#include "shell/MenuEntries.h"

#include "shell/MenuActions.h"

#include <array>

namespace shell {

namespace {

    const std::array<MenuTile, 4>& tiles()
    {
        // Index and iconIndex are separate numberings: tile 1 shows ImgMenu(3), while tile 2 shows
        // ImgMenu(2).
        static const std::array<MenuTile, 4> list { {
            { 0, QStringLiteral("客户订单登记"), 3600, 2760, 1035, 975, 1, 3720, 2760, 3540, 3600, openOrdersWindow },
            { 1, QStringLiteral("仓库管理"), 6420, 2760, 975, 975, 3, 6540, 2760, 6480, 3600, openWarehouseWindow },
            { 2, QStringLiteral("快递打印"), 3540, 4440, 1095, 1095, 2, 3720, 4440, 3720, 5280, openExpressMenu },
            { 3, QStringLiteral("销售业绩查询"), 6420, 4440, 975, 975, 4, 6540, 4440, 6300, 5220, openOrderQuery },
        } };
        return list;
    }

    const std::array<MenuSideEntry, 9>& sideEntries()
    {
        // Rows are ordered by top, 1920 down to 5520, not by index. Where the action opens no
        // window, open is nullptr, so the action must be tested before open is called.
        static const std::array<MenuSideEntry, 9> list { {
            { 5, QStringLiteral("客户档案管理"), 1920, SideAction::OpenWindow, openCustomerArchive },
            { 0, QStringLiteral("打印物品维护"), 2280, SideAction::OpenWindow, openShippingItems },
            { 6, QStringLiteral("员工管理"), 2640, SideAction::OpenWindow, openUserAccounts },
            { 1, QStringLiteral("系统图片自定义"), 3420, SideAction::ShowPictureSettings, nullptr },
            { 7, QStringLiteral("数据备份"), 3780, SideAction::OpenWindow, openDatabaseBackup },
            { 8, QStringLiteral("日历表"), 4080, SideAction::OpenWindow, openCalendar },
            { 9, QStringLiteral("计算器"), 4380, SideAction::StartCalculator, nullptr },
            { 10, QStringLiteral("关于系统"), 5160, SideAction::OpenWindow, openAnnouncements },
            { 11, QStringLiteral("系统退出"), 5520, SideAction::ExitProgram, nullptr },
        } };
        return list;
    }

} // namespace

std::span<const MenuTile> menuTiles() { return tiles(); }

std::span<const MenuSideEntry> menuSideEntries() { return sideEntries(); }

const MenuTile* findMenuTile(int index)
{
    for (const MenuTile& tile : tiles()) {
        if (tile.index == index)
            return &tile;
    }
    return nullptr;
}

const MenuSideEntry* findMenuSideEntry(int index)
{
    // Compares the stored index, not the row position: 5 finds the first row, and an unlisted
    // number such as 2 gives nullptr.
    for (const MenuSideEntry& entry : sideEntries()) {
        if (entry.index == index)
            return &entry;
    }
    return nullptr;
}

} // namespace shell
