#pragma once

#include <QPixmap>

namespace shell {

// The pictures the login window and the main menu carry with them, drawn by the program
// itself so that it ships no image files. Sizes are the boxes the windows show them in.
enum class BuiltInPicture {
    LoginBanner, // 454 x 89, across the top of the login window
    TitleStrip, // 1012 x 29, the main menu's title strip
    TitleStripEnd, // 14 x 29, its left end
    OrdersIcon, // tile 0, 48 x 48
    ExpressIcon, // tile 2
    WarehouseIcon, // tile 1
    QueryIcon, // tile 3
    SideUpperIcon, // the three side-menu icons
    SideMiddleIcon,
    SideLowerIcon,
};

QPixmap builtInPicture(BuiltInPicture which);

} // namespace shell
