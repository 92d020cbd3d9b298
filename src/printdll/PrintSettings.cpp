/*
 * Converts between the stored font description and QFont, with pixels as the common unit.
 */
#include "printdll/PrintSettings.h"

#include "platform/FontMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quillon {

QFont ListFont::toFont(int pixelHeight) const
{
    QFont font = platform::mappedFont(face, 0);
    // The sign is dropped, so -16 gives 16 pixels; 0 becomes 1 because Qt accepts only positive
    // pixel sizes.
    font.setPixelSize(std::max(1, std::abs(pixelHeight)));
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

ListFont ListFont::fromFont(const QFont& font, double screenDpi)
{
    ListFont out;
    out.face = font.family();
    // A font set in points reports pixel size -1, so its points are converted: 12 points at 96 dpi
    // are 16 pixels, stored as -16.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * screenDpi / 72.0;
    out.height = -std::max(1, int(std::lround(pixels)));
    out.weight = int(font.weight());
    out.italic = font.italic();
    out.underline = font.underline();
    out.strikeOut = font.strikeOut();
    return out;
}

} // namespace quillon
