#include "platform/Decimal.h"

#include "platform/Rounding.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

    using Wide = __int128;
    constexpr std::int64_t MaxUnits = std::numeric_limits<std::int64_t>::max();

    [[noreturn]] void outOfRange(const char* what)
    {
        throw DecimalError(
            DecimalError::Kind::OutOfRange, QStringLiteral("数值超出范围（%1）").arg(QLatin1String(what)));
    }

    [[noreturn]] void notANumber(QStringView text)
    {
        throw DecimalError(DecimalError::Kind::NotANumber, QStringLiteral("“%1”不是数字").arg(text.toString()));
    }

    std::int64_t checked(Wide units, const char* what)
    {
        if (units > MaxUnits || units < -MaxUnits)
            outOfRange(what);
        return std::int64_t(units);
    }

    constexpr std::int64_t powerOfTen(int n)
    {
        std::int64_t p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    }

    bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    // The digits of a number text with the place of its decimal point: value = digits x 10^exponent.
    struct Digits {
        QString digits;
        int exponent = 0;
        bool negative = false;
    };

    // Reads the integer part, which may be grouped by ',' in threes; returns false on a bad group.
    bool readIntegerPart(QStringView text, qsizetype& i, QString& digits)
    {
        const qsizetype start = i;
        while (i < text.size() && isDigit(text[i]))
            digits += text[i++];
        if (i >= text.size() || text[i] != QLatin1Char(','))
            return true;
        // Grouped: one to three digits first, then groups of exactly three.
        const qsizetype lead = i - start;
        if (lead < 1 || lead > 3)
            return false;
        while (i < text.size() && text[i] == QLatin1Char(',')) {
            ++i;
            int group = 0;
            while (i < text.size() && isDigit(text[i]) && group < 4) {
                digits += text[i++];
                ++group;
            }
            if (group != 3)
                return false;
        }
        return true;
    }

    Digits parse(QStringView original)
    {
        const QStringView text = original.trimmed();
        Digits d;
        qsizetype i = 0;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            d.negative = text[i++] == QLatin1Char('-');
        QString integerDigits;
        if (!readIntegerPart(text, i, integerDigits))
            notANumber(original);
        QString fractionDigits;
        if (i < text.size() && text[i] == QLatin1Char('.')) {
            ++i;
            while (i < text.size() && isDigit(text[i]))
                fractionDigits += text[i++];
        }
        if (integerDigits.isEmpty() && fractionDigits.isEmpty())
            notANumber(original);
        long long exponent = 0;
        if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
            ++i;
            bool negativeExponent = false;
            if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
                negativeExponent = text[i++] == QLatin1Char('-');
            const qsizetype first = i;
            while (i < text.size() && isDigit(text[i])) {
                // Held short of overflow; such exponents give zero or overflow all the same.
                if (exponent < 100000)
                    exponent = exponent * 10 + text[i].digitValue();
                ++i;
            }
            if (i == first)
                notANumber(original);
            if (negativeExponent)
                exponent = -exponent;
        }
        if (i != text.size())
            notANumber(original);
        d.digits = integerDigits + fractionDigits;
        d.exponent = int(exponent - fractionDigits.size());
        // Leading zeros carry nothing.
        qsizetype nonZero = 0;
        while (nonZero < d.digits.size() && d.digits[nonZero] == QLatin1Char('0'))
            ++nonZero;
        d.digits.remove(0, nonZero);
        return d;
    }

    // The value in units: digits x 10^(exponent + 4), places below the unit rounded half to even.
    std::int64_t unitsOf(const Digits& d)
    {
        const qsizetype n = d.digits.size();
        const long long shift = (long long)(d.exponent) + Decimal::Places;
        const long long drop = shift < 0 ? -shift : 0;
        const qsizetype kept = drop >= n ? 0 : qsizetype(n - drop);
        Wide units = 0;
        for (qsizetype k = 0; k < kept; ++k) {
            units = units * 10 + d.digits[k].digitValue();
            if (units > MaxUnits)
                outOfRange("fromText");
        }
        for (long long k = 0; k < shift && units != 0; ++k) {
            units *= 10;
            if (units > MaxUnits)
                outOfRange("fromText");
        }
        if (drop > 0) {
            // The first dropped digit decides, unless it is a 5 with nothing after it: then the
            // even neighbour. Digits that all lie below the first dropped place are less than a half.
            const int first = drop > n ? 0 : d.digits[kept].digitValue();
            bool restNonZero = false;
            for (qsizetype k = kept + 1; k < n; ++k)
                restNonZero = restNonZero || d.digits[k] != QLatin1Char('0');
            if (first > 5 || (first == 5 && (restNonZero || units % 2 != 0)))
                ++units;
            if (units > MaxUnits)
                outOfRange("fromText");
        }
        return std::int64_t(d.negative ? -units : units);
    }

} // namespace

