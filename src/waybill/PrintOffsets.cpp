/*
 * Turns the text of an offset box into whole twips in three steps: the text is matched and read as
 * millimetres, multiplied by 48, then rounded and held to 16 bits. The helpers report failure with
 * an empty optional, and offsetTwips() turns that into an OffsetRefused naming the axis and the
 * text.
 */
#include "waybill/PrintOffsets.h"

#include "platform/Rounding.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace waybill {

namespace {
    QString axisName(OffsetAxis axis)
    {
        return axis == OffsetAxis::Vertical ? QStringLiteral("上下调整") : QStringLiteral("左右调整");
    }
} // namespace

OffsetRefused::OffsetRefused(OffsetAxis axis, const QString& text, const QString& description)
    : SourcedError(QString::fromLatin1(platform::ProgramErrorSource), description)
    , m_axis(axis)
    , m_text(text)
{
}

std::optional<int> nearestInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = platform::roundHalfEven(value);
    // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
    // and does not.
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return int(whole);
}

std::optional<double> offsetMillimetres(const QString& offsetMm)
{
    // A plain decimal number only: what the offset box and its scroll bar exchange. Exponents,
    // "inf" and "nan", which a general number parser would take, are refused with the rest.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString text = offsetMm.trimmed();
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

int offsetTwips(const QString& offsetMm, OffsetAxis axis)
{
    const std::optional<double> mm = offsetMillimetres(offsetMm);
    if (!mm)
        throw OffsetRefused(
            axis, offsetMm, QStringLiteral("%1的值“%2”不是毫米数，请输入数字。").arg(axisName(axis), offsetMm));
    // For example, 2.5 mm gives 120 twips, while 682.7 mm gives 32769.6 and is refused.
    const std::optional<int> twips = nearestInt16(*mm * TwipsPerOffsetMm);
    if (!twips)
        throw OffsetRefused(
            axis, offsetMm, QStringLiteral("%1的值“%2”超出打印范围（约 ±682 毫米）。").arg(axisName(axis), offsetMm));
    return *twips;
}

PrintOffsets printOffsets(const QString& verticalMm, const QString& horizontalMm)
{
    // Braces evaluate from left to right, so with two bad texts the vertical one is reported.
    return { offsetTwips(verticalMm, OffsetAxis::Vertical), offsetTwips(horizontalMm, OffsetAxis::Horizontal) };
}

} // namespace waybill
