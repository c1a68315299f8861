/*
 * Pins how dates, times and numbers become text and how text is read back, in fixed German form.
 * The tables pair each input with its exact result. The reading functions report failure by
 * returning false, and where the tests check it they leave the target untouched, while Format
 * raises EConvertError. Reading dates depends on the current year, so that test sets the shared
 * clock and resets it afterwards.
 */
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/Exception.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

TEST(Format, DateTimePatternsAreGermanAndFixed)
{
    // Day, month, hour, minute and second are all below ten, so each pattern shows whether it pads
    // with a zero; the 30 milliseconds do the same for zzz.
    const TDateTime tuesday = EncodeDateTime(2024, 3, 5, 9, 7, 4, 30);
    // The letter m depends on its place: after h it is the minute 07, elsewhere the month 03.
    // Pattern c leaves out the time when the value has no fraction. Values outside the calendar
    // give "--" for any such pattern instead of an invented date.
    const struct
    {
        const char *name;
        QString format;
        TDateTime value;
        QString expected;
    } cases[] = {
        { "short date", u"dd.mm.yyyy"_s, tuesday, u"05.03.2024"_s },
        { "no leading zeros, two-digit year", u"d.m.yy"_s, tuesday, u"5.3.24"_s },
        { "long date with German names", u"dddddd"_s, tuesday, u"Dienstag, 5. März 2024"_s },
        { "short names", u"ddd mmm"_s, tuesday, u"Di Mrz"_s },
        { "m right after h is the minute", u"hh:mm"_s, tuesday, u"09:07"_s },
        { "long time and milliseconds", u"tt.zzz"_s, tuesday, u"09:07:04.030"_s },
        { "date separator is a point", u"dd/mm"_s, tuesday, u"05.03"_s },
        { "quoted literals keep their letters", u"'Uhr' h \"am\" d"_s, tuesday, u"Uhr 9 am 5"_s },
        { "c with a time", u"c"_s, tuesday, u"05.03.2024 09:07:04"_s },
        { "c at midnight shows the date only", u"c"_s, EncodeDate(2024, 2, 29), u"29.02.2024"_s },
        { "the day 0", u"ddddd"_s, 0.0, u"30.12.1899"_s },
        { "Sunday", u"dddd"_s, EncodeDate(2024, 3, 10), u"Sonntag"_s },
        { "a stored value far outside the calendar", u"dd.mm.yyyy"_s, -7.5e303, u"--"_s },
        { "not a number", u"dd.mm.yyyy"_s, std::nan(""), u"--"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected);
    }
    // Day 0 is an ordinary date here, not a mark for an empty field.
    EXPECT_EQ(DateToStr(0), u"30.12.1899"_s);
    EXPECT_EQ(TimeToStr(0.25), u"06:00:00"_s);
}

TEST(Format, DatesAndTimesAreReadTolerantly)
{
    // Fixes the current year at 2024, because a missing year is taken from the clock and the
    // expected dates would otherwise change with time.
    SetClock([] { return EncodeDate(2024, 6, 1); });
    const struct
    {
        const char *name;
        QString text;
        bool ok;
        TDateTime expected;
    } dates[] = {
        { "German form", u"05.03.2024"_s, true, EncodeDate(2024, 3, 5) },
        { "no leading zeros and blanks", u" 5.3.2024 "_s, true, EncodeDate(2024, 3, 5) },
        { "two-digit year of this century", u"05.03.24"_s, true, EncodeDate(2024, 3, 5) },
        { "two-digit year of the last century", u"05.03.85"_s, true, EncodeDate(1985, 3, 5) },
        { "without a year: this year", u"5.3."_s, true, EncodeDate(2024, 3, 5) },
        { "ISO form", u"2024-03-05"_s, true, EncodeDate(2024, 3, 5) },
        { "the day 0", u"30.12.1899"_s, true, 0.0 },
        { "leap day", u"29.02.2024"_s, true, EncodeDate(2024, 2, 29) },
        { "no leap day in 2023", u"29.02.2023"_s, false, 0 },
        { "no 31 April", u"31.04.2024"_s, false, 0 },
        { "empty", QString(), false, 0 },
        { "text", u"gestern"_s, false, 0 },
    };
    for (const auto &c : dates) {
        SCOPED_TRACE(c.name);
        TDateTime value = -1;
        EXPECT_EQ(TryStrToDate(c.text, value), c.ok);
        // After a refusal value must still be the -1 set above. That also keeps a failure apart
        // from 30.12.1899, which is accepted and gives 0.
        EXPECT_EQ(value, c.ok ? c.expected : -1);
    }
    // Back to the real clock, so that later tests do not see June 2024.
    SetClock({});

    // The part after the comma is a fraction of a second, so ",5" means 500 milliseconds and not
    // 5.
    const struct
    {
        const char *name;
        QString text;
        bool ok;
        TDateTime expected;
    } times[] = {
        { "hours and minutes", u"6:00"_s, true, EncodeTime(6, 0) },
        { "with seconds", u"22:00:00"_s, true, EncodeTime(22, 0) },
        { "with milliseconds", u"23:59:59,5"_s, true, EncodeTime(23, 59, 59, 500) },
        { "no hour 24", u"24:00"_s, false, 0 },
        { "no minute 60", u"12:60"_s, false, 0 },
        { "a date is no time", u"05.03.2024"_s, false, 0 },
    };
    for (const auto &c : times) {
        SCOPED_TRACE(c.name);
        TDateTime value = -1;
        EXPECT_EQ(TryStrToTime(c.text, value), c.ok);
        if (c.ok) {
            // Most times of day are not exact as a double, so a difference of a few last bits is
            // allowed.
            EXPECT_DOUBLE_EQ(value, c.expected);
        }
    }
    TDateTime both;
    ASSERT_TRUE(TryStrToDateTime(u"05.03.2024 10:30:00"_s, both));
    EXPECT_DOUBLE_EQ(both, EncodeDateTime(2024, 3, 5, 10, 30));
}

