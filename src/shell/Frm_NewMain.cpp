/*
 * Builds the main menu from the tile and side-entry tables and turns mouse signals into actions. A
 * press on a hit area or side entry looks its index up in the table again and runs the entry's
 * open function with the running program, or a built-in action. Pointer movement goes to m_hover,
 * which answers with a list of changes that applyHover paints on the captions and labels. Widgets
 * are found by index in fixed arrays, so the table indexes have to fit the array sizes. Both ways
 * of leaving, the close cross and a close event, reach endProgram.
 */
#include "shell/Frm_NewMain.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MenuLabel.h"
#include "shell/BuiltInPictures.h"
#include "shell/Calculator.h"
#include "shell/MenuEntries.h"
#include "shell/ProgramExit.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>

namespace shell {

namespace {

    using platform::twipsToPx;

    const QColor MarkColour(255, 128, 128);
    // In twips, like the tables: the side entries share left edge, width and height and differ in
    // their top.
    constexpr int SideMenuLeft = 13200;
    constexpr int SideMenuWidth = 1695;
    constexpr int SideMenuHeight = 195;

    QPoint twipsPoint(int x, int y) { return { twipsToPx(x), twipsToPx(y) }; }

    QFont menuFont()
    {
        QFont font;
        font.setPixelSize(12);
        return font;
    }

    void setTextColour(QLabel* label, const QColor& colour) { platform::setForeColor(label, colour); }

