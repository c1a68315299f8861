#include "Platform/Rtl/DateTime.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// 30 Dec 1899 as a Julian day: a constant, so day numbers are right even during static initialisation.
constexpr qint64 BaseJulianDay = 2415019;
constexpr QDate BaseDate = QDate::fromJulianDay(BaseJulianDay);
constexpr double MSecsPerDay = 86400000.0;

std::function<TDateTime()> &clockOverride()
{
    static std::function<TDateTime()> c;
    return c;
}

// Splits a day number into whole days and milliseconds of the day; negative
// values carry the time as a positive fraction after the sign, as stored.
// False for a value outside the calendar (not a number, or years away from 1..9999),
// which would not fit the integer parts.
bool split(TDateTime value, qint64 &days, qint64 &msecs)
{
    days = 0;
    msecs = 0;
    if (!IsCalendarValue(value))
        return false;
    days = static_cast<qint64>(std::trunc(value));
    msecs = std::llround(std::fabs(value - static_cast<double>(days)) * MSecsPerDay);
    if (msecs >= 86400000) {
        msecs -= 86400000;
        days += value < 0 ? -1 : 1;
    }
    return true;
}

} // namespace

bool IsCalendarValue(TDateTime value)
{
    return value > NoDate - 1 && value < LastCalendarDay + 1; // false for NaN
}

TDateTime EncodeDate(int year, int month, int day)
{
    const QDate d(year, month, day);
    return d.isValid() ? static_cast<TDateTime>(BaseDate.daysTo(d)) : 0.0;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime d = EncodeDate(year, month, day);
    const TDateTime t = EncodeTime(hour, minute, second, msec);
    return d < 0 ? d - t : d + t;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 days, msecs;
    if (!split(value, days, msecs)) {
        year = month = day = 0;
        return;
    }
    BaseDate.addDays(days).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    qint64 days, msecs;
    split(value, days, msecs);
    hour = static_cast<int>(msecs / 3600000);
    minute = static_cast<int>(msecs / 60000 % 60);
    second = static_cast<int>(msecs / 1000 % 60);
    msec = static_cast<int>(msecs % 1000);
}

TDateTime DateOf(TDateTime value)
{
    return std::trunc(value);
}

TDateTime TimeOf(TDateTime value)
{
    return std::fabs(value - std::trunc(value));
}

QDate ToQDate(TDateTime value)
{
    qint64 days, msecs;
    if (!split(value, days, msecs))
        return {};
    return BaseDate.addDays(days);
}

QDateTime ToQDateTime(TDateTime value)
{
    qint64 days, msecs;
    if (!split(value, days, msecs))
        return {};
    return QDateTime(BaseDate.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

TDateTime FromQDate(const QDate &date)
{
    return date.isValid() ? static_cast<TDateTime>(BaseDate.daysTo(date)) : 0.0;
}

TDateTime FromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const QTime t = dateTime.time();
    const QDate d = dateTime.date();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime Now()
{
    if (clockOverride())
        return clockOverride()();
    // The local time's offset changes only at whole seconds: looked up once per second, as the
    // lookup asks the system's time zone each time (objects made by the thousand take their
    // defaults from here).
    constexpr qint64 MSecs = 86400000;
    constexpr qint64 UnixEpoch = 2440588 - BaseJulianDay; // 1 Jan 1970 as a day number
    const auto floorDiv = [](qint64 a, qint64 b) { return a / b - (a % b < 0 ? 1 : 0); };
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local qint64 offset = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (const qint64 thisSecond = floorDiv(utc, 1000); thisSecond != second) {
        second = thisSecond;
        offset = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
    }
    const qint64 local = utc + offset;
    const qint64 day = floorDiv(local, MSecs);
    // As EncodeDateTime gives it: the day plus the milliseconds of the day as a fraction.
    return static_cast<double>(UnixEpoch + day) + static_cast<double>(local - day * MSecs) / MSecsPerDay;
}

TDateTime Today()
{
    if (clockOverride())
        return DateOf(clockOverride()());
    // The date changes at local midnight only: while the coarse clock (read without asking the
    // hardware, a tick behind at most) stays within the day found last, that day holds.
    thread_local qint64 dayStarts = std::numeric_limits<qint64>::max();
    thread_local qint64 dayEnds = std::numeric_limits<qint64>::min();
    thread_local TDateTime today = 0;
    timespec coarse {};
    clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
    const qint64 msecs = qint64(coarse.tv_sec) * 1000 + coarse.tv_nsec / 1000000;
    if (msecs >= dayStarts && msecs < dayEnds)
        return today;
    today = DateOf(Now());
    const QDate date = ToQDate(today);
    dayStarts = date.startOfDay().toMSecsSinceEpoch();
    dayEnds = date.addDays(1).startOfDay().toMSecsSinceEpoch();
    return today;
}

void SetClock(std::function<TDateTime()> c)
{
    clockOverride() = std::move(c);
}
