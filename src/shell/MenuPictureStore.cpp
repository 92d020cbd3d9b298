#include "shell/MenuPictureStore.h"

#include "platform/DataFolder.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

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

    bool writeWhole(const QString& path, const QByteArray& bytes)
    {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }

} // namespace

QString menuPictureFallbackPath(int slot)
{
    return QDir::temp().filePath(
        QStringLiteral("quorvella-%1-pictemp%2").arg(QCoreApplication::applicationPid()).arg(slot + 1));
}

MenuPictureFiles writeMenuPictureTempFiles(const MenuPictureBytes& pictures)
{
    MenuPictureFiles files;
    for (int slot = 0; slot < MenuPictureSlots; ++slot) {
        if (pictures[slot].isEmpty())
            continue;
        // A slot without a file would be stored empty by the next confirmation, so a stored
        // picture whose usual scratch file cannot be written goes to the temporary folder instead.
        for (const QString& path : { menuPictureTempPath(slot), menuPictureFallbackPath(slot) }) {
            if (writeWhole(path, pictures[slot])) {
                files[slot] = path;
                break;
            }
        }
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
        QFile file(files[slot]);
        if (!file.open(QIODevice::ReadOnly))
            throw MenuPictureFileError(files[slot]);
        const qint64 size = file.size();
        pictures[slot] = file.readAll();
        if (file.error() != QFileDevice::NoError || pictures[slot].size() != size)
            throw MenuPictureFileError(files[slot]);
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
