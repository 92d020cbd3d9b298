// The main menu's pictures: stored byte for byte, nothing lost on failures, shown when the menu loads.
#include "ShellWindowFixture.h"

#include "platform/db/AppDatabase.h"
#include "platform/ui/MenuLabel.h"
#include "shell/Frm_NewMain.h"
#include "shell/MenuPictureStore.h"
#include "support/AppFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

class MenuPicturesTest : public shelltest::ShellWindowFixture {
protected:
    // Returns the full path. The file is closed when the QFile goes out of scope, so the bytes can
    // be read as soon as the caller has the path. An existing file of that name is overwritten.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = home() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The bytes may include zeros and line ends, so storage that treated a picture as text would
    // fail the round trip. They differ from run to run.
    static QByteArray randomBytes(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

    // Returns an encoded PNG and not raw pixels, so the result can serve both as a stored picture
    // and as the content of a file to choose.
    static QByteArray png(int width, int height, const QColor& colour = Qt::blue)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // A file that cannot be opened gives an empty array, the same as an empty file, so a
    // comparison only proves the file exists when the expected bytes are not empty.
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A missing row counts as a failure, but the test goes on with eight empty slots instead of
    // using an empty optional.
    shell::MenuPictureBytes stored()
    {
        const std::optional<shell::MenuPictureBytes> pictures = shell::readStoredMenuPictures(db());
        EXPECT_TRUE(pictures.has_value());
        return pictures.value_or(shell::MenuPictureBytes {});
    }

    // count(*) gives a row even for an empty table, so there is a value to read.
    int rowCount() { return db::scalar(db(), QStringLiteral("SELECT count(*) FROM Basic_backimage"))->toInt(); }

    // Does not wait after show(). The tests read pictureFiles() and the pixmaps straight away, so
    // loading has to be finished by the time show() returns.
    shell::Frm_NewMain* openMenu()
    {
        auto* menu = new shell::Frm_NewMain(testsupport::program());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->show();
        return menu;
    }

    // Writes a row with this one slot filled and the others empty. Tests use it to put an old row
    // in place that a later failure must leave alone.
    void storeBytes(int slot, const QByteArray& bytes)
    {
        shell::MenuPictureBytes pictures;
        pictures[slot] = bytes;
        shell::storeMenuPictures(db(), pictures);
    }
};

TEST_F(MenuPicturesTest, PictureRoundTripKeepsEveryByte)
{
    // Lengths around the old 1000-byte pieces: none whole, exactly whole, several with a rest.
    const qsizetype sizes[] = { 999, 1000, 3000, 4321, 1, 70000, 12, 2001 };
    shell::MenuPictureFiles files;
    shell::MenuPictureBytes originals;
    // sizes is indexed by slot, so it needs an entry for each one; a ninth slot would read past
    // its end.
    for (int slot = 0; slot < shell::MenuPictureSlots; ++slot) {
        originals[slot] = randomBytes(sizes[slot]);
        files[slot] = writeFile(QStringLiteral("chosen%1.bin").arg(slot), originals[slot]);
    }
    shell::storeMenuPictures(db(), shell::readMenuPictureFiles(files));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(stored(), originals);

    const shell::MenuPictureFiles temp = shell::writeMenuPictureTempFiles(stored());
    for (int slot = 0; slot < shell::MenuPictureSlots; ++slot) {
        // Slots count from 0 and the scratch files from 1: slot 0 goes to pictemp1 and slot 7 to
        // pictemp8.
        EXPECT_EQ(temp[slot], home() + QStringLiteral("/pictemp%1").arg(slot + 1));
        EXPECT_EQ(fileBytes(temp[slot]), originals[slot]) << slot;
    }
    // Storing again from the scratch files gives the same bytes.
    shell::storeMenuPictures(db(), shell::readMenuPictureFiles(temp));
    // Still one row after the second store: storing replaces the row and does not add another.
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(stored(), originals);
}

TEST_F(MenuPicturesTest, AScratchFileThatCannotBeWrittenFallsBackSoNothingStoredIsLost)
{
    // A folder in the place of pictemp3 cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/pictemp3/inside")));
    shell::MenuPictureBytes pictures;
    pictures[2] = randomBytes(2500);
    pictures[3] = randomBytes(10);

    // Only slot 2 is blocked, so only that one moves to the fallback path; slot 3 still gets its
    // usual scratch file.
    const shell::MenuPictureFiles files = shell::writeMenuPictureTempFiles(pictures);

    EXPECT_EQ(files[2], shell::menuPictureFallbackPath(2));
    EXPECT_EQ(fileBytes(files[2]), pictures[2]);
    EXPECT_EQ(files[3], home() + QStringLiteral("/pictemp4"));
    // Reading through the returned paths gives back all slots, including the empty ones. Callers
    // must therefore use these paths and not build the pictemp names themselves.
    EXPECT_EQ(shell::readMenuPictureFiles(files), pictures);
    QFile::remove(files[2]);
}

TEST_F(MenuPicturesTest, EmptyFileAndUnnamedSlotsStoreNothing)
{
    shell::MenuPictureFiles files;
    files[1] = writeFile(QStringLiteral("icon.bin"), QByteArrayLiteral("abc"));
    files[2] = writeFile(QStringLiteral("empty.bin"), QByteArray());
    shell::storeMenuPictures(db(), shell::readMenuPictureFiles(files));
    // Asks the table directly, because stored() shows only the bytes. A zero-length blob would not
    // match IS NULL, so this proves that an empty file and an unnamed slot are both stored as
    // NULL.
    EXPECT_EQ(db::scalar(db(),
                  QStringLiteral("SELECT count(*) FROM Basic_backimage WHERE backimage IS NULL"
                                 " AND icon2 IS NULL AND icon3 IS NULL AND icon7 IS NULL"))
                  ->toInt(),
        1);
    EXPECT_EQ(stored()[1], QByteArrayLiteral("abc"));
}

TEST_F(MenuPicturesTest, AVanishedFileLosesNothingStored)
{
    storeBytes(3, QByteArrayLiteral("kept"));
    shell::MenuPictureFiles files;
    files[0] = writeFile(QStringLiteral("new.bin"), QByteArrayLiteral("new"));
    files[4] = home() + QStringLiteral("/gone.png");
    // Slot 0 can be read, yet the missing file in slot 4 fails the whole set. Reading comes before
    // storing, so the exception leaves the table untouched.
    EXPECT_THROW(shell::readMenuPictureFiles(files), shell::MenuPictureFileError);
    EXPECT_EQ(stored()[3], QByteArrayLiteral("kept"));
}

TEST_F(MenuPicturesTest, AFailingStoreKeepsTheOldRow)
{
    storeBytes(3, QByteArrayLiteral("kept"));
    // Created only after the old row is in, since the trigger would refuse that insert too. From
    // here on each insert is aborted.
    db().execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Basic_backimage BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    shell::MenuPictureBytes pictures;
    pictures[0] = QByteArrayLiteral("new");
    EXPECT_THROW(shell::storeMenuPictures(db(), pictures), db::DbError);
    // Replacing the row must be all or nothing: if the store takes the old row away before
    // inserting, the failed insert has to bring it back.
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(stored()[3], QByteArrayLiteral("kept"));
}

// No row at all gives no value, which differs from a row with empty slots. The menu then shows its
// built-in 48 by 48 icons, has no background picture and writes no scratch file.
TEST_F(MenuPicturesTest, EmptyTableKeepsTheBuiltInPictures)
{
    EXPECT_FALSE(shell::readStoredMenuPictures(db()).has_value());
    shell::Frm_NewMain* menu = openMenu();
    for (int slot = 0; slot < shell::MenuPictureSlots; ++slot) {
        EXPECT_TRUE(menu->pictureFiles()[slot].isEmpty());
        EXPECT_TRUE(menu->Image3[slot]->pixmap().isNull());
    }
    for (int icon = 1; icon <= 7; ++icon)
        EXPECT_EQ(menu->ImgMenu[icon]->pixmap().size(), QSize(48, 48));
    EXPECT_TRUE(menu->Image_bj->pixmap().isNull());
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/pictemp1")));
}

TEST_F(MenuPicturesTest, StoredPicturesShowWhenTheMenuLoads)
{
    shell::MenuPictureBytes pictures;
    pictures[0] = png(200, 100);
    pictures[1] = png(30, 30, Qt::red);
    shell::storeMenuPictures(db(), pictures);

    shell::Frm_NewMain* menu = openMenu();
    EXPECT_EQ(menu->pictureFiles()[0], home() + QStringLiteral("/pictemp1"));
    EXPECT_EQ(menu->pictureFiles()[1], home() + QStringLiteral("/pictemp2"));
    EXPECT_TRUE(menu->pictureFiles()[2].isEmpty());
    // The scratch file holds the stored bytes themselves and not a newly encoded picture, so a
    // later confirm can store it again without a change.
    EXPECT_EQ(fileBytes(menu->pictureFiles()[1]), pictures[1]);
    // The background takes its own size at its place; icons are stretched to their boxes.
    EXPECT_EQ(menu->Image_bj->geometry(), QRect(0, 32, 200, 100));
    // The pixmap keeps its own 30 by 30 while the label stays 48 by 48, so the stretching happens
    // when it is drawn. This size also tells the stored icon from a built-in one.
    EXPECT_EQ(menu->ImgMenu[1]->pixmap().size(), QSize(30, 30));
    EXPECT_EQ(menu->ImgMenu[1]->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(menu->ImgMenu[1]->size(), QSize(48, 48));
    EXPECT_EQ(menu->Image3[1]->pixmap().size(), QSize(30, 30));
    // Slot 2 was stored empty, so its icon is still the built-in one.
    EXPECT_EQ(menu->ImgMenu[2]->pixmap().size(), QSize(48, 48));

    // Storing again without a choice keeps the same bytes.
    menu->XPBut更新->click();
    EXPECT_TRUE(dialogs.messages.empty());
    // Exact equality rules out decoding and saving again on the way, which could change the bytes
    // without changing the image.
    EXPECT_EQ(stored()[0], pictures[0]);
    EXPECT_EQ(stored()[1], pictures[1]);
    EXPECT_TRUE(stored()[2].isEmpty());
}

// warning says whether the size message must appear; the picture is taken into the preview in
// either case.
struct ChoiceCase {
    const char* name;
    int slot;
    int width;
    int height;
    bool warning;
};

// One side above 50 is not enough for the warning: 60 by 60 warns, 60 by 40 does not, and neither
// does exactly 50 by 50. Slot 0 is the background and has no limit, so 600 by 400 passes quietly.
TEST_F(MenuPicturesTest, ChoosingAPictureWarnsOnlyAboutLargeIcons)
{
    const ChoiceCase cases[] = {
        { "icon 60 by 60", 1, 60, 60, true },
        { "icon 60 by 40", 5, 60, 40, false },
        { "icon 50 by 50", 7, 50, 50, false },
        { "background of any size", 0, 600, 400, false },
    };
    shell::Frm_NewMain* menu = openMenu();
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One menu and one set of recorded dialogs serve all the cases, so what the previous case
        // recorded has to go before the counts below mean anything.
        dialogs.messages.clear();
        dialogs.dialogCaptions.clear();
        const QString path = writeFile(QStringLiteral("pic%1").arg(c.slot), png(c.width, c.height));
        // The file name is queued before the click because the chooser asks for it during the
        // click; with nothing queued it counts as cancelled.
        dialogs.fileName(path);
        shelltest::mouseClick(menu->Image3[c.slot], Qt::LeftButton);
        ASSERT_EQ(dialogs.dialogCaptions.size(), 1u);
        EXPECT_EQ(dialogs.dialogCaptions[0], QStringLiteral("系统背景图片设置"));
        if (c.warning) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text,
                QStringLiteral("上传的图片格式太大，请重新选择，格式为等于或小于（50 * 50）规格的图片！ "));
            EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作结果报告"));
            EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
        }
        // Taken either way, into the preview only.
        EXPECT_EQ(menu->pictureFiles()[c.slot], path);
        EXPECT_EQ(menu->Image3[c.slot]->pixmap().size(), QSize(c.width, c.height));
    }
    // The last case chose a background, yet the menu still shows none: a choice reaches the menu
    // itself only on confirm.
    EXPECT_TRUE(menu->Image_bj->pixmap().isNull());
}

