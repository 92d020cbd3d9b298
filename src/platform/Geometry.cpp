/*
 * Turns twips into pixel rectangles for widgets, colours widgets through their palettes, and packs
 * and unpacks stored colours. Each setGeometryTwips goes through the twipsRect of its own argument
 * types, so whole twips are cut to pixels and fractional ones rounded by edge.
 */
#include "platform/Geometry.h"

#include <QWidget>

#include <cmath>

namespace platform {

QRect twipsRect(int leftTwips, int topTwips, int widthTwips, int heightTwips)
{
    return QRect(twipsToPx(leftTwips), twipsToPx(topTwips), twipsToPx(widthTwips), twipsToPx(heightTwips));
}

QRect twipsRect(double leftTwips, double topTwips, double widthTwips, double heightTwips)
{
    // Half upwards, not to the even neighbour: the even rule would send 227.5 and 228.5 pixels both
    // to 228, and a control dragged by one pixel would stay where it was.
    const auto px = [](double twips) { return int(std::floor(twips / TwipsPerPixel + 0.5)); };
    const int left = px(leftTwips);
    const int top = px(topTwips);
    // The size is the distance between two rounded edges: left 5 and width 20 twips give edges 0
    // and 2, so 2 pixels, though 20 twips alone would round to 1.
    return QRect(left, top, px(leftTwips + widthTwips) - left, px(topTwips + heightTwips) - top);
}

void setGeometryTwips(QWidget* widget, int leftTwips, int topTwips, int widthTwips, int heightTwips)
{
    widget->setGeometry(twipsRect(leftTwips, topTwips, widthTwips, heightTwips));
}

void setDialogSizeTwips(QWidget* dialog, int widthTwips, int heightTwips)
{
    dialog->resize(twipsToPx(widthTwips), twipsToPx(heightTwips));
}

void setGeometryTwips(QWidget* widget, double leftTwips, double topTwips, double widthTwips, double heightTwips)
{
    widget->setGeometry(twipsRect(leftTwips, topTwips, widthTwips, heightTwips));
}

void setForeColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // palette() gives a copy to change, so the other roles keep their colours and nothing shows
    // until setPalette.
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

void setBackColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without this a plain child widget leaves its Window colour unpainted and its parent shows
    // through.
    widget->setAutoFillBackground(true);
}

void setBoxBackColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void keepAbove(QWidget* caption, const QWidget* below)
{
    // With the control at y 40 and a caption 18 high, a caption at 25 moves to 22 and one at 20
    // stays.
    caption->move(caption->x(), std::min(caption->y(), below->y() - caption->height()));
}

QColor fromWinColor(qint64 value)
{
    // Bits above the lowest 24 are ignored: 16706535 is 0xFEEBE7, which gives red 231, green 235,
    // blue 254.
    const auto v = static_cast<quint32>(value);
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

qint64 toWinColor(const QColor& color)
{
    return static_cast<qint64>(color.red()) | (static_cast<qint64>(color.green()) << 8)
        | (static_cast<qint64>(color.blue()) << 16);
}

} // namespace platform