    // The picture is stretched to the label, so one that replaces it later fills the same place
    // whatever its own size.
    QLabel* makePicture(QWidget* parent, const QPixmap& picture, int left, int top, int width, int height)
    {
        auto* label = new QLabel(parent);
        label->setPixmap(picture);
        label->setScaledContents(true);
        platform::setGeometryTwips(label, left, top, width, height);
        return label;
    }

} // namespace

Frm_NewMain::Frm_NewMain(RunningProgram& program, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_program(program)
{
    setObjectName(QStringLiteral("Frm_NewMain"));
    setWindowTitle(QStringLiteral("Quorvella"));
    platform::setGeometryTwips(this, 0, 0, 15360, 11145);
    // The order matters: the settings panel is a child of PicMenuBg, which buildMenu creates, and
    // the stored pictures are put on labels made by both builders.
    buildMenu();
    buildPictureSettings();
    applyStoredPictures();
}

void Frm_NewMain::buildMenu()
{
    PicMenuBg = new QWidget(this);
    PicMenuBg->setAutoFillBackground(true);
    QPalette palette = PicMenuBg->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    PicMenuBg->setPalette(palette);
    platform::setGeometryTwips(PicMenuBg, 0, 0, 15420, 11085);

    // Built back to front: a later element lies in front of an earlier one and takes the mouse.
    Image_bj = new MenuLabel(PicMenuBg);
    Image_bj->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::setGeometryTwips(Image_bj, 0, 480, 15300, 10515);
    connect(Image_bj, &MenuLabel::hovered, this, &Frm_NewMain::Image_bj_MouseMove);

    Image2 = makePicture(PicMenuBg, builtInPicture(BuiltInPicture::TitleStripEnd), 0, 60, 210, 435);
    IMG_WORKHEAD_FILE = makePicture(PicMenuBg, builtInPicture(BuiltInPicture::TitleStrip), 180, 60, 15180, 435);

    // Indexed by iconIndex - 1, so iconIndex has to be 1 to 4: 1 takes OrdersIcon and is kept in
    // ImgMenu[1]. ImgMenu[0] stays null because picture slot 0 is the background, held by
    // Image_bj.
    const BuiltInPicture tileIcons[] = { BuiltInPicture::OrdersIcon, BuiltInPicture::ExpressIcon,
        BuiltInPicture::WarehouseIcon, BuiltInPicture::QueryIcon };
    for (const MenuTile& tile : menuTiles()) {
        QLabel* icon = makePicture(
            PicMenuBg, builtInPicture(tileIcons[tile.iconIndex - 1]), tile.iconLeft, tile.iconTop, 720, 720);
        icon->setCursor(Qt::PointingHandCursor);
        ImgMenu[tile.iconIndex] = icon;
    }
    for (const MenuTile& tile : menuTiles()) {
        auto* caption = new QLabel(tile.caption, PicMenuBg);
        caption->setFont(menuFont());
        caption->setCursor(Qt::PointingHandCursor);
        setTextColour(caption, Qt::black);
        caption->adjustSize();
        caption->move(twipsPoint(tile.captionLeft, tile.captionTop));
        Lbl_ImgMenu[tile.index] = caption;
    }
    // A loop of its own, after all icons and captions, puts every hit area in front of them. Made
    // in the same loop as the icons, an early hit area could end up behind the icon of a later
    // tile.
    for (const MenuTile& tile : menuTiles()) {
        auto* hitArea = new MenuLabel(PicMenuBg);
        hitArea->setCursor(Qt::PointingHandCursor);
        platform::setGeometryTwips(hitArea, tile.hitLeft, tile.hitTop, tile.hitWidth, tile.hitHeight);
        const int index = tile.index;
        connect(hitArea, &MenuLabel::pressed, this, [this, index] { OpenTileMenu(index); });
        connect(hitArea, &MenuLabel::hovered, this, [this, index] { LblMenuFrame_MouseMove(index); });
        LblMenuFrame[index] = hitArea;
    }

    Label1 = new QLabel(QStringLiteral("Quorvella"), PicMenuBg);
    Label1->setFont(platform::mappedFont(QStringLiteral("楷体_GB2312"), 15.75, true));
    setTextColour(Label1, QColor(192, 0, 0));
    platform::setGeometryTwips(Label1, 240, 120, 4755, 435);

    Line4 = new LineMark(
        PicMenuBg, twipsPoint(11820, 480), twipsPoint(11820, 11100), QColor(128, 128, 128), 1, Qt::DotLine);

    // The three icons go to ImgMenu[5], [6] and [7], the same numbers as their picture slots,
    // which setMenuPicture relies on.
    const int sideIconTops[] = { 2100, 3540, 5100 };
    const BuiltInPicture sideIcons[]
        = { BuiltInPicture::SideUpperIcon, BuiltInPicture::SideMiddleIcon, BuiltInPicture::SideLowerIcon };
    for (int i = 0; i < 3; ++i)
        ImgMenu[5 + i] = makePicture(PicMenuBg, builtInPicture(sideIcons[i]), 12300, sideIconTops[i], 720, 720);

    for (const MenuSideEntry& entry : menuSideEntries()) {
        auto* label = new MenuLabel(PicMenuBg);
        label->setText(entry.text);
        label->setFont(menuFont());
        label->setCursor(Qt::PointingHandCursor);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextColour(label, Qt::black);
        platform::setGeometryTwips(label, SideMenuLeft, entry.top, SideMenuWidth, SideMenuHeight);
        // Copied so that the handlers hold the number itself and not a reference to the loop's
        // entry. Array places without an entry stay null.
        const int index = entry.index;
        connect(label, &MenuLabel::pressed, this, [this, index] { OpenSideMenu(index); });
        connect(label, &MenuLabel::hovered, this, [this, index] { LabMenu_MouseMove(index); });
        LabMenu[index] = label;
    }

    // Label9 and Label6 get no text or picture; the marks seen there are the lines made below.
    // Line2 and Line3 cross in a square of 240 twips inside Label6, and Line1 is a flat stroke
    // inside Label9.
    Label9 = new MenuLabel(PicMenuBg);
    Label9->setCursor(Qt::PointingHandCursor);
    platform::setGeometryTwips(Label9, 14160, 120, 375, 255);
    connect(Label9, &MenuLabel::clicked, this, &Frm_NewMain::Label9_Click);
    Label6 = new MenuLabel(PicMenuBg);
    Label6->setCursor(Qt::PointingHandCursor);
    platform::setGeometryTwips(Label6, 14820, 60, 495, 375);
    connect(Label6, &MenuLabel::clicked, this, &Frm_NewMain::Label6_Click);

    Line2 = new LineMark(PicMenuBg, twipsPoint(14940, 120), twipsPoint(15180, 360), MarkColour, 3, Qt::SolidLine);
    Line3 = new LineMark(PicMenuBg, twipsPoint(15180, 120), twipsPoint(14940, 360), MarkColour, 3, Qt::SolidLine);
    Line1 = new LineMark(PicMenuBg, twipsPoint(14160, 240), twipsPoint(14520, 240), MarkColour, 3, Qt::SolidLine);
}

void Frm_NewMain::OpenTileMenu(int index)
{
    const MenuTile* tile = findMenuTile(index);
    if (tile && tile->open)
        tile->open(this, m_program);
}

void Frm_NewMain::OpenSideMenu(int index)
{
    const MenuSideEntry* entry = findMenuSideEntry(index);
    if (!entry)
        return;
    switch (entry->action) {
    case SideAction::OpenWindow:
        if (entry->open)
            entry->open(this, m_program);
        break;
    case SideAction::ShowPictureSettings:
        Frame1->show();
        Frame1->raise();
        break;
    case SideAction::StartCalculator:
        if (!startCalculator()) {
            ui::message(QStringLiteral("调用路径错误或不存在"), QStringLiteral("错误！"), ui::Icon::Critical,
                ui::Buttons::Ok, this);
        }
        break;
    case SideAction::ExitProgram:
        // Goes through closeEvent, which ends the program, whereas Label6_Click calls endProgram
        // directly.
        close();
        break;
    }
}

void Frm_NewMain::Label6_Click() { endProgram(); }

void Frm_NewMain::Label9_Click() { showMinimized(); }

void Frm_NewMain::LabMenu_MouseMove(int index) { applyHover(m_hover.overSideEntry(index)); }

void Frm_NewMain::LblMenuFrame_MouseMove(int index) { applyHover(m_hover.overTile(index)); }

void Frm_NewMain::Image_bj_MouseMove() { applyHover(m_hover.overBackground()); }

// Touches just the labels named in the changes; the others keep their look.
void Frm_NewMain::applyHover(const std::vector<MenuHoverState::Change>& changes)
{
    for (const MenuHoverState::Change& change : changes) {
        const bool tile = change.target == MenuHoverState::Target::TileCaption;
        // The limit is 4 although Lbl_ImgMenu has 12 places, because 4 to 11 are captions of the
        // settings panel: a tile change with index 5 is dropped instead of marking one of those.
        // Side entries are checked against the full array, so 11 passes and 12 does not.
        if (tile && change.index >= 0 && change.index < 4)
            ui::showMenuHighlight(Lbl_ImgMenu[change.index], change.highlight);
        else if (!tile && change.index >= 0 && change.index < static_cast<int>(LabMenu.size()))
            ui::showMenuHighlight(LabMenu[change.index], change.highlight);
    }
}

void Frm_NewMain::closeEvent(QCloseEvent* event)
{
    // The main menu has no closing step of its own: leaving it ends the program.
    event->accept();
    endProgram();
}

} // namespace shell
