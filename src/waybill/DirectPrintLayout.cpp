#include "waybill/DirectPrintLayout.h"

#include "platform/GbkText.h"
#include "platform/Nz.h"
#include "waybill/carriers/CarrierDefinition.h"

namespace waybill {

namespace {

    // A position, sum or difference as a 16-bit whole number of twips; out of that range, the
    // waybill cannot be drawn.
    int checked16(double value)
    {
        const std::optional<int> whole = nearestInt16(value);
        if (!whole)
            throw WaybillDrawError();
        return *whole;
    }

} // namespace

WaybillDrawError::WaybillDrawError(const QString& field, bool textTooLong)
    : SourcedError(QString::fromLatin1(platform::ProgramErrorSource), messageText())
    , m_field(field)
    , m_textTooLong(textTooLong)
{
}

bool isDoubleByte(char32_t character)
{
    if (character < 0x80)
        return false;
    return platform::gbkByteCount(QString::fromUcs4(&character, 1)) == 2;
}

std::vector<Glyph> layoutText(int x, int y, double fontSize, const QString& text)
{
    const int x0 = checked16(x);
    const int y0 = checked16(y);
    // Each step is rounded on its own, so no fraction carries over: at size 10, 198 and 99.
    const double advance = (fontSize - 9.12) * 20 + 180;
    std::vector<Glyph> glyphs;
    int p = x0;
    const QString trimmed = trimBlanks(text);
    for (const char32_t character : trimmed.toUcs4()) {
        try {
            // The limits are worked out only as far as the choice needs them, as the running
            // position asks: a waybill whose text stays on the first line never needs the third.
            Glyph glyph;
            glyph.text = QString::fromUcs4(&character, 1);
            if (p <= checked16(x0 + LineWidthTwips)) {
                glyph.x = p;
                glyph.y = y0;
            } else if (p <= checked16(x0 + 2 * LineWidthTwips)) {
                glyph.x = checked16(p - LineWidthTwips);
                glyph.y = checked16(y0 + LinePitchTwips);
            } else {
                glyph.x = checked16(p - 2 * LineWidthTwips);
                glyph.y = checked16(y0 + 2 * LinePitchTwips);
            }
            glyphs.push_back(std::move(glyph));
            p = checked16(p + (isDoubleByte(character) ? advance : advance / 2));
        } catch (const WaybillDrawError&) {
            // Past both line wraps the text itself is what runs out of range, not its box's place.
            if (p > x0 + 2 * LineWidthTwips)
                throw WaybillDrawError({}, true);
            throw;
        }
    }
    return glyphs;
}

std::vector<Glyph> layoutWaybill(
    const CarrierDefinition& carrier, const WaybillBoxes& boxes, const PrintOffsets& offsets)
{
    std::vector<Glyph> glyphs;
    for (const QString& name : carrier.printOrder) {
        const WaybillField* field = carrier.field(name);
        FieldBox box { field->design.left, field->design.top, QString() };
        if (const auto it = boxes.constFind(name); it != boxes.constEnd())
            box = it.value();
        int x = 0;
        int y = 0;
        try {
            x = checked16(offsets.rightTwips + box.left);
            y = checked16(offsets.downTwips + box.top);
        } catch (const WaybillDrawError&) {
            throw WaybillDrawError(name);
        }
        try {
            std::vector<Glyph> fieldGlyphs = layoutText(x, y, WaybillFontSize, box.text);
            glyphs.insert(
                glyphs.end(), std::make_move_iterator(fieldGlyphs.begin()), std::make_move_iterator(fieldGlyphs.end()));
        } catch (const WaybillDrawError& error) {
            throw WaybillDrawError(name, error.textTooLong());
        }
    }
    return glyphs;
}

} // namespace waybill
