#include "Platform/Rtl/DateTime.h"

#include <gtest/gtest.h>

TEST(DateTime, DayNumbersMatchThePascalEpoch)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
    EXPECT_EQ(EncodeDate(2023, 2, 29), 0.0); // no such day
    EXPECT_EQ(ToQDate(45351.75), QDate(2024, 2, 29));
    int h, m, s, ms;
    DecodeTime(45351.75, h, m, s, ms);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(m, 0);
}

TEST(DateTime, NegativeDaysKeepTheTimeAsPositiveFraction)
{
    const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0);
    EXPECT_DOUBLE_EQ(v, -1.25);
    EXPECT_EQ(ToQDateTime(v), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(DateTime, ClockCanBeReplaced)
{
    SetClock([] { return EncodeDateTime(2024, 3, 5, 10, 30); });
    EXPECT_EQ(Today(), EncodeDate(2024, 3, 5));
    SetClock({});
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}