// The shortest text that reads back as the same double, the extremes included.
TEST(Format, FloatsUseTheShortestGeneralFormThatReadsBack)
{
    // The form changes at two limits: from 0,00001 up to below 1E15 the text is fixed, outside
    // that it has an exponent. The number of digits is whatever it takes to read back: 0.1 + 0.2
    // needs 17, while the smallest subnormal, about 4.94E-324, is already identified by the single
    // digit in 5E-324.
    const struct
    {
        const char *name;
        double value;
        QString expected;
    } cases[] = {
        { "whole number without decimals", 19, u"19"_s },
        { "decimal comma", 7.5, u"7,5"_s },
        { "a latitude", 49.778611, u"49,778611"_s },
        { "binary noise is kept", 0.1 + 0.2, u"0,30000000000000004"_s },
        { "a third", 1.0 / 3, u"0,3333333333333333"_s },
        { "negative", -2.25, u"-2,25"_s },
        { "zero", 0, u"0"_s },
        { "smallest fixed value", 0.00001, u"0,00001"_s },
        { "below it: exponent", 0.0000015, u"1,5E-6"_s },
        { "15 integer digits stay fixed", 999999999999999.0, u"999999999999999"_s },
        { "17 significant digits", 123456789012345.67, u"123456789012345,67"_s },
        { "16 integer digits: exponent", 1e15, u"1E15"_s },
        { "large", 1.5e20, u"1,5E20"_s },
        { "largest double", std::numeric_limits<double>::max(), u"1,7976931348623157E308"_s },
        { "lowest double", std::numeric_limits<double>::lowest(), u"-1,7976931348623157E308"_s },
        { "smallest normal double", std::numeric_limits<double>::min(), u"2,2250738585072014E-308"_s },
        { "smallest subnormal double", std::numeric_limits<double>::denorm_min(), u"5E-324"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatToStr(c.value), c.expected);
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(c.expected, back));
        // Compared exactly and not with a tolerance, since a text with one digit too few would
        // miss the value only in its last bits.
        EXPECT_EQ(back, c.value);
    }
}

TEST(Format, NumbersAreReadTolerantly)
{
    // When both marks occur, the last one is the decimal mark: "1.234,5" and "1,234.5" both give
    // 1234.5. A point that occurs more than once can only separate thousands. Text that would give
    // infinity or not a number is refused, so an accepted value is finite.
    const struct
    {
        const char *name;
        QString text;
        bool ok;
        double expected;
    } floats[] = {
        { "decimal comma", u"7,5"_s, true, 7.5 },
        { "decimal point", u"7.5"_s, true, 7.5 },
        { "German thousands", u"1.234,5"_s, true, 1234.5 },
        { "English thousands", u"1,234.5"_s, true, 1234.5 },
        { "several thousands points", u"1.234.567"_s, true, 1234567 },
        { "exponent", u"1,5E-7"_s, true, 1.5e-7 },
        { "blanks around", u"  19 "_s, true, 19 },
        { "empty", QString(), false, 0 },
        { "text", u"neunzehn"_s, false, 0 },
        { "not finite", u"1E400"_s, false, 0 },
        { "nan", u"nan"_s, false, 0 },
    };
    for (const auto &c : floats) {
        SCOPED_TRACE(c.name);
        double value = -1;
        EXPECT_EQ(TryStrToFloat(c.text, value), c.ok);
        EXPECT_DOUBLE_EQ(value, c.ok ? c.expected : -1);
    }

    // Hexadecimal text is taken as a 32-bit pattern, so $FFFFFFFF becomes -1, while decimal text
    // must fit the signed range. That is why 2147483648 is refused although -2147483648 is
    // accepted.
    const struct
    {
        const char *name;
        QString text;
        bool ok;
        int expected;
    } ints[] = {
        { "decimal", u"42"_s, true, 42 },
        { "negative", u"-42"_s, true, -42 },
        { "dollar hexadecimal", u"$FF"_s, true, 255 },
        { "0x hexadecimal", u"0x1f"_s, true, 31 },
        { "0x alone is no number", u"0x"_s, false, 0 },
        { "eight hex digits wrap into the sign", u"$FFFFFFFF"_s, true, -1 },
        { "nine hex digits are too many", u"$100000000"_s, false, 0 },
        { "smallest", u"-2147483648"_s, true, INT_MIN },
        { "one above the largest", u"2147483648"_s, false, 0 },
        { "letter among digits", u"12a"_s, false, 0 },
        { "blanks around", u" 7 "_s, true, 7 },
    };
    for (const auto &c : ints) {
        SCOPED_TRACE(c.name);
        int value = -1;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok);
        // A refused text leaves the -1 from above in place, so a caller can set a default before
        // the call.
        EXPECT_EQ(value, c.ok ? c.expected : -1);
    }
    qint64 big = 0;
    EXPECT_TRUE(TryStrToInt64(u"4294967296"_s, big));
    // 4294967296 is 2^32, which a 32-bit result could not hold.
    EXPECT_EQ(big, 4294967296LL);
}

