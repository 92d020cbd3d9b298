#pragma once

// Money and stock quantities: an exact decimal with four places, so 0.1 + 0.2 is 0.3 and 3 - 2.5
// is 0.5, with no binary fractions and no tolerances anywhere.
//
// Units and limits: the value is held as a whole number of ten-thousandths in 64 bits, the
// range of a database currency column, -922337203685477.5807 to 922337203685477.5807. Every
// result that leaves that range is refused with DecimalError(OutOfRange); nothing wraps.
// Where places are dropped (a fifth decimal in a text, a product, a shorter display) the value is
// rounded half to even (platform/Rounding.h).
//
// Storage: a Decimal is stored in the database as its units() in an INTEGER column and read back
// with fromUnits(), so sums and comparisons in SQL stay exact too. Texts are read with fromText
// and shown with toString or toFixed; both use '.' whatever the locale.
//
// Throws DecimalError: NotANumber from fromText, OutOfRange from anything that overflows.

#include "platform/ErrorText.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace platform {

// A text that is not a number, or a result beyond the range; shown as the program's own failure
// ("Quorvella" as its source).
class DecimalError : public SourcedError {
public:
    enum class Kind { NotANumber, OutOfRange };
    // The description names the text that was read, or the operation that overflowed.
    DecimalError(Kind kind, const QString& description);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// An amount of money as shops write it: its number with "¥" or "￥" before it (after a sign too,
// "-¥5"), "元" after it, or both, blanks between allowed. The number's own text without the marks;
// a text without them comes back as it is, so that only amounts, never other numbers, take them.
QString amountNumberText(QStringView text);

class Decimal {
public:
    static constexpr int Places = 4;
    static constexpr std::int64_t UnitsPerOne = 10000;

    constexpr Decimal() = default;

    // A whole number; throws OutOfRange beyond the limits.
    static Decimal fromInt(std::int64_t value);
    // A stored value: so many ten-thousandths. The one value below the range (INT64_MIN) is
    // refused so that every value can be negated.
    static Decimal fromUnits(std::int64_t units);
    // Reads a number as the program's boxes, cells and columns give it: blanks around it, an
    // optional sign, digits with an optional '.' fraction (".5" and "5." too), digit groups of
    // three split by ',' ("1,234.5"), and an exponent ("1.5E+3", as a workbook shows large
    // numbers). Anything else, the empty text included, throws NotANumber. Places beyond the
    // fourth are rounded half to even.
    static Decimal fromText(QStringView text);
    // A binary double rounded half to even to four places, for a number that arrives as double
    // (a workbook cell); NaN and infinities throw NotANumber, values out of range OutOfRange.
    static Decimal fromDouble(double value);

    std::int64_t units() const { return m_units; }
    // For display and charts only; sums are made with Decimals.
    double toDouble() const { return double(m_units) / UnitsPerOne; }

    // The value without trailing zeros and without an exponent: "0.3", "-2.5", "12", "0".
    QString toString() const;
    // The same characters (ASCII) written to `out`, which has room for MaxChars; returns how many.
    // Long lists write their numbers this way, without a string each.
    static constexpr int MaxChars = 24;
    int toChars(char* out) const;
    // The value rounded half to even to `places` (0 to 4) and written with exactly that many:
    // toFixed(2) of 1.005 is "1.00", of 1.015 "1.02".
    QString toFixed(int places) const;
    // The value rounded half to even to `places` (0 to 4).
    Decimal rounded(int places) const;

    Decimal operator-() const { return fromUnits(-m_units); }
    Decimal operator+(Decimal other) const;
    Decimal operator-(Decimal other) const;
    // The exact product rounded half to even to four places.
    Decimal operator*(Decimal other) const;
    Decimal& operator+=(Decimal other) { return *this = *this + other; }
    Decimal& operator-=(Decimal other) { return *this = *this - other; }
    Decimal& operator*=(Decimal other) { return *this = *this * other; }

    friend bool operator==(Decimal, Decimal) = default;
    friend std::strong_ordering operator<=>(Decimal, Decimal) = default;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

private:
    explicit constexpr Decimal(std::int64_t units)
        : m_units(units)
    {
    }

    std::int64_t m_units = 0;
};

// A plain decimal quantity as typed: digits with an optional fraction of up to four places, no sign,
// blanks around it allowed. Anything else (empty, "1e3", "1,000", "-1", "2.55555") gives nothing.
// Every quantity and price a user types into the warehouse is read by this one rule.
std::optional<Decimal> plainQuantity(const QString& text);

// An amount of money as typed or as stored by any version: amountNumberText's number read by
// Decimal::fromText. Entry and the totals read amounts by this one rule, so what one takes the
// other counts. Throws DecimalError as fromText does.
Decimal amountValue(QStringView text);

} // namespace platform
