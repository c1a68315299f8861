/*
 * Pins the money arithmetic: an amount is a 64-bit count of ten-thousandths, so raw 15000 means
 * 1,50. The tests follow an amount from text to raw value and back, then through sums, scaling,
 * division and display. Each operation has its own rounding rule, and the tables place values
 * exactly on the halves to keep the rules apart. Results outside the 64-bit range must raise,
 * while a CurrencySum may pass beyond it and only fails when it is turned back into an amount.
 */
#include "Platform/Rtl/Currency.h"

#include "Platform/Rtl/Exception.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

TEST(Currency, ParsesGermanAndPlainForms)
{
    // A point counts as decimal when it stands alone, as in "12.5", but as a thousands mark when a
    // comma follows, as in "1.234,56". "0,00005" is half of the smallest unit and rounds up to raw
    // 1.
    const struct
    {
        const char *name;
        QString text;
        bool ok;
        int64_t raw;
    } cases[] = {
        { "decimal comma", u"1234,56"_s, true, 12345600 },
        { "thousands point", u"1.234,56 €"_s, true, 12345600 },
        { "negative whole", u"-3"_s, true, -30000 },
        { "single point is decimal", u"12.5"_s, true, 125000 },
        { "fifth decimal rounds up", u"0,00005"_s, true, 1 },
        { "letters", u"12a"_s, false, 0 },
        { "empty", u""_s, false, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Currency v;
        EXPECT_EQ(Currency::TryParse(c.text, v), c.ok);
        // The raw value is compared only for accepted text; this test sets no rule for what a
        // refused text leaves in v.
        if (c.ok) {
            EXPECT_EQ(v.Raw(), c.raw);
        }
    }
}

// Every text the parser accepts is written back by ToString(4) as a text it reads again to
// the same value; at the largest amounts the rounding of a fifth decimal may not carry into a
// fifteenth integer digit.
TEST(Currency, EveryAcceptedTextReadsBackFromItsOwnText)
{
    // At most 14 integer digits are accepted. 99999999999999,99994 rounds down to ,9999 and stays
    // within that, while ,99995 carries to 100000000000000, whose 15 digits the parser itself
    // would refuse.
    const struct
    {
        const char *name;
        QString text;
        bool ok;
    } cases[] = {
        { "largest", u"99.999.999.999.999,9999"_s, true },
        { "largest negative", u"-99999999999999,9999"_s, true },
        { "fifth decimal rounds down below the limit", u"99999999999999,99994"_s, true },
        { "fifth decimal carries to 15 digits", u"99999999999999,99995"_s, false },
        { "negative carry to 15 digits", u"-99999999999999,99995"_s, false },
        { "carry through many decimals", u"-99.999.999.999.999,999999999"_s, false },
        { "15 digits", u"100000000000000"_s, false },
        { "smallest rounding to zero", u"-0,00004"_s, true },
        { "smallest rounding up", u"-0,00005"_s, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Currency v;
        // ASSERT ends the test here, because the steps below need a value that was really parsed.
        ASSERT_EQ(Currency::TryParse(c.text, v), c.ok);
        if (!c.ok)
            continue;
        Currency again;
        // Four decimals show every unit of the raw value, so nothing is lost in the text; with two
        // decimals most amounts could not read back equal.
        ASSERT_TRUE(Currency::TryParse(v.ToString(4), again)) << v.ToString(4).toStdString();
        EXPECT_EQ(again.Raw(), v.Raw());
    }
}

TEST(Currency, FormatsGermanWithRounding)
{
    EXPECT_EQ(Currency::FromRaw(12345600).ToString(), u"1.234,56"_s);
    // Raw -12345650 is -1234,5650; the half cent rounds away from zero to -1.234,57.
    EXPECT_EQ(Currency::FromRaw(-12345650).ToString(), u"-1.234,57"_s);
    // -0,0040 rounds to zero, and a zero carries no minus sign.
    EXPECT_EQ(Currency::FromRaw(-40).ToString(), u"0,00"_s);
    EXPECT_EQ(Currency::FromRaw(10000000000000).ToString(0), u"1.000.000.000"_s);
    // 19.99 has no exact double, so the raw value must be rounded to the nearest unit; cutting off
    // could give 199899.
    EXPECT_EQ(Currency::FromDouble(19.99).Raw(), 199900);
}

// A total stays exact beyond the range of an amount: its text is the true total, formatted as
// an amount's, and only taking it as an amount raises.
TEST(Currency, ATotalBeyondTheRangeShowsItsTrueValue)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    CurrencySum sum;
    for (int i = 0; i < 3; ++i)
        sum += Currency::FromRaw(max);
    EXPECT_EQ(FormatMoney(sum), u"2.767.011.611.056.432,74 €"_s); // 3 × 922.337.203.685.477,5807
    EXPECT_THROW(sum.ToCurrency(), Exception);
    CurrencySum credits;
    for (int i = 0; i < 2; ++i)
        credits += Currency::FromRaw(min);
    // Twice the lowest raw value is -2^64, which needs more than 64 bits to hold.
    EXPECT_EQ(credits.ToString(4), u"-1.844.674.407.370.955,1616"_s);
    EXPECT_THROW(credits.ToCurrency(), Exception);
    // back within the range, it is an amount again
    EXPECT_EQ((sum + credits).ToCurrency(), Currency::FromRaw(max - 2));
    // A sum that fits must look the same as the amount itself, including the suppressed minus of
    // -40 and the lowest value, whose positive counterpart does not fit 64 bits.
    for (const int64_t raw : { int64_t(0), int64_t(-40), int64_t(12345600), int64_t(-12345650), max, min }) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(FormatMoney(CurrencySum(Currency::FromRaw(raw))), FormatMoney(Currency::FromRaw(raw)));
    }
    EXPECT_EQ(CurrencySum(Currency::FromRaw(max)).ToCurrency(), Currency::FromRaw(max));
}

