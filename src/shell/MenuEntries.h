#pragma once

#include <QString>
#include <span>

class QWidget;

namespace shell {

struct RunningProgram;

using OpenWindowFn = void (*)(QWidget* parent, RunningProgram& program);

// One of the main menu's four picture tiles. Places are in twips.
struct MenuTile {
    int index;
    QString caption;
    int hitLeft, hitTop, hitWidth, hitHeight; // the hit area LblMenuFrame(index)
    int iconIndex; // ImgMenu(iconIndex)
    int iconLeft, iconTop;
    int captionLeft, captionTop; // Lbl_ImgMenu(index)
    OpenWindowFn open;
};

// What a side-menu entry does.
enum class SideAction { OpenWindow, ShowPictureSettings, StartCalculator, ExitProgram };

struct MenuSideEntry {
    int index; // LabMenu(index); 2, 3 and 4 do not exist
    QString text;
    int top; // twips
    SideAction action;
    OpenWindowFn open; // for SideAction::OpenWindow
};

std::span<const MenuTile> menuTiles();
// Top to bottom.
std::span<const MenuSideEntry> menuSideEntries();

const MenuTile* findMenuTile(int index);
const MenuSideEntry* findMenuSideEntry(int index);

} // namespace shell