TEST(Format, FormatFollowsTheClassLibrary)
{
    // In "%.2d" the precision is the least number of digits, not counting the sign: -5 with three
    // digits is "-005". In "%.3e" it counts all significant digits, so 1234 becomes 1,23E+003. An
    // index such as "%1:s" picks an argument by its position from 0, and "%*d" takes its width
    // from the argument before the value: 4 and 7 give three blanks and a 7.
    const struct
    {
        const char *name;
        QString format;
        std::vector<QVariant> args;
        QString expected;
    } cases[] = {
        { "strings", u"%s, %s"_s, { u"Müller"_s, u"Anna"_s }, u"Müller, Anna"_s },
        { "least digits", u"%d:%.2d"_s, { 2, 5 }, u"2:05"_s },
        { "least digits after the sign", u"%.3d"_s, { -5 }, u"-005"_s },
        { "width, left and right", u"[%5s|%-5s]"_s, { u"ab"_s, u"cd"_s }, u"[   ab|cd   ]"_s },
        { "blank padded to six", u"%s%6s%s"_s, { u"a"_s, u" "_s, u"b"_s }, u"a      b"_s },
        { "hexadecimal", u"%x"_s, { 255 }, u"FF"_s },
        { "fixed with comma", u"%.2f"_s, { 1234.5 }, u"1234,50"_s },
        { "number with thousands", u"%n"_s, { 1234567.891 }, u"1.234.567,89"_s },
        { "amount", u"%m"_s, { QVariant::fromValue(Currency::FromRaw(12345600)) }, u"1.234,56 €"_s },
        { "negative amount", u"%m"_s, { -0.5 }, u"-0,50 €"_s },
        { "percent sign", u"100 %%"_s, {}, u"100 %"_s },
        { "indexes", u"%1:s %0:s"_s, { u"Welt"_s, u"Hallo"_s }, u"Hallo Welt"_s },
        { "width from the arguments", u"%*d"_s, { 4, 7 }, u"   7"_s },
        { "scientific", u"%.3e"_s, { 1234.0 }, u"1,23E+003"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString result;
        // Format is called with braced lists, whose length is fixed in the source, so the vector
        // is spread out by its size. The default branch passes exactly three arguments; a case
        // with four needs a branch of its own, or its last argument would be dropped.
        switch (c.args.size()) {
        case 0:
            result = Format(c.format, {});
            break;
        case 1:
            result = Format(c.format, { c.args[0] });
            break;
        case 2:
            result = Format(c.format, { c.args[0], c.args[1] });
            break;
        default:
            result = Format(c.format, { c.args[0], c.args[1], c.args[2] });
            break;
        }
        EXPECT_EQ(result, c.expected);
    }
    // Three separate failures: an argument of the wrong type, fewer arguments than placeholders,
    // and an unknown format letter.
    EXPECT_THROW(Format(u"%d"_s, { u"kein"_s }), EConvertError);
    EXPECT_THROW(Format(u"%s %s"_s, { u"eins"_s }), EConvertError);
    EXPECT_THROW(Format(u"%q"_s, { 1 }), EConvertError);
    // Sizes beyond a limit must raise before a text of that length is built, whether the number
    // stands in the format or comes from an argument. The second width does not even fit an int,
    // so reading its digits must not overflow either.
    const struct
    {
        const char *name;
        QString format;
    } unbounded[] = {
        { "width of two billion", u"%2000000000d"_s },
        { "width beyond int", u"%99999999999s"_s },
        { "precision of two billion", u"%.2000000000d"_s },
        { "width from a huge argument", u"%*d"_s },
        { "index from a negative argument", u"%*:d"_s },
    };
    for (const auto &c : unbounded) {
        SCOPED_TRACE(c.name);
        // The one format with a colon reads this argument as an index, where -3 is invalid; "%*d"
        // reads it as a width of two billion. The other formats already fail on their own numbers.
        const int argument = c.format.contains(u':') ? -3 : 2000000000;
        EXPECT_THROW(Format(c.format, { argument, 7 }), EConvertError);
    }
    // A width of 4096 is still allowed and is met exactly, with 4095 blanks before the 7, so the
    // limit may not be set below it.
    EXPECT_EQ(Format(u"%4096d"_s, { 7 }).size(), 4096);
}