// value × numerator / denominator to cents, halves away from zero.
TEST(Currency, ScaledToCentsHalfAwayFromZero)
{
    // Raw values are ten-thousandths, so a result in cents is a multiple of 100. 6250 × 9 / 45 is
    // 1250, or 12.5 cents, which becomes 1300; 600000 × 100 / 45 is 1333333.3 and becomes 1333300.
    // A denominator of 0 returns the value as it is, not even rounded to cents. In the last case
    // the product is 9 × 10^23, so the intermediate result must be wider than 64 bits although the
    // final one fits.
    const struct
    {
        const char *name;
        int64_t raw, numerator, denominator, expected;
    } cases[] = {
        { "two normal lessons", 600000, 90, 45, 1200000 },
        { "a rest of minutes", 600000, 100, 45, 1333300 },
        { "half a cent goes up", 6250, 9, 45, 1300 },
        { "half a cent of a credit goes down", -6250, 9, 45, -1300 },
        { "below half", 1001, 1, 1, 1000 },
        { "negative denominator", 1000000, 1, -4, -250000 },
        { "denominator 0 keeps the value", 12345, 7, 0, 12345 },
        { "a product beyond 64 bits", 900000000000000000, 1000000, 1000000, 900000000000000000 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MulDivToCents(Currency::FromRaw(c.raw), c.numerator, c.denominator).Raw(), c.expected);
    }
}

// value / divisor to four decimals, halves to even.
TEST(Currency, DividedToFourDecimalsHalfToEven)
{
    // 1000001 / 2 is 500000.5 and goes to the even 500000, while 1000003 / 2 is 500001.5 and goes
    // to 500002. The Single 1.2f widens to about 1.20000005, which would make 9 / 1.2f slightly
    // less than 7.5 and give 7; reading the divisor by its decimals restores the exact half, which
    // goes to 8.
    const struct
    {
        const char *name;
        int64_t raw;
        double divisor;
        int64_t expected;
    } cases[] = {
        { "a third", 1000000, 3, 333333 },
        { "half goes to even, down", 1000001, 2, 500000 },
        { "half goes to even, up", 1000003, 2, 500002 },
        { "the divisor's sign is ignored", 1000000, -4, 250000 },
        { "divisor 0 keeps the value", 777, 0, 777 },
        { "a Single divisor means its decimals: 9 / 1.2 is 7.5, to even 8", 9, 1.2f, 8 },
        { "a credit: half goes to even", -1000003, 2, -500002 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DivideHalfToEven(Currency::FromRaw(c.raw), c.divisor).Raw(), c.expected);
    }
}

TEST(Currency, MoneyIsShownInGermanWhateverTheLocale)
{
    // The default locale is shared by the whole process, so it is remembered here and put back at
    // the end. The checks in between use EXPECT, since an ASSERT would return before the old
    // locale is restored.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        const char *name;
        int64_t raw;
        QString expected;
    } cases[] = {
        { "thousands point and decimal comma", 12345600, u"1.234,56 €"_s },
        { "third decimal rounds half away from zero", 12345650, u"1.234,57 €"_s },
        { "credit", -1070000, u"-107,00 €"_s },
        { "zero", 0, u"0,00 €"_s },
        { "millions", 12345678900000, u"1.234.567.890,00 €"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatMoney(Currency::FromRaw(c.raw)), c.expected);
    }
    QLocale::setDefault(before);
}

