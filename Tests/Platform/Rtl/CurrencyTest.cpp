#include "Platform/Rtl/Currency.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Currency, ParsesGermanAndPlainForms)
{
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
        if (c.ok) {
            EXPECT_EQ(v.Raw(), c.raw);
        }
    }
}

TEST(Currency, FormatsGermanWithRounding)
{
    EXPECT_EQ(Currency::FromRaw(12345600).ToString(), u"1.234,56"_s);
    EXPECT_EQ(Currency::FromRaw(-12345650).ToString(), u"-1.234,57"_s);
    EXPECT_EQ(Currency::FromRaw(-40).ToString(), u"0,00"_s);
    EXPECT_EQ(Currency::FromRaw(10000000000000).ToString(0), u"1.000.000.000"_s);
    EXPECT_EQ(Currency::FromDouble(19.99).Raw(), 199900);
}

// value × numerator / denominator to cents, halves away from zero.
TEST(Currency, ScaledToCentsHalfAwayFromZero)
{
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
