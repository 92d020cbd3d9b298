#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <stdexcept>

namespace db {
class Database;
}

// The eight replaceable pictures of the main menu, kept as the bytes of picture files in the
// one-row table Basic_backimage. Slot 0 is the background, slots 1 to 7 the icons ImgMenu(1..7).
namespace shell {

constexpr int MenuPictureSlots = 8;
using MenuPictureBytes = std::array<QByteArray, MenuPictureSlots>;
using MenuPictureFiles = std::array<QString, MenuPictureSlots>;

// Icons larger than this in both directions earn a warning when chosen.
constexpr int MenuIconWarnSize = 50;

void createMenuPictureTables(db::Database& db);

// The column of a slot: backimage, icon1 ... icon7.
QString menuPictureColumn(int slot);

// The stored pictures of the table's first row (an empty array where a slot holds nothing), or
// nothing when the table is empty. Throws db::DbError.
std::optional<MenuPictureBytes> readStoredMenuPictures(db::Database& db);

// The scratch file a stored picture is shown from: pictemp1 ... pictemp8 in the data folder.
QString menuPictureTempPath(int slot);

// Where a stored picture goes when its scratch file in the data folder cannot be written (or
// something else stands at its name): a file in this run's private folder (platform::runFolder).
QString menuPictureFallbackPath(int slot);

// Writes each stored picture into its scratch file (or, failing that, its fallback file); the file
// name of a slot is empty where nothing is stored or neither file could be written.
MenuPictureFiles writeMenuPictureTempFiles(const MenuPictureBytes& pictures);

// A chosen picture file that can no longer be read whole.
class MenuPictureFileError : public std::runtime_error {
public:
    explicit MenuPictureFileError(const QString& path);
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Reads every named file whole (an empty name gives an empty slot). Throws MenuPictureFileError
// for the first file that cannot be read, platform::PlantedAtName for a scratch file of the data
// folder that is no longer the program's own file (a link, a pipe, a folder) or a chosen file that
// is a pipe or a folder, before anything is stored.
MenuPictureBytes readMenuPictureFiles(const MenuPictureFiles& files);

// Replaces the stored row by one holding these pictures, in one transaction: a failure leaves
// the stored pictures as they were. Empty slots are stored as Null. Throws db::DbError.
void storeMenuPictures(db::Database& db, const MenuPictureBytes& pictures);

// How a chosen file fares as a picture for a slot. One of the database's files is refused before it
// is opened (db::isDatabaseFile).
enum class ChosenPictureCheck { Accepted, AcceptedTooLarge, NotAPicture, DatabaseFile };
ChosenPictureCheck checkChosenPicture(int slot, const QString& path);

} // namespace shell
