// The main menu's picture settings panel Frame1 and the stored pictures.

#include "platform/FolderFiles.h"
#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/MenuLabel.h"
#include "shell/Frm_NewMain.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace shell {

namespace {

    const QString ResultTitle = QStringLiteral("操作结果报告");

    // Positions are twips inside Frame1. The caption is a plain UTF-8 character pointer so that
    // the table can be constexpr; it becomes a QString when the label is made.
    struct PreviewPlace {
        int left, top, width, height;
        int captionIndex;
        const char* caption;
    };

    // Per slot: the preview Image3(slot) inside Frame1 and the caption Lbl_ImgMenu above it.
    constexpr PreviewPlace Previews[MenuPictureSlots] = {
        { 540, 660, 4755, 2415, 11, "主界面背景图片" },
        { 480, 3720, 1095, 855, 4, "客户订单登记" },
        { 1800, 3720, 1095, 855, 5, "快递打印" },
        { 3060, 3720, 1095, 855, 6, "仓库管理" },
        { 4380, 3720, 1095, 855, 7, "销售业绩查询" },
        { 1020, 5280, 1095, 855, 8, "右边菜单(上)" },
        { 2340, 5280, 1095, 855, 9, "右边菜单(中)" },
        { 3600, 5280, 1095, 855, 10, "右边菜单(下)" },
    };

    // A picture from its file, the format taken from the content (scratch files have no extension).
    QPixmap loadPicture(const QString& path)
    {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        return QPixmap::fromImage(reader.read());
    }

    // Bytes that cannot be decoded give a null picture, which setMenuPicture ignores.
    QPixmap pictureFromBytes(const QByteArray& bytes)
    {
        QPixmap picture;
        picture.loadFromData(bytes);
        return picture;
    }

} // namespace

void Frm_NewMain::buildPictureSettings()
{
    Frame1 = new QGroupBox(QStringLiteral("系统图片的自定义，通过点击各图片--->>弹出选择框来更新"), PicMenuBg);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(
        QStringLiteral("QGroupBox#Frame1 { background-color: rgb(255, 224, 192); border: 1px solid rgb(160, 160, 160);"
                       " margin-top: 8px; }"
                       "QGroupBox#Frame1::title { subcontrol-origin: margin; left: 8px; color: rgb(192, 0, 0); }"));
    platform::setGeometryTwips(Frame1, 4920, 960, 5955, 7095);

    for (int slot = 0; slot < MenuPictureSlots; ++slot) {
        const PreviewPlace& place = Previews[slot];
        auto* caption = new QLabel(QString::fromUtf8(place.caption), Frame1);
        caption->setAlignment(Qt::AlignCenter);
        caption->setCursor(Qt::PointingHandCursor);
        platform::setForeColor(caption, QColor(192, 0, 0));
        // A caption is at least 1335 twips wide and centred over its preview. Slot 1, at left 480
        // and 1095 wide, gets its caption at 480 + (1095 - 1335) / 2 = 360; slot 0 is wide enough,
        // so its caption keeps the preview's left edge of 540.
        const int captionWidth = std::max(place.width, 1335);
        platform::setGeometryTwips(
            caption, place.left + (place.width - captionWidth) / 2, place.top - 270, captionWidth, 255);
        // Places 0 to 3 belong to the tile captions. Slots 1 to 7 use 4 to 10, and slot 0 uses 11.
        Lbl_ImgMenu[place.captionIndex] = caption;

        auto* preview = new MenuLabel(Frame1);
        preview->setScaledContents(true);
        preview->setFrameShape(QFrame::Box);
        preview->setLineWidth(1);
        platform::setGeometryTwips(preview, place.left, place.top, place.width, place.height);
        connect(preview, &MenuLabel::clicked, this, [this, slot] { Image3_Click(slot); });
        Image3[slot] = preview;
    }

    XPBut更新 = new QPushButton(QStringLiteral("确认更新"), Frame1);
    XPBut更新->setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
    platform::setGeometryTwips(XPBut更新, 1080, 6360, 1395, 375);
    XPBut返回 = new QPushButton(QStringLiteral("返  回"), Frame1);
    XPBut返回->setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
    platform::setGeometryTwips(XPBut返回, 3060, 6360, 1395, 375);
    connect(XPBut更新, &QPushButton::clicked, this, &Frm_NewMain::SaveMenuPictures);
    connect(XPBut返回, &QPushButton::clicked, this, &Frm_NewMain::HidePictureSettings);

    Frame1->hide();
}

