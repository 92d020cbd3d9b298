#include "platform/Geometry.h"

#include <QWidget>

namespace platform {

QRect twipsRect(int leftTwips, int topTwips, int widthTwips, int heightTwips)
{
    return QRect(twipsToPx(leftTwips), twipsToPx(topTwips), twipsToPx(widthTwips), twipsToPx(heightTwips));
}

void setGeometryTwips(QWidget* widget, int leftTwips, int topTwips, int widthTwips, int heightTwips)
{
    widget->setGeometry(twipsRect(leftTwips, topTwips, widthTwips, heightTwips));
}

void setForeColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

void setBackColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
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

QColor fromWinColor(qint64 value)
{
    const auto v = static_cast<quint32>(value);
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

qint64 toWinColor(const QColor& color)
{
    return static_cast<qint64>(color.red()) | (static_cast<qint64>(color.green()) << 8)
        | (static_cast<qint64>(color.blue()) << 16);
}

} // namespace platform