TEST_F(MenuPicturesTest, AFileThatIsNoPictureIsRefusedAndCancelChangesNothing)
{
    shell::Frm_NewMain* menu = openMenu();
    dialogs.fileName(writeFile(QStringLiteral("notes.txt"), QByteArrayLiteral("no picture here")));
    menu->Image3_Click(2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("上传的图片格式有误，请重新选择！ "));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作结果报告"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    // The refused file leaves no trace, neither a path that a later confirm would try to store nor
    // a preview.
    EXPECT_TRUE(menu->pictureFiles()[2].isEmpty());
    EXPECT_TRUE(menu->Image3[2]->pixmap().isNull());

    // Cleared so that the empty list below speaks only for the cancelled choice.
    dialogs.messages.clear();
    menu->Image3_Click(2); // cancelled: no file name queued
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(menu->pictureFiles()[2].isEmpty());
}

// The database itself chosen as a picture: refused before anything opens it, which would drop the
// engine's locks on it.
TEST_F(MenuPicturesTest, TheDatabaseFileChosenAsAPictureIsRefusedUnread)
{
    shell::Frm_NewMain* menu = openMenu();
    // SQLite keeps its write-ahead log and shared memory in files with these suffixes beside the
    // database, so they need the same refusal as the database file itself.
    for (const char* suffix : { "", "-wal", "-shm" }) {
        dialogs.messages.clear();
        const QString path = db::databasePath() + QLatin1String(suffix);
        dialogs.fileName(path);
        menu->Image3_Click(1);
        ASSERT_EQ(dialogs.messages.size(), 1u) << suffix;
        EXPECT_EQ(dialogs.messages[0].text,
            QStringLiteral("%1 是本软件的数据库文件，不能作为要读取的文件打开。请选择其他文件。").arg(path));
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作结果报告"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
        EXPECT_TRUE(menu->pictureFiles()[1].isEmpty());
        EXPECT_EQ(shell::checkChosenPicture(1, path), shell::ChosenPictureCheck::DatabaseFile);
    }
    shell::MenuPictureFiles files;
    files[3] = db::databasePath();
    // The reader refuses the database on its own as well, so a path that reached the set without
    // passing the chooser's check is still not read.
    EXPECT_THROW(shell::readMenuPictureFiles(files), shell::MenuPictureFileError);
}

