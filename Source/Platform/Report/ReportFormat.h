#pragma once
// German formatting of day numbers and numbers for reports, fixed and independent
// of the machine's locale: "dd.mm.yyyy", "hh:nn:ss", decimal comma, thousands point,
// German month and day names.
#include "Platform/Rtl/DateTime.h"

#include <QString>

namespace ReportFormat {

/// "Januar" .. "Dezember"; empty outside 1..12.
QString LongMonthName(int month);
/// "Jan", "Feb", "Mrz", .. "Dez" (the German short names of the Windows locale); empty outside 1..12.
QString ShortMonthName(int month);
/// 1 = Sunday .. 7 = Saturday, as the Pascal day of week: "Sonntag" .. "Samstag".
QString LongDayName(int dayOfWeek);
QString ShortDayName(int dayOfWeek);

/// Formats with the Pascal date-time specifiers, case-insensitive: d dd ddd dddd ddddd dddddd,
/// m mm mmm mmmm (minutes right after h or hh), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c;
/// "/" is the date separator ".", ":" the time separator; text in single or double quotes
/// is copied; any other character stands for itself.
QString FormatDateTime(const QString &format, TDateTime value);

/// "dd.mm.yyyy" of the whole-day part.
QString ShortDate(TDateTime value);
/// "hh:nn:ss" of the time of day.
QString LongTime(TDateTime value);

/// True when the value is 0 within one millisecond.
bool IsZeroDateTime(TDateTime value);
/// True for a value without date: whole-day part 0 (nothing stored) or the date editors'
/// empty value NoDate.
bool IsNullDay(TDateTime value);
/// Empty for a value without date (IsNullDay), "--" for the unlimited bounds (whole-day
/// parts 1 and 109574), else the whole-day part formatted with format.
QString FormatDateValue(const QString &format, TDateTime value);
/// Empty when IsZeroDateTime, else the absolute time fraction formatted with format.
QString FormatTimeValue(const QString &format, TDateTime value);

/// German number with thousands points and the given decimals (0..10), halves away from zero:
/// FormatNumber(1234.565, 2) is "1.234,57".
QString FormatNumber(double value, int decimals);

/// The text without carriage returns and line feeds at its end.
QString RemoveLineEndsAtEnd(QString text);

} // namespace ReportFormat
