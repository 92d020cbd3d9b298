#pragma once

#include <QPixmap>
#include <QString>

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

// The file in the data folder that keeps the login banner as drawn.
inline const QString KeptLoginBannerFile = QStringLiteral("LoginBanner.kept");

// The login banner, drawn once and kept in the data folder: reading it back costs the login
// window's first paint far less than drawing it (a gradient, translucent circles, the name's
// outline). A kept file drawn otherwise (another drawing of the program's, another desktop font or
// font file), of another length or whose pixels do not match their digest is not used; the banner
// is drawn again and kept in its place.
QPixmap keptLoginBanner();

} // namespace shell
