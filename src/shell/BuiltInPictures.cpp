#include "shell/BuiltInPictures.h"

#include "platform/FolderFiles.h"
#include "platform/ui/MenuIcon.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstring>
#include <fontconfig/fontconfig.h>
#include <optional>
#include <sys/stat.h>

namespace shell {

namespace {

    QPixmap gradientStrip(int width, int height, const QColor& top, const QColor& bottom)
    {
        QPixmap pixmap(width, height);
        QPainter painter(&pixmap);
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter.fillRect(pixmap.rect(), gradient);
        return pixmap;
    }

    // How far the banner's name leans (as a synthesised italic does) and the width of the stroke
    // that makes it bold, in pixels.
    constexpr qreal NameSlant = 0.21;
    constexpr qreal NameStroke = 1.4;

    QPixmap loginBanner()
    {
        QPixmap pixmap = gradientStrip(454, 89, QColor(120, 140, 230), QColor(192, 192, 255));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 60));
        painter.drawEllipse(QPointF(400, 10), 70, 70);
        painter.drawEllipse(QPointF(330, 80), 40, 40);
        // The name in white, bold and slanted, in the desktop's regular face: the window's own
        // labels open that face anyway, so the banner opens none of its own before the window is
        // first painted. A stroke round each letter makes it bold; a shear slants it.
        QFont font;
        font.setPixelSize(30);
        const QFontMetricsF metrics(font);
        QPainterPath name;
        name.addText(0, 0, font, QStringLiteral("Quorvella"));
        // Left in, and centred on the line from 10 to 54 as the name always was.
        painter.translate(20, 10 + (44 - metrics.height()) / 2 + metrics.ascent());
        painter.shear(-NameSlant, 0);
        painter.setPen(QPen(Qt::white, NameStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::white);
        painter.drawPath(name);
        return pixmap;
    }

    QPixmap titleStrip(int width)
    {
        QPixmap pixmap = gradientStrip(width, 29, QColor(250, 250, 255), QColor(200, 210, 240));
        QPainter painter(&pixmap);
        painter.setPen(QColor(150, 160, 200));
        painter.drawLine(0, 28, width, 28);
        return pixmap;
    }

    QPixmap ordersIcon()
    {
        return ui::menuIcon(QColor(40, 120, 200), [](QPainter& p) {
            p.drawRect(QRectF(14, 9, 20, 30));
            for (int y : { 17, 24, 31 })
                p.drawLine(QPointF(19, y), QPointF(29, y));
        });
    }

    QPixmap expressIcon()
    {
        return ui::menuIcon(QColor(220, 110, 30), [](QPainter& p) {
            p.drawRect(QRectF(8, 15, 20, 15));
            p.drawPolyline(
                QPolygonF({ QPointF(28, 19), QPointF(35, 19), QPointF(40, 25), QPointF(40, 30), QPointF(28, 30) }));
            p.drawEllipse(QPointF(15, 34), 3.5, 3.5);
            p.drawEllipse(QPointF(34, 34), 3.5, 3.5);
        });
    }

    QPixmap warehouseIcon()
    {
        return ui::menuIcon(QColor(60, 150, 70), [](QPainter& p) {
            p.drawPolyline(QPolygonF({ QPointF(8, 21), QPointF(24, 10), QPointF(40, 21) }));
            p.drawRect(QRectF(12, 21, 24, 17));
            p.drawRect(QRectF(19, 28, 10, 10));
        });
    }

