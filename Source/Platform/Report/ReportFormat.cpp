/*
 * Renders day numbers and floating-point numbers as German text from constant tables and
 * separators. FormatDateTime is the core: it scans a format from left to right and appends the
 * text of each run of specifier letters. FormatDateValue and FormatTimeValue first pick off empty
 * and special values, then hand it just the whole day or just the time fraction. ShortDate and
 * LongTime supply its composite specifiers. FormatNumber stands apart and works on decimal digits
 * in text form. No function keeps state between calls.
 */
#include "Platform/Report/ReportFormat.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportFormat {

namespace {

const char16_t *const LongMonths[] = { u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli",
    u"August", u"September", u"Oktober", u"November", u"Dezember" };
const char16_t *const ShortMonths[]
    = { u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez" };
// Sunday comes first, so that a Pascal day of week minus 1 is the index; ShortDays has the same
// order.
const char16_t *const LongDays[]
    = { u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag" };
const char16_t *const ShortDays[] = { u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa" };

// Pads but never cuts: 7 gives "07", 123 stays "123". That is why the two-digit year is reduced
// with % 100 before the call.
QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

// Number of repetitions of c (case-insensitive) starting at i.
int runLength(const QString &format, qsizetype i, QChar c)
{
    int n = 0;
    // Only the character from the format is lowered, so c must already be lower case; an
    // upper-case c would never match.
    while (i + n < format.size() && format.at(i + n).toLower() == c)
        ++n;
    return n;
}

} // namespace

QString LongMonthName(int month)
{
    // The range check guards the array index; month 0 or 13 gives an empty text.
    return month >= 1 && month <= 12 ? QString::fromUtf16(LongMonths[month - 1]) : QString();
}

QString ShortMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(ShortMonths[month - 1]) : QString();
}

QString LongDayName(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(LongDays[dayOfWeek - 1]) : QString();
}

QString ShortDayName(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(ShortDays[dayOfWeek - 1]) : QString();
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    if (!IsCalendarValue(value))
        return u"--"_s;
    int year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    // QDate: Monday 1 .. Sunday 7; the Pascal numbering starts with Sunday.
    const int dayOfWeek = ToQDate(value).dayOfWeek() % 7 + 1;

    QString out;
    // Survives separators and quoted texts, so "hh:mm" prints minutes, while in "hh:nn mm" the n
    // clears it and mm is the month.
    bool afterHour = false; // "m" right after "h" means minutes
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = format.indexOf(c, i + 1);
            // Without a closing quote the rest of the format is copied literally and the loop
            // ends.
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int n = runLength(format, i, lc);
        bool wasHour = false;
        // The whole run is consumed, however long; six or more letters give the long form, such as
        // "Sonntag, 5. März 2023".
        if (lc == u'd') {
            if (n == 1)
                out += QString::number(day);
            else if (n == 2)
                out += twoDigits(day);
            else if (n == 3)
                out += ShortDayName(dayOfWeek);
            else if (n == 4)
                out += LongDayName(dayOfWeek);
            else if (n == 5)
                out += ShortDate(value);
            else
                out += LongDayName(dayOfWeek) + u", "_s + QString::number(day) + u". "_s
                    + LongMonthName(month) + u' ' + QString::number(year);
            i += n;
        } else if (lc == u'm') {
            // At most four letters are taken at once; a fifth m starts a new specifier on the next
            // pass. After an hour, two or more all mean padded minutes.
            const int take = std::min(n, 4);
            if (afterHour)
                out += take == 1 ? QString::number(minute) : twoDigits(minute);
            else if (take == 1)
                out += QString::number(month);
            else if (take == 2)
                out += twoDigits(month);
            else if (take == 3)
                out += ShortMonthName(month);
            else
                out += LongMonthName(month);
            i += take;
        } else if (lc == u'y') {
            out += n <= 2 ? twoDigits(year % 100) : QString::number(year).rightJustified(4, u'0');
            i += n;
        } else if (lc == u'h') {
            out += n == 1 ? QString::number(hour) : twoDigits(hour);
            i += std::min(n, 2);
            wasHour = true;
        } else if (lc == u'n') {
            out += n == 1 ? QString::number(minute) : twoDigits(minute);
            i += std::min(n, 2);
        } else if (lc == u's') {
            out += n == 1 ? QString::number(second) : twoDigits(second);
            i += std::min(n, 2);
        } else if (lc == u'z') {
            out += n >= 3 ? QString::number(msec).rightJustified(3, u'0') : QString::number(msec);
            i += n >= 3 ? 3 : 1;
        } else if (lc == u't') {
            out += n >= 2 ? LongTime(value) : twoDigits(hour) + u':' + twoDigits(minute);
            i += std::min(n, 2);
        } else if (lc == u'c') {
            out += ShortDate(value);
            // A value at exactly midnight prints as the date alone.
            if (TimeOf(value) != 0)
                out += u' ' + LongTime(value);
            ++i;
        } else if (c == u'/') {
            out += u'.';
            ++i;
        } else {
            // Appends c rather than lc, so that other characters, ":" among them, keep their case.
            out += c;
            ++i;
        }
        // Only letters count as the previous specifier, as in the Pascal run-time library.
        if (lc >= u'a' && lc <= u'z')
            afterHour = wasHour;
    }
    return out;
}

QString ShortDate(TDateTime value)
{
    int year, month, day;
    DecodeDate(value, year, month, day);
    return twoDigits(day) + u'.' + twoDigits(month) + u'.' + QString::number(year).rightJustified(4, u'0');
}

QString LongTime(TDateTime value)
{
    int hour, minute, second, msec;
    DecodeTime(value, hour, minute, second, msec);
    return twoDigits(hour) + u':' + twoDigits(minute) + u':' + twoDigits(second);
}

bool IsZeroDateTime(TDateTime value)
{
    // Scales days to milliseconds. The whole days count too, so a date at midnight is not zero
    // here.
    return std::fabs(value) * 86400000.0 < 1.0;
}

bool IsNullDay(TDateTime value)
{
    // Truncation is towards zero, so pure times such as 0.75 or -0.25 count as having no date.
    const double day = std::trunc(value);
    return day == 0 || day == NoDate;
}

QString FormatDateValue(const QString &format, TDateTime value)
{
    if (IsNullDay(value))
        return {};
    // Days before 30.12.1899 keep their sign.
    const double day = std::trunc(value);
    if (day == 1 || day == 109574)
        return u"--"_s;
    // Passes the truncated day, so time specifiers in the format print midnight.
    return FormatDateTime(format, day);
}

QString FormatTimeValue(const QString &format, TDateTime value)
{
    if (IsZeroDateTime(value))
        return {};
    // The sign is dropped because the fraction counts forward even on negative days: -1.25 gives
    // 0.25, which is 06:00.
    return FormatDateTime(format, std::fabs(value - std::trunc(value)));
}

QString FormatNumber(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 10);
    if (!std::isfinite(value))
        return QString::number(value);
    // Round in decimal text form so that 1.005 with two decimals gives 1,01 as written.
    const QString exact = QString::number(std::fabs(value), 'f', decimals + 3);
    // At least three decimals are always produced, so the point and the digit after the kept ones
    // exist. 2.5 with no decimals gives "2.500": digits is "2" and the deciding digit is 5.
    const qsizetype dot = exact.indexOf(u'.');
    QString digits = exact.left(dot) + exact.mid(dot + 1, decimals);
    const bool roundUp = exact.at(dot + 1 + decimals).digitValue() >= 5;
    if (roundUp) {
        // Carries through trailing nines. 999.995 with two decimals starts as "99999", becomes
        // "00000" and gets a leading 1: "100000", printed as "1.000,00".
        qsizetype k = digits.size() - 1;
        while (k >= 0 && digits.at(k) == u'9') {
            digits[k] = u'0';
            --k;
        }
        if (k < 0)
            digits.prepend(u'1');
        else
            digits[k] = QChar(digits.at(k).unicode() + 1);
    }
    // Split from the right, because the carry may have added a digit in front.
    const QString whole = digits.left(digits.size() - decimals);
    const QString frac = digits.right(decimals);
    QString grouped;
    for (qsizetype k = 0; k < whole.size(); ++k) {
        // Counts the digits still to come: 1234567 gets points before the 2 and the 5. The test k
        // > 0 keeps "123" from starting with a point.
        if (k > 0 && (whole.size() - k) % 3 == 0)
            grouped += u'.';
        grouped += whole.at(k);
    }
    if (decimals > 0)
        grouped += u',' + frac;
    // Tested on the rounded digits, so -0.004 with two decimals prints "0,00" without a minus.
    const bool allZero = std::all_of(digits.begin(), digits.end(), [](QChar d) { return d == u'0'; });
    if (value < 0 && !allZero)
        grouped.prepend(u'-');
    return grouped;
}

QString RemoveLineEndsAtEnd(QString text)
{
    // Strips any mix of the two characters and stops at the first other one, even a space. The
    // emptiness test must come first, as back() needs a character.
    while (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.chop(1);
    return text;
}

} // namespace ReportFormat
