// Decimal amounts: exact sums and products, reading box and cell texts, formats, refusals and overflow.
#include "platform/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using platform::Decimal;
using platform::DecimalError;

namespace {

// Checks a decimal type that keeps amounts as a 64-bit count of ten-thousandths, so 7.25 is 72500
// units. Most tests walk a table of texts: the short helper d parses a text into a value, and the
// check then looks at its units, its written form or a result computed from it. Refusals arrive as
// DecimalError exceptions, which failure turns into a kind that can be compared. The last test
// covers the step before parsing, where currency marks are taken off an amount.
Decimal d(const char* text) { return Decimal::fromText(QString::fromUtf8(text)); }

// Runs the call and hands back the kind of the DecimalError it throws. When nothing is thrown, the
// recorded failure is what fails the test: the NotANumber returned after it is only a filler and
// would match a row expecting that kind.
DecimalError::Kind failure(const std::function<void()>& run)
{
    try {
        run();
    } catch (const DecimalError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no DecimalError";
    return DecimalError::Kind::NotANumber;
}

} // namespace

TEST(Decimal, ExactSumsAndDifferences)
{
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    EXPECT_EQ((d("0.1") + d("0.2")).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(d("3") - d("2.5"), d("0.5"));
    EXPECT_EQ((d("3") - d("2.5")).toString(), QStringLiteral("0.5"));
    // Ten thousand receipts of 0.1 make exactly 1000.
    Decimal stock;
    // Each addition is 1000 units, so the sum is exactly 10,000,000 units, which is 1000. A binary
    // double cannot hold 0.1 exactly and could drift over so many additions.
    for (int i = 0; i < 10000; ++i)
        stock += d("0.1");
    EXPECT_EQ(stock, Decimal::fromInt(1000));
    // Goods out that empty the stock leave exactly nothing.
    EXPECT_TRUE((d("12.35") - d("10.1") - d("2.25")).isZero());
    EXPECT_LT(d("0.9999"), d("1"));
    EXPECT_GT(d("-0.5"), d("-0.5001"));
}

TEST(Decimal, ReadsTheFormsOfBoxesCellsAndColumns)
{
    // Ties go to the even unit: 0.00015 is 1.5 units and 0.00025 is 2.5, and both give 2. Digits
    // far beyond the fourth place still count, so 5.0000001e-5, just over half a unit, gives 1
    // where 5e-5 gives 0.
    const struct {
        const char* text;
        std::int64_t units;
    } cases[] = {
        { "0", 0 },
        { "12", 120000 },
        { "-12", -120000 },
        { "+3.5", 35000 },
        { "  7.25 ", 72500 },
        { ".5", 5000 },
        { "5.", 50000 },
        { "-.5", -5000 },
        { "0012.5000", 125000 },
        { "1,234.5", 12345000 },
        { "12,345,678", 123456780000 },
        { "1.5E+3", 15000000 },
        { "2e-4", 2 },
        { "1.23457E+11", 1234570000000000 },
        { "-0", 0 },
        // Beyond the fourth place: half to even.
        { "0.00005", 0 },
        { "0.00015", 2 },
        { "0.00025", 2 },
        { "0.000251", 3 },
        { "-0.00015", -2 },
        { "1.23456789", 12346 },
        { "0.000049999", 0 },
        { "1e-30", 0 },
        { "5e-5", 0 },
        { "5.0000001e-5", 1 },
        { "922337203685477.5807", 9223372036854775807 },
        { "-922337203685477.5807", -9223372036854775807 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(d(c.text).units(), c.units) << c.text;
}

TEST(Decimal, RefusesWhatIsNotANumberOrOutOfRange)
{
    // Commas are taken only between full groups of three, so 1,23 and 1234,567 are refused. A
    // well-formed number that is too large is OutOfRange, even with an exponent as long as
    // 1e99999999999. 922337203685477.58075 is half a unit above the largest value, and the tie
    // goes to the even unit, which is already outside.
    const struct {
        const char* text;
        DecimalError::Kind kind;
    } cases[] = {
        { "", DecimalError::Kind::NotANumber }, { "   ", DecimalError::Kind::NotANumber },
        { "abc", DecimalError::Kind::NotANumber }, { "1.2.3", DecimalError::Kind::NotANumber },
        { "--1", DecimalError::Kind::NotANumber }, { "1e", DecimalError::Kind::NotANumber },
        { ".", DecimalError::Kind::NotANumber }, { "1,23", DecimalError::Kind::NotANumber },
        { "1234,567", DecimalError::Kind::NotANumber }, { ",123", DecimalError::Kind::NotANumber },
        { "1,2345", DecimalError::Kind::NotANumber }, { "12,5", DecimalError::Kind::NotANumber },
        { "0x10", DecimalError::Kind::NotANumber }, { "inf", DecimalError::Kind::NotANumber },
        { "nan", DecimalError::Kind::NotANumber }, { "1 2", DecimalError::Kind::NotANumber },
        { "１２", DecimalError::Kind::NotANumber }, { "' or 1=1", DecimalError::Kind::NotANumber },
        { "922337203685477.5808", DecimalError::Kind::OutOfRange },
        { "-922337203685477.5808", DecimalError::Kind::OutOfRange }, { "1e15", DecimalError::Kind::OutOfRange },
        { "1e99999999999", DecimalError::Kind::OutOfRange },
        { "922337203685477.58075", DecimalError::Kind::OutOfRange }, // rounds up past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure([&] { d(c.text); }), c.kind) << c.text;

    try {
        d("12元");
        FAIL();
    } catch (const DecimalError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("“12元”不是数字"));
    }
}

TEST(Decimal, Formats)
{
    // At two places 1.005 is a tie between 1.00 and 1.01 and goes to the even 1.00, while 1.015
    // goes to 1.02. A negative value that rounds to nothing loses its minus sign. The largest
    // value can be written as 922337203685478 although no Decimal can hold that number, because
    // toFixed returns text.
    const struct {
        const char* text;
        const char* plain;
        const char* twoPlaces;
        const char* whole;
    } cases[] = {
        { "0.3", "0.3", "0.30", "0" },
        { "-2.5", "-2.5", "-2.50", "-2" },
        { "12", "12", "12.00", "12" },
        { "1.005", "1.005", "1.00", "1" },
        { "1.015", "1.015", "1.02", "1" },
        { "3.5", "3.5", "3.50", "4" },
        { "-0.001", "-0.001", "0.00", "0" },
        { "0.0001", "0.0001", "0.00", "0" },
        { "1234567.8901", "1234567.8901", "1234567.89", "1234568" },
        { "922337203685477.5807", "922337203685477.5807", "922337203685477.58", "922337203685478" },
        { "-922337203685477.5807", "-922337203685477.5807", "-922337203685477.58", "-922337203685478" },
    };
    for (const auto& c : cases) {
        const Decimal value = d(c.text);
        EXPECT_EQ(value.toString(), QString::fromUtf8(c.plain)) << c.text;
        EXPECT_EQ(value.toFixed(2), QString::fromUtf8(c.twoPlaces)) << c.text;
        EXPECT_EQ(value.toFixed(0), QString::fromUtf8(c.whole)) << c.text;
        EXPECT_EQ(Decimal::fromText(value.toString()), value) << c.text; // read back unchanged
    }
    EXPECT_EQ(d("2.5").rounded(0), d("2"));
    EXPECT_EQ(d("1.2345").rounded(3), d("1.234"));
}

TEST(Decimal, MultipliesExactlyAndRoundsTheProduct)
{
    // Multiplying units gives eight decimal places, which are rounded once: 12345 times 12345 is
    // 152399025, or 15239.9025 units, so 15240. In the last row the unit product is 9 followed by
    // 22 zeros, far beyond 64 bits, yet the result fits, so overflow must be judged on the rounded
    // result.
    const struct {
        const char* a;
        const char* b;
        const char* product;
    } cases[] = {
        { "0.1", "0.2", "0.02" },
        { "3", "2.5", "7.5" },
        { "-1.5", "4", "-6" },
        { "19.99", "3", "59.97" },
        { "0.0001", "0.5", "0" }, // 0.00005: half to even
        { "0.0003", "0.5", "0.0002" }, // 0.00015
        { "-0.0003", "0.5", "-0.0002" },
        { "1.2345", "1.2345", "1.524" }, // 1.52399025
        { "100000000000", "9000", "900000000000000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(d(c.a) * d(c.b), d(c.product)) << c.a << " * " << c.b;
}

TEST(Decimal, OverflowIsRefusedNeverWrapped)
{
    const Decimal top = Decimal::fromUnits(std::numeric_limits<std::int64_t>::max());
    const Decimal unit = Decimal::fromUnits(1);
    // The lowest 64-bit integer is refused because it has no positive counterpart, which keeps the
    // range symmetric and lets the largest value be negated. Rounding can overflow too: the
    // largest value goes up to 922337203685478 at whole places.
    const std::function<void()> overflows[] = {
        [&] { (void)(top + unit); },
        [&] { (void)(-top - unit); },
        [&] { (void)(top * d("2")); },
        [&] { (void)(d("100000000000") * d("100000")); },
        [&] { (void)Decimal::fromInt(922337203685478); },
        [&] { (void)Decimal::fromUnits(std::numeric_limits<std::int64_t>::min()); },
        [&] { (void)Decimal::fromDouble(1e300); },
        [&] { (void)top.rounded(0); },
    };
    for (const auto& run : overflows)
        EXPECT_EQ(failure(run), DecimalError::Kind::OutOfRange);
    // Evaluated left to right, this stays in range and comes back exactly; adding the unit first
    // would throw.
    EXPECT_EQ(top - unit + unit, top);
    EXPECT_EQ(Decimal::fromInt(-922337203685477).toString(), QStringLiteral("-922337203685477"));
}

TEST(Decimal, FromDoubleRoundsToFourPlaces)
{
    // Binary noise must not reach the units: 0.1 + 0.2 is slightly above 0.3 as a double and still
    // gives 3000. 1.00005 and 1.00015 stand for 10000.5 and 10001.5 units, ties that go to the
    // even neighbour.
    const struct {
        double value;
        std::int64_t units;
    } cases[] = {
        { 0.1, 1000 },
        { 0.1 + 0.2, 3000 },
        { 2.675, 26750 },
        { 1.00005, 10000 },
        { 1.00015, 10002 },
        { -7.25, -72500 },
        { 12345678.9, 123456789000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::fromDouble(c.value).units(), c.units) << c.value;
    // NaN and infinity count as no number at all, whereas a finite double that is too large, such
    // as 1e300 above, is OutOfRange.
    EXPECT_EQ(failure([] { (void)Decimal::fromDouble(std::nan("")); }), DecimalError::Kind::NotANumber);
    EXPECT_EQ(failure([] { (void)Decimal::fromDouble(INFINITY); }), DecimalError::Kind::NotANumber);
}

// The texts written without a string are the four-place form without its trailing zeros, over
// the whole range.
TEST(Decimal, WritesTheSameTextWithoutAString)
{
    // Builds the expected text apart from toString and toChars. The point stops the trimming of
    // zeros, so 0.0000 becomes "0." and then "0", and zeros of the whole part are never cut.
    const auto trimmed = [](const Decimal& value) {
        QString text = value.toFixed(Decimal::Places);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    };
    std::vector<std::int64_t> units { 0, 1, -1, 10, 100, 1000, 10000, -10000, 12345, -5000, 250000, 10001, 99990,
        std::numeric_limits<std::int64_t>::max(), -std::numeric_limits<std::int64_t>::max() };
    // A step of 7 shares no factor with 10, so every last digit turns up on both sides of zero.
    for (std::int64_t u = -30000; u <= 30000; u += 7)
        units.push_back(u);
    for (const std::int64_t u : units) {
        const Decimal value = Decimal::fromUnits(u);
        // The buffer must hold the longest text, the 21 characters of -922337203685477.5807. The
        // returned length marks the end, so the check does not depend on a terminating zero.
        char text[Decimal::MaxChars];
        const int length = value.toChars(text);
        EXPECT_EQ(QString::fromLatin1(text, length), trimmed(value)) << u;
        EXPECT_EQ(value.toString(), trimmed(value)) << u;
    }
}

// An amount's currency marks go; a text without them, or with anything else around the number,
// is left for the number's own reader to take or refuse.
TEST(Decimal, AnAmountIsItsNumberWithoutTheCurrency)
{
    // Spaces go only together with a mark: " 80 " stays as it is, while " 80.5 元 " loses them. A
    // sign before the mark is kept, and a lone mark leaves an empty text, which fromText refuses.
    const struct {
        const char* text;
        const char* number;
    } cases[] = {
        { "¥80.50", "80.50" },
        { "￥80.50", "80.50" },
        { "80元", "80" },
        { "¥ 1,280.00 元", "1,280.00" },
        { " 80.5 元 ", "80.5" },
        { "-¥5", "-5" },
        { "+￥5", "+5" },
        { "¥-5", "-5" },
        { "80.50", "80.50" },
        { " 80 ", " 80 " },
        { "¥", "" },
        { "元", "" },
        { "十元", "十" },
        { "80元整", "80元整" },
        { "$80", "$80" },
        { "-5", "-5" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::amountNumberText(QString::fromUtf8(c.text)), QString::fromUtf8(c.number)) << c.text;
    EXPECT_EQ(Decimal::fromText(platform::amountNumberText(u"¥80.50")), d("80.5"));
    EXPECT_EQ(Decimal::fromText(platform::amountNumberText(u"80元")), d("80"));
}