// A null picture changes nothing, so the slot keeps what it showed before. The slot must be 0 to
// 7, as it is used as an array index without a check.
void Frm_NewMain::setMenuPicture(int slot, const QPixmap& picture)
{
    if (picture.isNull())
        return;
    if (slot == 0) {
        // The background is shown at its own size from its fixed top left corner.
        Image_bj->setPixmap(picture);
        Image_bj->resize(picture.size());
    } else if (ImgMenu[slot]) {
        ImgMenu[slot]->setPixmap(picture);
    }
}

// Runs at the end of the constructor. With nothing stored, or when reading throws a DbError, the
// built-in pictures stay and m_pictureFiles remains empty.
void Frm_NewMain::applyStoredPictures()
{
    std::optional<MenuPictureBytes> stored;
    try {
        stored = readStoredMenuPictures(m_program.session.database());
    } catch (const db::DbError&) {
        // The menu then simply shows its built-in pictures.
        return;
    }
    if (!stored)
        return;
    const MenuPictureFiles files = writeMenuPictureTempFiles(*stored);
    for (int slot = 0; slot < MenuPictureSlots; ++slot) {
        if (files[slot].isEmpty())
            continue;
        // Remembering the scratch file matters for saving: SaveMenuPictures reads the files of all
        // slots again, so a slot the user leaves alone is stored once more from here. If just slot
        // 3 is changed, its entry names the chosen file and the others still name their scratch
        // files.
        m_pictureFiles[slot] = files[slot];
        const QPixmap picture = loadPicture(files[slot]);
        setMenuPicture(slot, picture);
        Image3[slot]->setPixmap(picture);
    }
}

// Changes the preview and the remembered file and nothing else; the menu and the database follow
// in SaveMenuPictures. A cancelled dialog or a refused file leaves the earlier choice in place.
void Frm_NewMain::Image3_Click(int slot)
{
    if (slot < 0 || slot >= MenuPictureSlots)
        return;
    const QString path = ui::openFileName(this, QStringLiteral("系统背景图片设置"));
    if (path.isEmpty())
        return;
    switch (checkChosenPicture(slot, path)) {
    case ChosenPictureCheck::DatabaseFile:
        ui::message(db::databaseFileRefusal(path), ResultTitle, ui::Icon::Exclamation, ui::Buttons::Ok, this);
        return;
    case ChosenPictureCheck::NotAPicture:
        ui::message(QStringLiteral("上传的图片格式有误，请重新选择！ "), ResultTitle, ui::Icon::Information,
            ui::Buttons::Ok, this);
        return;
    case ChosenPictureCheck::AcceptedTooLarge:
        // Only a warning: the picture is taken all the same.
        ui::message(QStringLiteral("上传的图片格式太大，请重新选择，格式为等于或小于（50 * 50）规格的图片！ "),
            ResultTitle, ui::Icon::Information, ui::Buttons::Ok, this);
        break;
    case ChosenPictureCheck::Accepted:
        break;
    }
    Image3[slot]->setPixmap(loadPicture(path));
    // Made absolute so that the file is still found at saving time if the working folder has
    // changed by then.
    m_pictureFiles[slot] = QFileInfo(path).absoluteFilePath();
}

// Works in three steps: read all files, show the pictures on the menu, store them. A failed read
// ends it before the menu or the database has changed. The panel stays open in each case, until
// HidePictureSettings.
void Frm_NewMain::SaveMenuPictures()
{
    // Every picture is read whole before the stored ones are touched, so a file that has gone
    // since it was chosen costs nothing that was stored.
    MenuPictureBytes pictures;
    try {
        pictures = readMenuPictureFiles(m_pictureFiles);
    } catch (const MenuPictureFileError& e) {
        ui::message(QStringLiteral("图片文件无法读取，系统图片未更新：") + e.path(), ResultTitle, ui::Icon::Exclamation,
            ui::Buttons::Ok, this);
        return;
    } catch (const platform::PlantedAtName& planted) {
        ui::showRefusal(planted, this);
        return;
    }
    // Uses the bytes already read, not the files, so the menu shows exactly what is handed to
    // storeMenuPictures. As this comes before storing, the new pictures are on the menu even when
    // storing fails. Slots without a file keep their built-in picture.
    for (int slot = 0; slot < MenuPictureSlots; ++slot) {
        if (!m_pictureFiles[slot].isEmpty())
            setMenuPicture(slot, pictureFromBytes(pictures[slot]));
    }
    try {
        storeMenuPictures(m_program.session.database(), pictures);
    } catch (const db::DbError& e) {
        ui::reportHandlerFailure(QStringLiteral("SaveMenuPictures："), e, this);
    }
}

// Undoes nothing: files chosen but not saved stay in m_pictureFiles and in the previews, so they
// are there when the panel is shown again, and a later save includes them.
void Frm_NewMain::HidePictureSettings() { Frame1->hide(); }

} // namespace shell
