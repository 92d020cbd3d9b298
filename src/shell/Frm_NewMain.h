#pragma once

#include "shell/MenuHoverState.h"
#include "shell/MenuPictureStore.h"
#include "shell/RunningProgram.h"

#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {
class LineMark;
class MenuLabel;
} // namespace ui

namespace shell {

using ui::LineMark;
using ui::MenuLabel;

// The main menu, the program's main window after the login: four picture tiles, a side menu of
// house-keeping entries and the picture settings panel Frame1. Every entry opens its window
// modeless, one instance each. Closing it ends the program.
class Frm_NewMain : public QWidget {
    Q_OBJECT
public:
    explicit Frm_NewMain(RunningProgram& program, QWidget* parent = nullptr);

    // Opens the window of tile 0 to 3; any other index does nothing.
    void OpenTileMenu(int index);
    // Carries out a side-menu entry; an index without an entry does nothing.
    void OpenSideMenu(int index);
    void Label6_Click(); // the close cross: ends the program at once
    void Label9_Click(); // the minimise mark

    void LabMenu_MouseMove(int index);
    void LblMenuFrame_MouseMove(int index);
    void Image_bj_MouseMove();
    const MenuHoverState& hoverState() const { return m_hover; }

    // The picture settings panel.
    void Image3_Click(int slot);
    void SaveMenuPictures();
    void HidePictureSettings();
    // The file each slot's picture comes from: its scratch file after load, the chosen file after
    // a choice, empty while the slot shows its built-in picture.
    const MenuPictureFiles& pictureFiles() const { return m_pictureFiles; }

    QWidget* PicMenuBg;
    MenuLabel* Image_bj;
    QLabel* Image2;
    QLabel* IMG_WORKHEAD_FILE;
    std::array<QLabel*, 8> ImgMenu {}; // 1 to 4 the tile icons, 5 to 7 the side-menu icons
    std::array<QLabel*, 12> Lbl_ImgMenu {}; // 0 to 3 the tile captions, 4 to 11 the panel's captions
    std::array<MenuLabel*, 4> LblMenuFrame {};
    QLabel* Label1;
    LineMark* Line4;
    std::array<MenuLabel*, 12> LabMenu {}; // 2, 3 and 4 do not exist
    MenuLabel* Label9;
    MenuLabel* Label6;
    LineMark* Line1;
    LineMark* Line2;
    LineMark* Line3;

    QGroupBox* Frame1;
    std::array<MenuLabel*, 8> Image3 {};
    QPushButton* XPBut更新;
    QPushButton* XPBut返回;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildPictureSettings();
    void applyStoredPictures();
    void applyHover(const std::vector<MenuHoverState::Change>& changes);
    // Shows a picture on the main menu in a slot's place (background or icon).
    void setMenuPicture(int slot, const QPixmap& picture);

    MenuHoverState m_hover;
    MenuPictureFiles m_pictureFiles;
    // The running program: the menu pictures are stored through its session's connection, and the
    // menu hands it to the windows it opens.
    RunningProgram& m_program;
};

} // namespace shell