DecimalError::DecimalError(Kind kind, const QString& description)
    : SourcedError(QString::fromLatin1(ProgramErrorSource), description)
    , m_kind(kind)
{
}

QString amountNumberText(QStringView text)
{
    QStringView rest = text.trimmed();
    QString sign;
    if (rest.size() > 1 && (rest.front() == u'-' || rest.front() == u'+')
        && (rest.at(1) == u'¥' || rest.at(1) == u'￥')) {
        sign = rest.front();
        rest = rest.mid(1);
    }
    bool marked = false;
    if (!rest.isEmpty() && (rest.front() == u'¥' || rest.front() == u'￥')) {
        rest = rest.mid(1).trimmed();
        marked = true;
    }
    if (!rest.isEmpty() && rest.back() == u'元') {
        rest = rest.chopped(1).trimmed();
        marked = true;
    }
    return marked ? sign + rest.toString() : text.toString();
}

Decimal amountValue(QStringView text) { return Decimal::fromText(amountNumberText(text)); }

Decimal Decimal::fromInt(std::int64_t value) { return Decimal(checked(Wide(value) * UnitsPerOne, "fromInt")); }

Decimal Decimal::fromUnits(std::int64_t units) { return Decimal(checked(units, "fromUnits")); }

Decimal Decimal::fromText(QStringView text) { return Decimal(unitsOf(parse(text))); }

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        notANumber(QString::number(value));
    const double scaled = roundHalfEven(value * double(UnitsPerOne));
    // 2^63 is the first double beyond the range.
    if (!(std::fabs(scaled) < 9223372036854775808.0))
        outOfRange("fromDouble");
    return Decimal(checked(Wide(std::int64_t(scaled)), "fromDouble"));
}

Decimal Decimal::rounded(int places) const
{
    if (places >= Places)
        return *this;
    if (places < 0)
        places = 0;
    const std::int64_t step = powerOfTen(Places - places);
    return Decimal(checked(Wide(divideRoundHalfEven<std::int64_t>(m_units, step)) * step, "rounded"));
}

QString Decimal::toFixed(int places) const
{
    places = places < 0 ? 0 : (places > Places ? Places : places);
    // Counted in the shown places; the display of the largest values never overflows.
    const std::int64_t shown = divideRoundHalfEven<std::int64_t>(m_units, powerOfTen(Places - places));
    const std::uint64_t magnitude = shown < 0 ? std::uint64_t(-shown) : std::uint64_t(shown);
    const std::uint64_t one = std::uint64_t(powerOfTen(places));
    QString text = QString::number(magnitude / one);
    if (places > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % one, places, 10, QLatin1Char('0'));
    return shown < 0 ? QLatin1Char('-') + text : text;
}

int Decimal::toChars(char* out) const
{
    std::uint64_t magnitude = m_units < 0 ? std::uint64_t(0) - std::uint64_t(m_units) : std::uint64_t(m_units);
    // Written backwards from the end of a scratch buffer: the fraction without its trailing zeros,
    // the point, the whole part, the sign.
    char scratch[MaxChars];
    char* p = scratch + MaxChars;
    std::uint64_t fraction = magnitude % std::uint64_t(UnitsPerOne);
    magnitude /= std::uint64_t(UnitsPerOne);
    if (fraction != 0) {
        int places = Places;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        for (int i = 0; i < places; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (m_units < 0)
        *--p = '-';
    const int length = int(scratch + MaxChars - p);
    std::memcpy(out, p, size_t(length));
    return length;
}

QString Decimal::toString() const
{
    char text[MaxChars];
    return QString::fromLatin1(text, toChars(text));
}

Decimal Decimal::operator+(Decimal other) const { return Decimal(checked(Wide(m_units) + other.m_units, "+")); }

Decimal Decimal::operator-(Decimal other) const { return Decimal(checked(Wide(m_units) - other.m_units, "-")); }

Decimal Decimal::operator*(Decimal other) const
{
    // The exact product in 128 bits, back to four places.
    const Wide product = Wide(m_units) * other.m_units;
    return Decimal(checked(divideRoundHalfEven<Wide>(product, UnitsPerOne), "*"));
}

std::optional<Decimal> plainQuantity(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^ *([0-9]+(\\.[0-9]{0,4})?|\\.[0-9]{1,4}) *$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    try {
        return Decimal::fromText(text);
    } catch (const DecimalError&) {
        return std::nullopt;
    }
}

} // namespace platform