    QPixmap queryIcon()
    {
        return ui::menuIcon(QColor(150, 60, 170), [](QPainter& p) {
            p.drawEllipse(QPointF(21, 21), 9, 9);
            p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(28, 28), QPointF(38, 38));
        });
    }

    QPixmap sideUpperIcon()
    {
        return ui::menuIcon(QColor(50, 140, 160), [](QPainter& p) {
            p.drawEllipse(QPointF(24, 17), 6, 6);
            p.drawArc(QRectF(12, 27, 24, 20), 0, 180 * 16);
        });
    }

    QPixmap sideMiddleIcon()
    {
        return ui::menuIcon(QColor(200, 150, 30), [](QPainter& p) {
            p.drawRoundedRect(QRectF(11, 11, 26, 26), 3, 3);
            p.drawRect(QRectF(17, 11, 14, 9));
            p.drawRect(QRectF(16, 26, 16, 11));
        });
    }

    QPixmap sideLowerIcon()
    {
        return ui::menuIcon(QColor(190, 60, 60), [](QPainter& p) {
            p.drawRect(QRectF(10, 13, 28, 25));
            p.drawLine(QPointF(10, 20), QPointF(38, 20));
            p.drawLine(QPointF(17, 9), QPointF(17, 15));
            p.drawLine(QPointF(31, 9), QPointF(31, 15));
        });
    }

    // The kept banner: a line naming how it was drawn, the SHA-256 digest of its pixels, then the
    // pixels as 32-bit RGB, row by row. Raise the drawing's number whenever loginBanner() draws
    // anything else.
    constexpr int BannerDrawing = 2;
    constexpr QSize BannerSize(454, 89);
    constexpr qsizetype BannerPixelBytes = qsizetype(BannerSize.width()) * BannerSize.height() * 4;
    constexpr qsizetype BannerDigestBytes = 32;

    QByteArray pixelDigest(QByteArrayView pixels)
    {
        return QCryptographicHash::hash(pixels, QCryptographicHash::Sha256);
    }

    // The font file fontconfig gives for the desktop's font, with its size and time: Qt's
    // description of the font stays the same when the desktop's configuration makes the family
    // another file, or the file is replaced by a newer version of the font.
    QByteArray desktopFontFile(const QFont& font)
    {
        FcPattern* pattern = FcPatternCreate();
        for (const QString& family : font.families())
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
        FcPatternAddDouble(pattern, FC_SIZE, font.pointSizeF());
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            return QByteArrayLiteral("no font file");
        FcChar8* file = nullptr;
        int index = 0;
        QByteArray key = QByteArrayLiteral("no font file");
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            struct stat status { };
            const auto path = reinterpret_cast<const char*>(file);
            key = QByteArray(path) + '#' + QByteArray::number(index);
            if (::stat(path, &status) == 0)
                key += ' ' + QByteArray::number(qint64(status.st_size)) + ' '
                    + QByteArray::number(qint64(status.st_mtim.tv_sec)) + '.'
                    + QByteArray::number(qint64(status.st_mtim.tv_nsec));
        }
        FcPatternDestroy(match);
        return key;
    }

    QByteArray keptBannerHeader()
    {
        const QFont font = QGuiApplication::font();
        QByteArray line = QByteArrayLiteral("Quorvella login banner ") + QByteArray::number(BannerDrawing) + ' '
            + font.toString().toUtf8() + ' ' + desktopFontFile(font);
        // One line, whatever a file's name holds.
        line.replace('\n', ' ');
        return line + '\n';
    }

    // The kept pixels when the file holds a banner drawn as this run would draw it; any bytes of
    // the right length are a picture, so a damaged file shows at worst a wrong banner. Read as any
    // file of the data folder is: never through a link, never waiting on a pipe, and only when what
    // was opened is a plain file.
    std::optional<QImage> readKeptBanner(const QByteArray& header)
    {
        const qsizetype length = header.size() + BannerDigestBytes + BannerPixelBytes;
        std::optional<QByteArray> bytes;
        try {
            bytes = platform::FolderFiles::dataFolder().read(KeptLoginBannerFile, length + 1);
        } catch (const platform::PlantedAtName&) {
            return std::nullopt;
        } catch (const platform::FolderFileFailure&) {
            return std::nullopt;
        }
        if (!bytes || bytes->size() != length || !bytes->startsWith(header))
            return std::nullopt;
        // A file damaged in its pixels (a disk's bad sector, a copy cut and filled) is of the right
        // length and is no banner.
        const QByteArrayView pixels = QByteArrayView(*bytes).sliced(header.size() + BannerDigestBytes);
        if (bytes->mid(header.size(), BannerDigestBytes) != pixelDigest(pixels))
            return std::nullopt;
        QImage image(BannerSize, QImage::Format_RGB32);
        for (int y = 0; y < BannerSize.height(); ++y)
            std::memcpy(image.scanLine(y), pixels.constData() + qsizetype(y) * BannerSize.width() * 4,
                size_t(BannerSize.width()) * 4);
        return image;
    }

    // Written whole or not at all, as a new file renamed over the name: whatever stands there
    // (a link put in its place by someone sharing the folder, even one put there while the banner
    // is written) is replaced or refused, never written through. A folder that takes no file, or
    // something planted at the name, leaves the banner drawn each time.
    void keepBanner(const QByteArray& header, const QPixmap& banner)
    {
        const QImage image = banner.toImage().convertToFormat(QImage::Format_RGB32);
        if (image.size() != BannerSize)
            return;
        QByteArray pixels;
        pixels.reserve(BannerPixelBytes);
        for (int y = 0; y < image.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
        try {
            platform::FolderFiles::dataFolder().write(KeptLoginBannerFile, header + pixelDigest(pixels) + pixels);
        } catch (const platform::Refusal&) {
        } catch (const platform::FolderFileFailure&) {
        }
    }

} // namespace

QPixmap keptLoginBanner()
{
    const QByteArray header = keptBannerHeader();
    if (const std::optional<QImage> kept = readKeptBanner(header))
        return QPixmap::fromImage(*kept);
    QPixmap banner = loginBanner();
    keepBanner(header, banner);
    return banner;
}

QPixmap builtInPicture(BuiltInPicture which)
{
    switch (which) {
    case BuiltInPicture::LoginBanner:
        return loginBanner();
    case BuiltInPicture::TitleStrip:
        return titleStrip(1012);
    case BuiltInPicture::TitleStripEnd:
        return titleStrip(14);
    case BuiltInPicture::OrdersIcon:
        return ordersIcon();
    case BuiltInPicture::ExpressIcon:
        return expressIcon();
    case BuiltInPicture::WarehouseIcon:
        return warehouseIcon();
    case BuiltInPicture::QueryIcon:
        return queryIcon();
    case BuiltInPicture::SideUpperIcon:
        return sideUpperIcon();
    case BuiltInPicture::SideMiddleIcon:
        return sideMiddleIcon();
    case BuiltInPicture::SideLowerIcon:
        return sideLowerIcon();
    }
    return {};
}

} // namespace shell
