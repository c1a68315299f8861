#pragma once
// Day numbers as the program stores and computes them: days since 30 Dec 1899,
// the time of day as the fraction. All conversions live here; nothing depends
// on the machine's time zone or locale.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <functional>

using TDateTime = double;

/// The date editors' empty value.
inline constexpr TDateTime NoDate = -700000.0;

/// 31.12.9999, the last day the calendar functions cover.
inline constexpr TDateTime LastCalendarDay = 2958465.0;
/// True for a day number from NoDate to the end of LastCalendarDay. Other values (not a
/// number, or far outside the calendar) decode as 0.0.0, an invalid QDate, and format as "--".
bool IsCalendarValue(TDateTime value);

/// A whole-day number for the calendar date, 0 for an invalid date.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second = 0, int msec = 0);
TDateTime EncodeDateTime(
    int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

QDate ToQDate(TDateTime value);
QDateTime ToQDateTime(TDateTime value);
TDateTime FromQDate(const QDate &date);
TDateTime FromQDateTime(const QDateTime &dateTime);

/// Current local date and time; tests replace the clock with SetClock.
TDateTime Now();
TDateTime Today();
void SetClock(std::function<TDateTime()> clock); // empty function: the system clock
