#pragma once

#include <QColor>
#include <QRect>

class QWidget;

// Window and print geometry is kept in twips, 15 twips to a logical pixel.
namespace platform {

constexpr int TwipsPerPixel = 15;

constexpr int twipsToPx(int twips) { return twips / TwipsPerPixel; }
constexpr int pxToTwips(int px) { return px * TwipsPerPixel; }
QRect twipsRect(int leftTwips, int topTwips, int widthTwips, int heightTwips);
// The pixels of a rectangle kept in fractional twips: each edge goes to the nearest pixel, a half
// upwards, so that moving the rectangle by whole pixels' worth of twips moves it by exactly as many
// pixels and never changes its pixel size.
QRect twipsRect(double leftTwips, double topTwips, double widthTwips, double heightTwips);
// Places a window or control; for a top-level window the size is its frame's inner size.
void setGeometryTwips(QWidget* widget, int leftTwips, int topTwips, int widthTwips, int heightTwips);
// Sizes a dialog and leaves its place to Qt, which centres it over its parent window.
void setDialogSizeTwips(QWidget* dialog, int widthTwips, int heightTwips);
void setGeometryTwips(QWidget* widget, double leftTwips, double topTwips, double widthTwips, double heightTwips);
// A caption over a control: where the desktop's font makes the caption taller than the room above
// the control, the caption moves up by what it needs to end there; it never moves down.
void keepAbove(QWidget* caption, const QWidget* below);

// A control's text colour and filled background colour.
void setForeColor(QWidget* widget, const QColor& color);
void setBackColor(QWidget* widget, const QColor& color);
// The same for an entry control or a list, whose text area takes the colour too.
void setBoxBackColor(QWidget* widget, const QColor& color);

// Colours are stored the Windows way: red in the lowest byte, then green, then blue.
QColor fromWinColor(qint64 value);
qint64 toWinColor(const QColor& color);
// The default background of document windows and waybill input boxes: RGB 231, 235, 254.
constexpr qint64 DefaultInputColor = 16706535;

} // namespace platform
