/*
 * Checks helpers that calculate with dates and times, test them and turn them into display text. A
 * date-time is a floating-point number with the day in the whole part and the time of day in the
 * fraction, so most tests build their values with one small encoding function and compare
 * calculated times with a tolerance. Zero has a special role throughout: depending on the helper
 * it stands for no date, no time or no anniversary found. Most tests run through a table whose row
 * name is shown when a check fails.
 */
#include "Core/u_Utilities.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One day is 1.0 and has 24 * 60 * 60 * 1000 = 86400000 milliseconds.
constexpr double OneMillisecond = 1.0 / 86400000.0;

// Takes no seconds. Tests that need them add a fraction of a day, such as 59.0 / 86400.
TDateTime at(int y, int m, int d, int hh = 0, int nn = 0)
{
    return EncodeDateTime(y, m, d, hh, nn);
}

} // namespace

TEST(DateUtils, ArithmeticOfTimes)
{
    // The day part decides how a subtraction crosses midnight. 00:15 minus 30 minutes is -15
    // minutes, which wraps to 23:45 if there is no day but moves a real date to the day before.
    // Adding 26:30 to 10:00 gives 36:30, which is 12:30 on the next day.
    const struct
    {
        const char *name;
        TDateTime actual, expected;
    } cases[] = {
        { "minus 30 minutes from 00:15 without a day wraps to 23:45 of day 0",
            IncTimeMinutes(-30, EncodeTime(0, 15)), EncodeTime(23, 45) },
        { "minus 30 minutes from 00:15 of a date is 23:45 of the day before",
            IncTimeMinutes(-30, at(2024, 3, 5, 0, 15)), at(2024, 3, 4, 23, 45) },
        { "hours beyond a day add days", IncTime(26, 30, at(2024, 3, 5, 10, 0)), at(2024, 3, 6, 12, 30) },
        { "midnight", MinutesToTime(0), 0.0 },
        { "01:30", MinutesToTime(90), EncodeTime(1, 30) },
        { "the end of the day", MinutesToTime(1440), 1.0 },
        { "a zero time gets one second", NonZeroTime(0.0), EncodeTime(0, 0, 1) },
        { "a real time stays", NonZeroTime(EncodeTime(8, 0)), EncodeTime(8, 0) },
        { "date part toward zero", DatePartOf(at(2024, 3, 5, 18, 0)), at(2024, 3, 5) },
        { "zero to the empty value", ZeroToNullDate(0.0), NoDate },
        { "the empty value to zero", NullDateToZero(NoDate), 0.0 },
        { "a date stays", NullDateToZero(at(2024, 3, 5)), at(2024, 3, 5) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Most times have no exact binary fraction, so equality would fail on rounding. A tenth of
        // a millisecond is far below the smallest step used in the table.
        EXPECT_NEAR(c.actual, c.expected, OneMillisecond / 10);
    }
    // Each half hour must decode to exactly its own minutes, without slipping to a minute earlier
    // through rounding. Step 48 is 1440 minutes, the value 1.0, whose time of day is 00:00 again,
    // hence the expected 0.
    for (int i = 0; i <= 48; ++i) {
        int h, m, s, ms;
        DecodeTime(MinutesToTime(30 * i), h, m, s, ms);
        EXPECT_EQ(h * 60 + m, i == 48 ? 0 : 30 * i);
    }
}

TEST(DateUtils, TestsOfDatesAndTimes)
{
    // The empty value NoDate and the zero date are different things: only the first is invalid. At
    // the upper end the whole last day of 9999 is valid and the day after it is not.
    EXPECT_FALSE(IsValidDateValue(NoDate));
    EXPECT_TRUE(IsValidDateValue(0.0));
    EXPECT_TRUE(IsValidDateValue(at(2024, 2, 29)));
    EXPECT_TRUE(IsValidDateValue(at(9999, 12, 31, 23, 59)));
    EXPECT_FALSE(IsValidDateValue(at(9999, 12, 31) + 1));
    EXPECT_FALSE(IsValidDateValue(1e300));
    EXPECT_EQ(ValidDateOrNull(NoDate), 0.0);
    EXPECT_EQ(ValidDateOrNull(at(2024, 3, 5)), at(2024, 3, 5));

    EXPECT_TRUE(IsZeroDateTime(0.0));
    // Half a millisecond still counts as zero and two milliseconds do not. A value of 1.0 has the
    // time 00:00 but a day part, so it is not zero.
    EXPECT_TRUE(IsZeroDateTime(OneMillisecond / 2));
    EXPECT_FALSE(IsZeroDateTime(EncodeTime(0, 0, 0, 2)));
    EXPECT_FALSE(IsZeroDateTime(1.0));

    EXPECT_TRUE(IsSameCalendarDay(at(2024, 3, 5, 0, 1), at(2024, 3, 5, 23, 59)));
    EXPECT_FALSE(IsSameCalendarDay(at(2024, 3, 5, 23, 59), at(2024, 3, 6)));
    // Only the time of day counts here, so the different dates do not matter, and 59 seconds apart
    // is still the same time while a full minute is not.
    EXPECT_TRUE(IsSameTimeOfDay(at(2024, 3, 5, 10, 0), at(2020, 1, 1, 10, 0) + 59.0 / 86400));
    EXPECT_FALSE(IsSameTimeOfDay(at(2024, 3, 5, 10, 0), at(2024, 3, 5, 10, 1)));
    EXPECT_EQ(MinuteDistance(at(2024, 3, 5, 10, 0), at(2024, 3, 4, 9, 30)), 24 * 60 + 30);

    // Values less than a millisecond apart compare as equal, so rounding does not decide the
    // order. Otherwise the sign tells whether the first argument is later (1) or earlier (-1).
    EXPECT_EQ(CompareDateTimeValues(1000.5, 1000.5 + OneMillisecond / 2), 0);
    EXPECT_EQ(CompareDateTimeValues(1000.5 + 2 * OneMillisecond, 1000.5), 1);
    EXPECT_EQ(CompareDateTimeValues(1000.5, 1000.5 + 2 * OneMillisecond), -1);
}

// The yes/no answer agrees with the anniversary that is found, for every day of a leap
// year as the date and periods within one year, across one new year and over several.
TEST(DateUtils, AnniversaryInPeriodAgreesWithTheAnniversaryFound)
{
    const struct
    {
        const char *name;
        TDateTime from, to;
    } periods[] = {
        { "within one year", at(2023, 3, 10), at(2023, 9, 20) },
        { "across new year", at(2023, 11, 15), at(2024, 2, 10) },
        { "across new year, to before from in the calendar", at(2023, 6, 1), at(2024, 3, 1) },
        { "over two new years", at(2020, 6, 1), at(2022, 3, 1) },
        { "over many years", at(2001, 12, 31), at(2010, 1, 1) },
    };
    for (const auto &p : periods) {
        SCOPED_TRACE(p.name);
        int mismatches = 0;
        // Whole days are exact in a double, so adding 1 does not drift and the loop reaches all
        // 366 days, 29 February included. Mismatches are counted, which gives one failure per
        // period and not one per day.
        for (TDateTime date = at(2000, 1, 1); date <= at(2000, 12, 31); date += 1)
            if (IsAnniversaryInPeriod(date, p.from, p.to)
                != (GetAnniversaryInPeriod(date, p.from, p.to) != 0))
                ++mismatches;
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(DateUtils, PeriodsAndAnniversaries)
{
    // Both ends are compared by day, so 08:00 lies in a period that starts at 12:00 on the same
    // date. A zero start fails the plain period test, but the anniversary test accepts it as a
    // very early date. A zero end lies before the start, so both answers are no.
    const struct
    {
        const char *name;
        TDateTime date, from, to;
        bool inPeriod, anniversaryInPeriod;
    } cases[] = {
        { "inside", at(2024, 3, 5), at(2024, 3, 1), at(2024, 3, 31), true, true },
        { "first day with a time", at(2024, 3, 1, 8, 0), at(2024, 3, 1, 12, 0), at(2024, 3, 31), true, true },
        { "from is the zero date", at(2024, 3, 5), 0.0, at(2024, 3, 31), false, true },
        { "to is the zero date", at(2024, 3, 5), at(2024, 3, 1), 0.0, false, false },
        { "anniversary across new year", at(1990, 1, 2), at(2023, 12, 20), at(2024, 1, 10), false, true },
        { "anniversary outside across new year", at(1990, 2, 2), at(2023, 12, 20), at(2024, 1, 10), false,
            false },
        { "a period of more than a year holds every anniversary", at(1990, 4, 1), at(2020, 6, 1),
            at(2022, 3, 1), false, true },
        { "from after to", at(2024, 3, 5), at(2024, 3, 31), at(2024, 3, 1), false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDateInPeriod(c.date, c.from, c.to), c.inPeriod);
        EXPECT_EQ(IsAnniversaryInPeriod(c.date, c.from, c.to), c.anniversaryInPeriod);
    }

    // A period that spans two or more calendar years holds every anniversary (the case of
    // 1 April above): the anniversary is found too.
    EXPECT_EQ(GetAnniversaryInPeriod(at(1990, 4, 1), at(2020, 6, 1), at(2022, 3, 1)), at(2021, 4, 1));

    // Someone born on 29 February has the anniversary on 1 March in a year without that day, and
    // on the day itself in a leap year.
    const TDateTime leapBirthday = at(2004, 2, 29);
    EXPECT_EQ(GetAnniversaryInPeriod(leapBirthday, at(2023, 2, 25), at(2023, 3, 5)), at(2023, 3, 1));
    EXPECT_EQ(GetAnniversaryInPeriod(leapBirthday, at(2024, 2, 25), at(2024, 3, 5)), at(2024, 2, 29));
    EXPECT_EQ(GetAnniversaryInPeriod(at(1990, 7, 1), at(2024, 2, 25), at(2024, 3, 5)), 0.0);
    // The period crosses new year, so the anniversary has to be looked for in both years: 2
    // January 2023 lies before the start, 2 January 2024 is inside.
    EXPECT_EQ(GetAnniversaryInPeriod(at(1990, 1, 2), at(2023, 12, 20), at(2024, 1, 10)), at(2024, 1, 2));
    EXPECT_EQ(AnniversaryInYear(2023, leapBirthday), at(2023, 3, 1));
    // Years outside 1 to 9999 have no anniversary, and the result is zero, not an error.
    EXPECT_EQ(AnniversaryInYear(0, leapBirthday), 0.0);
    EXPECT_EQ(AnniversaryInYear(10000, leapBirthday), 0.0);
    EXPECT_EQ(AnniversaryInYear(2024, 0.75), 0.0); // no day part

    EXPECT_EQ(AgeInYears(at(2024, 3, 4), at(2006, 3, 5)), 17); // the day before the birthday
    EXPECT_EQ(AgeInYears(at(2024, 3, 5), at(2006, 3, 5)), 18);
    // A missing birth date gives age 0 and not the years counted from day zero.
    EXPECT_EQ(AgeInYears(at(2024, 3, 5), 0.0), 0);
}

TEST(DateUtils, DisplayTexts)
{
    // Day numbers 1 and 109574 mark an open period and show as dashes, also with a time attached.
    // A zero day gives an empty text even if there is a time. For time texts only a value that is
    // zero as a whole is empty, so midnight of a real date still shows 00:00.
    const struct
    {
        const char *name;
        QString actual, expected;
    } cases[] = {
        { "no date", DateToDisplayStr(0.0), QString() },
        { "no date with a time", DateToDisplayStr(0.5), QString() },
        { "open period begin", DateToDisplayStr(1.0), u"--"_s },
        { "open period end", DateToDisplayStr(109574.0), u"--"_s },
        { "a date", DateToDisplayStr(at(2024, 3, 5, 10, 0)), u"05.03.2024"_s },
        { "formatted date", FormatDateValue(u"dddd, d. mmmm"_s, at(2024, 3, 5, 10, 0)),
            u"Dienstag, 5. März"_s },
        { "formatted open period", FormatDateValue(u"yyyy"_s, 109574.5), u"--"_s },
        { "zero time", FormatTimeValue(u"hh:nn"_s, 0.0), QString() },
        { "time of a date", FormatTimeValue(u"hh:nn"_s, at(2024, 3, 5, 10, 30)), u"10:30"_s },
        { "midnight of a date is a time", FormatTimeValue(u"hh:nn"_s, at(2024, 3, 5)), u"00:00"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(DateUtils, CreatedAndChangedText)
{
    // The text depends on the distance between both moments. A change on the same day shows both
    // times, a change on another day shows only the dates, and a change 30 seconds after creation
    // is not mentioned.
    const struct
    {
        const char *name;
        TDateTime created, changed;
        QString expected;
    } cases[] = {
        { "changed later that day", at(2024, 3, 5, 10, 0), at(2024, 3, 5, 10, 30),
            u"Erstellt am: 05.03.2024 - 10:00      Geändert um: 10:30"_s },
        { "changed on another day", at(2024, 3, 5, 10, 0), at(2024, 3, 7, 10, 0),
            u"Erstellt am: 05.03.2024      Geändert am: 07.03.2024"_s },
        { "not changed after creation", at(2024, 3, 5, 10, 0), at(2024, 3, 5, 10, 0) + 30.0 / 86400,
            u"Erstellt am: 05.03.2024"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildCreatedChangedText(c.created, c.changed), c.expected);
    }
}

TEST(DateUtils, HalfHourItems)
{
    QComboBox combo;
    // The old entry must be gone after filling: 49 items are expected, from 00:00 to 24:00 in half
    // hours, and 50 would mean that it was kept.
    combo.addItem(u"alt"_s);
    FillHalfHourTimeItems(&combo);
    ASSERT_EQ(combo.count(), 49);
    EXPECT_EQ(combo.itemText(0), u"00:00"_s);
    EXPECT_EQ(combo.itemText(1), u"00:30"_s);
    EXPECT_EQ(combo.itemText(48), u"24:00"_s);
    for (int i = 0; i < combo.count(); ++i) {
        // The value stored with an item is its minutes since midnight, so row 3 holds 90 for 01:30
        // and the last row holds 1440, not 0.
        EXPECT_EQ(combo.itemData(i, TimeItemValueRole).toInt(), 30 * i);
        EXPECT_EQ(combo.itemData(i, TimeItemImageIndexRole).toInt(), i);
    }
    // A null combo box is accepted, and the call has to return without touching it.
    FillHalfHourTimeItems(nullptr);
}
