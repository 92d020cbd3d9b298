#pragma once

// The two print offsets that shift a whole direct-printed waybill: typed in millimetres into the
// offset boxes (vertical "上下调整", positive downwards; horizontal "左右调整", positive to the
// right) and turned into twips at 48 to the millimetre, the way the waybill forms were calibrated
// (not the exact 56.7). Print positions are 16-bit whole twips, rounded to the nearest, a half to
// the even neighbour.

#include "platform/ErrorText.h"

#include <QString>
#include <optional>

namespace waybill {

constexpr int TwipsPerOffsetMm = 48;

enum class OffsetAxis { Vertical, Horizontal };

// An offset box whose text is not a number of millimetres, or one too large for a print position.
// Nothing has been drawn when it is thrown.
class OffsetRefused : public platform::SourcedError {
public:
    OffsetRefused(OffsetAxis axis, const QString& text, const QString& description);
    OffsetAxis axis() const { return m_axis; }
    const QString& text() const { return m_text; }

private:
    OffsetAxis m_axis;
    QString m_text;
};

struct PrintOffsets {
    int downTwips = 0;
    int rightTwips = 0;
};

// The millimetres an offset box's text spells: a plain decimal number, blanks around it allowed;
// nothing for anything else (an empty text, a lone "-", letters, exponents, "inf", "nan").
std::optional<double> offsetMillimetres(const QString& offsetMm);

// nearest(value) as a 16-bit signed integer: the whole number nearest to value, a half to the
// even neighbour; nullopt when it lies outside -32768..32767 (or value is not finite).
std::optional<int> nearestInt16(double value);

// An offset box's text (a decimal number, blanks around it allowed) as twips. Throws
// OffsetRefused for anything else: an empty text, a lone "-", letters, exponents, or an offset
// beyond the 16-bit range (about 682.6 mm either way).
int offsetTwips(const QString& offsetMm, OffsetAxis axis);

// Both offsets, from the texts of the vertical and the horizontal offset box.
PrintOffsets printOffsets(const QString& verticalMm, const QString& horizontalMm);

} // namespace waybill