// Results at the edge of the range are exact; one step beyond raises with the German message
// instead of wrapping into a wrong amount.
TEST(Currency, ArithmeticBeyondTheRangeIsRefused)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    const Currency top = Currency::FromRaw(max);
    const Currency bottom = Currency::FromRaw(min);
    const Currency cent = Currency::FromRaw(100);
    // Each case holds an operation that runs later, inside the try block, so that one raising case
    // does not stop the table from being built. The pairs sit on either side of the limit: max / 2
    // divided by 0.5 gives max - 1, and max / 2 + 1 gives max + 1, which is refused. A divisor
    // that is not a number keeps the value as 0 does, but FromDouble refuses such an input.
    const struct
    {
        const char *name;
        std::function<Currency()> op;
        std::optional<int64_t> expected; ///< none: refused
    } cases[] = {
        { "sum at the top", [&] { return Currency::FromRaw(max - 100) + cent; }, max },
        { "sum just over", [&] { return top + Currency::FromRaw(1); }, std::nullopt },
        { "added in place, just over",
            [&] {
                Currency c = top;
                return c += cent;
            },
            std::nullopt },
        { "sum of credits at the bottom", [&] { return Currency::FromRaw(min + 100) + -cent; }, min },
        { "sum of credits just under", [&] { return bottom + Currency::FromRaw(-1); }, std::nullopt },
        { "difference just under", [&] { return bottom - Currency::FromRaw(1); }, std::nullopt },
        { "taken away in place, just over",
            [&] {
                Currency c = top;
                return c -= -cent;
            },
            std::nullopt },
        { "negated bottom", [&] { return -bottom; }, std::nullopt },
        { "negated top", [&] { return -top; }, -max },
        { "product at the edge", [&] { return Currency::FromRaw(max / 7) * 7; }, max / 7 * 7 },
        { "product just over", [&] { return Currency::FromRaw(max / 7 + 1) * 7; }, std::nullopt },
        { "negative product at the edge", [&] { return Currency::FromRaw(min / 2) * 2; }, min },
        { "negative product just under", [&] { return Currency::FromRaw(min / 2 - 1) * 2; }, std::nullopt },
        { "credit by a negative factor", [&] { return bottom * -1; }, std::nullopt },
        { "cents at the edge", [&] { return MulDivToCents(Currency::FromRaw(max / 2 / 100 * 100), 2, 1); },
            max / 2 / 100 * 100 * 2 },
        { "cents just over", [&] { return MulDivToCents(top, 3, 2); }, std::nullopt },
        { "credit in cents just under", [&] { return MulDivToCents(bottom, 2, 1); }, std::nullopt },
        { "divided by a half, just over",
            [&] { return DivideHalfToEven(Currency::FromRaw(max / 2 + 1), 0.5); }, std::nullopt },
        { "divided by a half at the edge", [&] { return DivideHalfToEven(Currency::FromRaw(max / 2), 0.5); },
            max / 2 * 2 },
        { "divided by the largest Single", [&] { return DivideHalfToEven(top, 3.4e38); }, 0 },
        { "divided by not a number", [&] { return DivideHalfToEven(cent, std::nan("")); }, 100 },
        { "from a double near the edge", [&] { return Currency::FromDouble(4.6e14); }, 4600000000000000000 },
        { "from a double beyond", [&] { return Currency::FromDouble(1e15); }, std::nullopt },
        { "from a negative double beyond", [&] { return Currency::FromDouble(-1e300); }, std::nullopt },
        { "from not a number", [&] { return Currency::FromDouble(std::nan("")); }, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Currency result = c.op();
            // Must come before the comparison, which reads the optional; an operation that should
            // have been refused ends the test here and shows its wrong amount.
            ASSERT_TRUE(c.expected.has_value()) << "not refused: " << result.Raw();
            EXPECT_EQ(result.Raw(), *c.expected);
        } catch (const Exception &e) {
            // A raised error is right only for cases without an expected value. Exceptions of
            // other types are not caught here and fail the test through the framework.
            EXPECT_FALSE(c.expected.has_value()) << "refused";
            EXPECT_EQ(e.Message(), u"Der Betrag ist zu groß."_s);
        }
    }
}