TEST_F(MenuPicturesTest, ConfirmAppliesAndStoresOnlyTheChosenIcon)
{
    shell::Frm_NewMain* menu = openMenu();
    shelltest::mousePress(menu->LabMenu[1], Qt::LeftButton);
    ASSERT_TRUE(menu->Frame1->isVisible());
    const QByteArray icon = png(40, 40, Qt::green);
    dialogs.fileName(writeFile(QStringLiteral("orders.png"), icon));
    menu->Image3_Click(1);
    EXPECT_EQ(menu->ImgMenu[1]->pixmap().size(), QSize(48, 48)) << "the menu changes only on confirm";

    menu->XPBut更新->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(menu->Frame1->isVisible());
    // 40 by 40 instead of the built-in 48 by 48 shows that confirm put the chosen icon into the
    // menu.
    EXPECT_EQ(menu->ImgMenu[1]->pixmap().size(), QSize(40, 40));
    EXPECT_EQ(rowCount(), 1);
    const shell::MenuPictureBytes pictures = stored();
    EXPECT_EQ(pictures[1], icon);
    // The other slots show built-in pictures, and these must not be written to the table: an empty
    // slot is what keeps the built-in one in use.
    for (int slot : { 0, 2, 3, 4, 5, 6, 7 })
        EXPECT_TRUE(pictures[slot].isEmpty()) << slot;

    menu->XPBut返回->click();
    EXPECT_FALSE(menu->Frame1->isVisible());
    // Going back only hides the panel; the chosen path stays in the slot.
    EXPECT_FALSE(menu->pictureFiles()[1].isEmpty());
}

