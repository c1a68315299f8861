/*
 * Pins the date type, a double that counts days from 30.12.1899 with the time of day as its
 * fraction. Encoding and decoding are checked around day 0, on negative days and at both ends of
 * the calendar. Two tests change state of the whole process, the replaceable clock and the TZ
 * variable, and each puts it back before it ends.
 */
#include "Platform/Rtl/DateTime.h"

#include <QDateTime>
#include <QThread>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

TEST(DateTime, DayNumbersMatchThePascalEpoch)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
    // The result for an impossible date is the same number as the real day 0, so it cannot be told
    // apart by value.
    EXPECT_EQ(EncodeDate(2023, 2, 29), 0.0); // no such day
    EXPECT_EQ(ToQDate(45351.75), QDate(2024, 2, 29));
    int h, m, s, ms;
    DecodeTime(45351.75, h, m, s, ms);
    // 0.75 of a day is 18 hours.
    EXPECT_EQ(h, 18);
    EXPECT_EQ(m, 0);
}

TEST(DateTime, NegativeDaysKeepTheTimeAsPositiveFraction)
{
    const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0);
    // The whole part is day -1 and the fraction counts forward from its midnight: 0.25 is 06:00.
    // Read as a plain number, -1.25 would be 18:00 on 28.12.1899.
    EXPECT_DOUBLE_EQ(v, -1.25);
    EXPECT_EQ(ToQDateTime(v), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(DateTime, ClockCanBeReplaced)
{
    SetClock([] { return EncodeDateTime(2024, 3, 5, 10, 30); });
    EXPECT_EQ(Today(), EncodeDate(2024, 3, 5));
    // An empty function brings the real clock back, for the check below and for later tests.
    SetClock({});
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

// The clock follows the local zone, also one half an hour off the hour; a changed zone counts
// from the next second on.
TEST(DateTime, NowIsTheLocalTime)
{
    const QByteArray zone = qgetenv("TZ");
    for (const char *z : { "Europe/Berlin", "America/St_Johns" }) {
        SCOPED_TRACE(z);
        qputenv("TZ", z);
        tzset();
        // Sleeps to the start of the next second, for example 750 ms when 250 have passed, so that
        // the new zone is in effect.
        QThread::msleep(static_cast<unsigned long>(1000 - QDateTime::currentMSecsSinceEpoch() % 1000));
        const TDateTime before = FromQDateTime(QDateTime::currentDateTime());
        const TDateTime now = Now();
        const TDateTime after = FromQDateTime(QDateTime::currentDateTime());
        EXPECT_LE(before, now);
        EXPECT_LE(now, after);
    }
    // A null value means TZ was not set, so it is removed instead of being set to an empty text.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeAsNoDay)
{
    const struct
    {
        const char *name;
        TDateTime value;
        bool calendar;
    } cases[] = {
        { "empty date editors' value", NoDate, true },
        { "31.12.9999 late evening", LastCalendarDay + 0.99, true },
        { "the day after 31.12.9999", LastCalendarDay + 1, false },
        { "before the empty value", NoDate - 1, false },
        { "stored garbage", -7.5e303, false },
        { "far future", 1e300, false },
        { "not a number", std::nan(""), false },
        { "infinity", HUGE_VAL, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCalendarValue(c.value), c.calendar);
        // Starting at -1 shows an output that was never written: the sum below is 0 only if the
        // decoders set the fields to zero.
        int y = -1, m = -1, d = -1, h = -1, n = -1, s = -1, ms = -1;
        DecodeDate(c.value, y, m, d);
        DecodeTime(c.value, h, n, s, ms);
        EXPECT_EQ(ToQDate(c.value).isValid(), c.calendar);
        EXPECT_EQ(ToQDateTime(c.value).isValid(), c.calendar);
        if (!c.calendar) {
            EXPECT_EQ(y + m + d + h + n + s + ms, 0);
        }
    }
    EXPECT_EQ(ToQDate(LastCalendarDay), QDate(9999, 12, 31));
}
