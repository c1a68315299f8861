#pragma once
// Fixed German formatting and tolerant parsing of numbers, dates and times, in the
// forms of the class library the program was designed on ("dd.mm.yyyy", "hh:nn:ss",
// decimal comma). Nothing here depends on the machine's locale.
#include "Platform/Rtl/DateTime.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

// --- names --------------------------------------------------------------------

/// "Januar" … "Dezember" for 1 … 12; empty outside.
QString LongMonthName(int month);
/// "Jan" … "Dez" for 1 … 12; empty outside.
QString ShortMonthName(int month);
/// "Sonntag" … "Samstag" for 1 … 7 (the week starts on Sunday, as DayOfWeek counts).
QString LongDayName(int dayOfWeek);
/// "So" … "Sa" for 1 … 7.
QString ShortDayName(int dayOfWeek);

// --- dates and times ----------------------------------------------------------

inline constexpr auto ShortDateFormat = u"dd.mm.yyyy";
inline constexpr auto LongDateFormat = u"dddd, d. mmmm yyyy";
inline constexpr auto ShortTimeFormat = u"hh:nn";
inline constexpr auto LongTimeFormat = u"hh:nn:ss";

/// Formats value with the class library's pattern letters: d dd ddd dddd ddddd dddddd,
/// m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz,
/// t tt, c, "/" (date separator "."), ":" and quoted literals in '…' or "…".
QString FormatDateTime(const QString &format, TDateTime value);
/// "dd.mm.yyyy"; the day 0 is "30.12.1899".
QString DateToStr(TDateTime value);
/// "hh:nn:ss" of the time of day.
QString TimeToStr(TDateTime value);
/// The date, followed by a blank and the time unless the time is midnight.
QString DateTimeToStr(TDateTime value);

/// Reads "d.m.yyyy", "d.m.yy" (years within 50 of today), "d.m." (this year) and
/// "yyyy-mm-dd". Leaves result untouched and returns false for anything else.
bool TryStrToDate(const QString &text, TDateTime &result);
/// Reads "h:n", "h:n:s" and "h:n:s,z" (also with a point before the milliseconds).
bool TryStrToTime(const QString &text, TDateTime &result);
/// A date as TryStrToDate, optionally followed by blanks and a time as TryStrToTime.
bool TryStrToDateTime(const QString &text, TDateTime &result);

// --- numbers ------------------------------------------------------------------

/// General format with the fewest digits that TryStrToFloat reads back as the same double,
/// and a decimal comma: 19 gives "19", 7.5 "7,5", 1e20 "1E20", 0.0000015 "1,5E-6"; up to 15
/// integer digits without exponent.
QString FloatToStr(double value);
/// Reads a decimal comma or point, thousands separators of the other kind, and an
/// exponent. Rejects anything else and values that are not finite.
bool TryStrToFloat(const QString &text, double &result);
/// Decimal, or hexadecimal after "$", "0x" or "0X" (up to 8 digits, wrapping into the
/// sign as the class library does); an optional sign before either.
bool TryStrToInt(const QString &text, int &result);
/// As TryStrToInt with 64 bits (up to 16 hexadecimal digits).
bool TryStrToInt64(const QString &text, qint64 &result);

/// The class library's Format: "%[index:][-][width][.precision]type" with the types
/// d u x (integers), e f g n m (floating point, German separators; m is an amount
/// in euros) and s; "*" takes width or precision from the arguments; "%%" is "%".
/// Raises EConvertError when the format does not fit the arguments.
QString Format(const QString &format, std::initializer_list<QVariant> args);