TEST_F(MenuPicturesTest, AFailingStoreFromThePanelIsReportedAndKeepsTheOldRow)
{
    storeBytes(3, QByteArrayLiteral("kept"));
    shell::Frm_NewMain* menu = openMenu();
    dialogs.fileName(writeFile(QStringLiteral("new.png"), png(20, 20)));
    // The choice and the loading of the old row both happen before the trigger exists, so the
    // confirm is the only step that can fail.
    menu->Image3_Click(1);
    db().execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Basic_backimage BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    menu->XPBut更新->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The message ends with the text the trigger raised, so the database's own reason reaches the
    // user.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("SQLiteSaveMenuPictures：refused"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(stored()[3], QByteArrayLiteral("kept"));
}

TEST_F(MenuPicturesTest, ConfirmWithAVanishedFileReportsItAndStoresNothing)
{
    storeBytes(4, png(20, 20));
    // Taken from the table before the menu opens, so the comparison at the end is against what was
    // really stored.
    const QByteArray before = stored()[4];
    shell::Frm_NewMain* menu = openMenu();
    const QString path = writeFile(QStringLiteral("soon-gone.png"), png(30, 30));
    dialogs.fileName(path);
    menu->Image3_Click(0);
    // The file goes between choice and confirm. Pictures are read again at confirm, so the choice
    // having worked guarantees nothing by then.
    QFile::remove(path);

    menu->SaveMenuPictures();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("图片文件无法读取，系统图片未更新：") + path);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作结果报告"));
    // The set is refused as a whole: slot 4 keeps its old bytes and slot 0 stays empty, with the
    // missing file named in the message.
    EXPECT_EQ(stored()[4], before);
    EXPECT_TRUE(stored()[0].isEmpty());
}

} // namespace
