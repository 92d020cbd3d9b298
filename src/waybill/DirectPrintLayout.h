#pragma once

// Where the direct print puts each character of a waybill, worked out in full before anything is
// drawn, so that a waybill that cannot be drawn never reaches the printer, not even as an empty
// page. The text of a field is drawn one character at a time in 宋体 10 from its box's Left and
// Top moved by the print offsets: a double-byte character (two bytes in the GBK code page:
// Chinese characters, full-width letters and punctuation) advances 198 twips, any other 99; the
// running position wraps onto a second line 300 twips lower once it passes 3900 twips and onto a
// third once it passes 7800, and the third line runs on to the right as long as the text lasts.
// All positions are 16-bit whole twips; one that leaves that range makes the waybill undrawable.

#include "waybill/PrintOffsets.h"
#include "waybill/carriers/WaybillBoxes.h"

#include <QHash>
#include <QString>
#include <vector>

namespace waybill {

struct CarrierDefinition;

constexpr double WaybillFontSize = 10; // points, 宋体
constexpr int LineWidthTwips = 3900;
constexpr int LinePitchTwips = 300;

// One character to draw with the top-left corner of its cell at (x, y), twips.
struct Glyph {
    QString text;
    int x = 0;
    int y = 0;
};

// A waybill that cannot be drawn: a position outside the 16-bit range. The operator is told what
// a printer failure tells ("打印机未准备好或有故障!" under "错误"); nothing has been drawn.
class WaybillDrawError : public platform::SourcedError {
public:
    explicit WaybillDrawError(const QString& field = {}, bool textTooLong = false);
    // The field whose text or position failed; empty for a lone text.
    const QString& field() const { return m_field; }
    // The text ran out of the range after both of its line wraps: too long, wherever its box is.
    bool textTooLong() const { return m_textTooLong; }

    static QString messageText() { return QStringLiteral("打印机未准备好或有故障!"); }
    static QString messageTitle() { return QStringLiteral("错误"); }

private:
    QString m_field;
    bool m_textTooLong = false;
};

// True when the character (a code point) takes two bytes in the GBK code page.
bool isDoubleByte(char32_t character);

// The characters of one text from the start point (x, y), twips, at the given font size in
// points: blanks (ASCII spaces) at both ends are dropped, each remaining character is one glyph.
// Throws WaybillDrawError when x or y or a position worked out on the way leaves the 16-bit range;
// textTooLong() when that happened on the third line.
std::vector<Glyph> layoutText(int x, int y, double fontSize, const QString& text);

// Every printed field of the carrier in its print order, each text from its box's point: the box's
// Left plus the horizontal offset and its Top plus the vertical offset, rounded to whole twips.
// Throws WaybillDrawError naming the first field whose point or text cannot be drawn, and saying
// which of the two it was.
std::vector<Glyph> layoutWaybill(
    const CarrierDefinition& carrier, const WaybillBoxes& boxes, const PrintOffsets& offsets);

} // namespace waybill
