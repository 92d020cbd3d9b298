#include "shell/MenuPictureStore.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/RunFolder.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFiles.h"

#include <QFileInfo>
#include <QImageReader>

namespace shell {

void createMenuPictureTables(db::Database& db)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS Basic_backimage (backimage BLOB, icon1 BLOB, icon2 BLOB,"
                              " icon3 BLOB, icon4 BLOB, icon5 BLOB, icon6 BLOB, icon7 BLOB)"));
}

QString menuPictureColumn(int slot)
{
    return slot == 0 ? QStringLiteral("backimage") : QStringLiteral("icon%1").arg(slot);
}

std::optional<MenuPictureBytes> readStoredMenuPictures(db::Database& db)
{
    db::Statement st = db.prepare(QStringLiteral("SELECT backimage, icon1, icon2, icon3, icon4, icon5, icon6, icon7"
                                                 " FROM Basic_backimage ORDER BY rowid LIMIT 1"));
    if (!st.step())
        return std::nullopt;
    MenuPictureBytes pictures;
    for (int slot = 0; slot < MenuPictureSlots; ++slot) {
        if (!st.isNull(slot))
            pictures[slot] = st.columnBlob(slot);
    }
    return pictures;
}

QString menuPictureTempPath(int slot) { return platform::dataPath(QStringLiteral("pictemp%1").arg(slot + 1)); }

namespace {

    QString scratchName(int slot) { return QStringLiteral("pictemp%1").arg(slot + 1); }

    // Whole or not at all, and never through what someone else put at the name: a link there (to
    // the database, say) is refused, and the picture goes to the run folder instead.
    bool writeWhole(const QString& folder, int slot, const QByteArray& bytes)
    {
        try {
            platform::FolderFiles(folder, platform::Place::ShopFolder).write(scratchName(slot), bytes);
            return true;
        } catch (const platform::Refusal&) {
            return false;
        } catch (const platform::FolderFileFailure&) {
            return false;
        }
    }

} // namespace

QString menuPictureFallbackPath(int slot) { return platform::runFolder() + QLatin1Char('/') + scratchName(slot); }

MenuPictureFiles writeMenuPictureTempFiles(const MenuPictureBytes& pictures)
{
    MenuPictureFiles files;
    for (int slot = 0; slot < MenuPictureSlots; ++slot) {
        if (pictures[slot].isEmpty())
            continue;
        // A slot without a file would be stored empty by the next confirmation, so a stored
        // picture whose usual scratch file cannot be written goes to the temporary folder instead.
        if (writeWhole(platform::dataFolder(), slot, pictures[slot]))
            files[slot] = menuPictureTempPath(slot);
        else if (writeWhole(platform::runFolder(), slot, pictures[slot]))
            files[slot] = menuPictureFallbackPath(slot);
    }
    return files;
}

MenuPictureFileError::MenuPictureFileError(const QString& path)
    : std::runtime_error(path.toStdString())
    , m_path(path)
{
}

MenuPictureBytes readMenuPictureFiles(const MenuPictureFiles& files)
{
    MenuPictureBytes pictures;
    for (int slot = 0; slot < MenuPictureSlots; ++slot) {
        if (files[slot].isEmpty())
            continue;
        if (db::isDatabaseFile(files[slot]))
            throw MenuPictureFileError(files[slot]);
        // A scratch file of the data folder is read only as the program's own file: a link put there
        // since it was written would store another file of the account's in the database. A file the
        // operator chose is read where it leads, but never waited on or read as a folder.
        const QFileInfo chosen(files[slot]);
        const platform::Place place = chosen.absolutePath() == platform::dataFolder()
            ? platform::Place::ShopFolder
            : platform::Place::ChosenByOperator;
        std::optional<QByteArray> bytes;
        try {
            bytes = platform::readFileAt(chosen.absoluteFilePath(), place);
        } catch (const platform::FolderFileFailure&) {
            throw MenuPictureFileError(files[slot]);
        }
        if (!bytes)
            throw MenuPictureFileError(files[slot]);
        pictures[slot] = *bytes;
    }
    return pictures;
}

void storeMenuPictures(db::Database& db, const MenuPictureBytes& pictures)
{
    db::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM Basic_backimage"));
    db::Statement st = db.prepare(QStringLiteral("INSERT INTO Basic_backimage (backimage, icon1, icon2, icon3, icon4,"
                                                 " icon5, icon6, icon7) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int slot = 0; slot < MenuPictureSlots; ++slot) {
        if (pictures[slot].isEmpty())
            st.bindNull(slot + 1);
        else
            st.bindBlob(slot + 1, pictures[slot]);
    }
    st.exec();
    tx.commit();
}

ChosenPictureCheck checkChosenPicture(int slot, const QString& path)
{
    if (db::isDatabaseFile(path))
        return ChosenPictureCheck::DatabaseFile;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return ChosenPictureCheck::NotAPicture;
    if (slot != 0 && image.width() > MenuIconWarnSize && image.height() > MenuIconWarnSize)
        return ChosenPictureCheck::AcceptedTooLarge;
    return ChosenPictureCheck::Accepted;
}

} // namespace shell
