/*
 * Turns dates, numbers and amounts into German text and parses typed text back. FormatDateTime
 * decodes a day number into DateParts, then appendFormat walks the pattern and calls itself for
 * composite tokens; DateToStr, TimeToStr and DateTimeToStr are fixed patterns on top. Format reads
 * a percent-style template and shares the number formatters with FloatToStr. The TryStrTo
 * functions return false on bad input and leave the caller's result as it was, while Format raises
 * EConvertError when template and arguments do not fit. Decimal comma and thousands point are
 * hard-coded here.
 */
#include "Platform/Rtl/Format.h"

#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/Exception.h"

#include <QLocale>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const std::array<QString, 12> LongMonthNames = {
    u"Januar"_s,
    u"Februar"_s,
    u"März"_s,
    u"April"_s,
    u"Mai"_s,
    u"Juni"_s,
    u"Juli"_s,
    u"August"_s,
    u"September"_s,
    u"Oktober"_s,
    u"November"_s,
    u"Dezember"_s,
};
const std::array<QString, 12> ShortMonthNames = {
    u"Jan"_s,
    u"Feb"_s,
    u"Mrz"_s,
    u"Apr"_s,
    u"Mai"_s,
    u"Jun"_s,
    u"Jul"_s,
    u"Aug"_s,
    u"Sep"_s,
    u"Okt"_s,
    u"Nov"_s,
    u"Dez"_s,
};
// Sunday comes first because decode numbers the days of the week from Sunday = 1.
const std::array<QString, 7> LongDayNames = {
    u"Sonntag"_s,
    u"Montag"_s,
    u"Dienstag"_s,
    u"Mittwoch"_s,
    u"Donnerstag"_s,
    u"Freitag"_s,
    u"Samstag"_s,
};
const std::array<QString, 7> ShortDayNames
    = { u"So"_s, u"Mo"_s, u"Di"_s, u"Mi"_s, u"Do"_s, u"Fr"_s, u"Sa"_s };

// The name for a number counted from 1; empty outside.
template <size_t N> QString nameAt(const std::array<QString, N> &names, int number)
{
    return number >= 1 && number <= static_cast<int>(N) ? names[static_cast<size_t>(number - 1)] : QString();
}

// The sign goes before the zeros: -5 with three digits is "-005". Negative input occurs for years
// too, as NoDate decodes to a date before year 1.
QString pad(qint64 value, int digits)
{
    const QString s = QString::number(value < 0 ? -value : value).rightJustified(digits, u'0');
    return value < 0 ? u'-' + s : s;
}

struct DateParts
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0, dayOfWeek = 1;
};

DateParts decode(TDateTime value)
{
    DateParts p;
    DecodeDate(value, p.year, p.month, p.day);
    DecodeTime(value, p.hour, p.minute, p.second, p.msec);
    const QDate d = ToQDate(value);
    // QDate counts Monday = 1 to Sunday = 7. The remainder turns Sunday into 0, so it becomes 1,
    // and Saturday, 6, becomes 7.
    p.dayOfWeek = d.isValid() ? d.dayOfWeek() % 7 + 1 : 1;
    return p;
}

// Reads the pattern run by run: equal neighbouring characters form one token and the length of the
// run picks the form, so on the 5th d gives 5, dd gives 05, ddd the short and dddd the long day
// name. Letters count in either case, but a change of case ends a run.
void appendFormat(QString &out, QStringView format, const DateParts &p, int depth)
{
    if (depth > 2) // the nested formats are fixed; this only stops a runaway recursion
        return;
    QChar lastToken;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar starter = format[i];
        QChar token = starter.toUpper();
        if (token >= u'A' && token <= u'Z') {
            // An M means minutes when the letter token before it was H, so "hh:mm" is a time and
            // "dd.mm" a date. Separators leave lastToken alone. The M is stored as N, so a further
            // M after it is a month again.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        qsizetype count = 1;
        while (i + count < format.size() && format[i + count] == starter)
            ++count;
        switch (token.unicode()) {
        case u'Y':
            out += count <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            break;
        case u'M':
            if (count == 1)
                out += QString::number(p.month);
            else if (count == 2)
                out += pad(p.month, 2);
            else if (count == 3)
                out += ShortMonthName(p.month);
            else
                out += LongMonthName(p.month);
            break;
        // Five letters insert the short date format and six or more the long one, each one level
        // deeper.
        case u'D':
            if (count == 1)
                out += QString::number(p.day);
            else if (count == 2)
                out += pad(p.day, 2);
            else if (count == 3)
                out += ShortDayName(p.dayOfWeek);
            else if (count == 4)
                out += LongDayName(p.dayOfWeek);
            else
                appendFormat(out, count == 5 ? ShortDateFormat : LongDateFormat, p, depth + 1);
            break;
        case u'H':
            out += count == 1 ? QString::number(p.hour) : pad(p.hour, 2);
            break;
        case u'N':
            out += count == 1 ? QString::number(p.minute) : pad(p.minute, 2);
            break;
        case u'S':
            out += count == 1 ? QString::number(p.second) : pad(p.second, 2);
            break;
        case u'Z':
            out += count == 1 ? QString::number(p.msec) : pad(p.msec, 3);
            break;
        case u'T':
            appendFormat(out, count == 1 ? ShortTimeFormat : LongTimeFormat, p, depth + 1);
            break;
        case u'C':
            appendFormat(out, ShortDateFormat, p, depth + 1);
            // At midnight the date stands alone. Milliseconds are not looked at, so half a second
            // past midnight shows no time either.
            if (p.hour != 0 || p.minute != 0 || p.second != 0) {
                out += u' ';
                appendFormat(out, LongTimeFormat, p, depth + 1);
            }
            break;
        case u'/':
            // A slash stands for the date separator, a point in German.
            out += QString(count, u'.');
            break;
        case u'\'':
        case u'"': {
            // Quoted text is copied without looking for tokens, up to the next quote of the same
            // kind; an unclosed quote runs to the end of the pattern. This branch moves i past the
            // closing quote itself, so it must skip the common step at the end of the loop.
            const qsizetype end = format.indexOf(starter, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = end < 0 ? stop : stop + 1;
            continue;
        }
        default:
            // Copied from the pattern, not from token, which is upper case by now.
            out += format.mid(i, count);
            break;
        }
        i += count;
    }
}

// Two-digit years lie within 50 years of today.
int expandYear(int twoDigits)
{
    int currentYear, month, day;
    DecodeDate(Today(), currentYear, month, day);
    // Starts in the current century and moves by one century if needed, which gives the years from
    // 49 back to 50 ahead. In 2024, 74 becomes 2074 and 75 becomes 1975; in 2060, 05 starts as
    // 2005 and becomes 2105.
    int year = currentYear / 100 * 100 + twoDigits;
    if (year > currentYear + 50)
        year -= 100;
    else if (year <= currentYear - 50)
        year += 100;
    return year;
}

// Takes an optional sign, then decimal digits, or hexadecimal ones after $ or 0x. The value is
// built as an unsigned magnitude, so the smallest T can be read without signed overflow.
// maxHexDigits is the width of T in hexadecimal digits.
template <class T> bool parseInteger(QString s, T &result, int maxHexDigits)
{
    using U = std::make_unsigned_t<T>;
    s = s.trimmed();
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s.remove(0, 1);
    } else if (s.size() >= 3 && (s.startsWith(u"0x"_s) || s.startsWith(u"0X"_s))) {
        base = 16;
        s.remove(0, 2);
    }
    if (s.isEmpty())
        return false;
    // The test against 127 must come first, as the std functions are defined for unsigned char
    // values, not for all of UTF-16. A second sign or an inner blank is refused here too.
    for (QChar c : s)
        if (c.unicode() > 127 || !(base == 16 ? std::isxdigit(c.unicode()) : std::isdigit(c.unicode())))
            return false;
    bool ok = false;
    if (base == 16) {
        // Counts digits, not value: leading zeros can make a small number too long. Within the
        // limit the bits are taken as they are, so $FFFFFFFF read as an int is -1.
        if (s.size() > maxHexDigits)
            return false;
        const U bits = static_cast<U>(s.toULongLong(&ok, 16));
        if (!ok)
            return false;
        result = static_cast<T>(negative ? U(0) - bits : bits); // wraps into the sign like the class library
        return true;
    }
    const qulonglong magnitude = s.toULongLong(&ok, 10);
    if (!ok)
        return false;
    // The negative range reaches one further: for an int, 2147483648 passes with a minus sign and
    // fails without.
    const auto max = static_cast<qulonglong>(std::numeric_limits<T>::max());
    if (magnitude > max + (negative ? 1 : 0))
        return false;
    result = negative ? static_cast<T>(U(0) - static_cast<U>(magnitude)) : static_cast<T>(magnitude);
    return true;
}

// The fewest significant digits that read back as the same double.
constexpr int ShortestDigits = -1;

// Significant digits (no trailing zeros) and the decimal exponent of the first one; precision
// ShortestDigits gives the shortest round-trip form.
void decimalDigits(double magnitude, int precision, QString &digits, int &exponent)
{
    // The 'e' format counts the digits after the point, one fewer than the significant ones.
    // 1234.5 gives 1.2345e+03, hence digits 12345 and exponent 3. The exponent is read after
    // rounding because rounding can raise it: 9.99 to two digits is 1.0e+01.
    const QString e = QString::number(magnitude, 'e',
        precision == ShortestDigits ? int(QLocale::FloatingPointShortest) : std::clamp(precision, 1, 18) - 1);
    const qsizetype ePos = e.indexOf(u'e');
    digits = e.left(ePos);
    digits.remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    exponent = e.mid(ePos + 1).toInt();
}

// fixedUpTo: the number of integer digits up to which the value is written without exponent.
QString generalFormat(double value, int precision, int minExponentDigits, int fixedUpTo)
{
    // NaN and infinity have no decimal exponent, so they must leave before decimalDigits looks for
    // one.
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-INF"_s : u"INF"_s;
    if (value == 0)
        return u"0"_s;
    QString digits;
    int exponent;
    decimalDigits(std::fabs(value), precision, digits, exponent);
    QString out;
    // The number has exponent + 1 integer digits. Digits 12345 with exponent 3 give 1234,5; digits
    // 12 with exponent 3 are filled up to 1200; digits 12 with exponent -3 get two zeros after the
    // comma, 0,0012. With fixedUpTo 15, ten to the 14th is written out and ten to the 15th becomes
    // 1E15.
    if (exponent >= -5 && exponent < fixedUpTo) {
        QString whole, fraction;
        if (exponent >= 0) {
            whole = digits.left(exponent + 1).leftJustified(exponent + 1, u'0');
            fraction = digits.mid(exponent + 1);
        } else {
            whole = u"0"_s;
            fraction = QString(-exponent - 1, u'0') + digits;
        }
        out = fraction.isEmpty() ? whole : whole + u',' + fraction;
    } else {
        out = digits.left(1);
        if (digits.size() > 1)
            out += u',' + digits.mid(1);
        out += u'E';
        if (exponent < 0)
            out += u'-';
        out += QString::number(std::abs(exponent)).rightJustified(minExponentDigits, u'0');
    }
    return value < 0 ? u'-' + out : out;
}

// Sets a point where the digits still to come are a multiple of three. Expects digits without a
// sign: a minus would be counted, and -123 would become -.123.
QString groupThousands(const QString &whole)
{
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += whole.at(i);
    }
    return grouped;
}

QString fixedFormat(double value, int decimals, bool thousands)
{
    QString s = QString::number(std::fabs(value), 'f', std::clamp(decimals, 0, 18));
    const qsizetype dot = s.indexOf(u'.');
    QString whole = dot < 0 ? s : s.left(dot);
    const QString fraction = dot < 0 ? QString() : s.mid(dot + 1);
    if (thousands)
        whole = groupThousands(whole);
    s = fraction.isEmpty() ? whole : whole + u',' + fraction;
    // The rounded text decides on the sign: -0.004 with two decimals is 0,00 without a minus,
    // -0.006 is -0,01.
    const bool negative = value < 0 && s.contains(QRegularExpression(u"[1-9]"_s));
    return negative ? u'-' + s : s;
}

QString scientificFormat(double value, int precision)
{
    // For these values generalFormat returns its word before it uses the other arguments.
    if (!std::isfinite(value))
        return generalFormat(value, precision, 3, precision);
    QString digits;
    int exponent = 0;
    if (value != 0)
        decimalDigits(std::fabs(value), precision, digits, exponent);
    // Puts back the zeros that decimalDigits strips: with precision 3, 1000 gives 1,00E+003. For
    // zero, digits is still empty and is filled with zeros.
    digits = digits.leftJustified(std::max(precision, 1), u'0');
    QString out = digits.left(1);
    if (digits.size() > 1)
        out += u',' + digits.mid(1);
    out += exponent < 0 ? u"E-"_s : u"E+"_s;
    out += QString::number(std::abs(exponent)).rightJustified(3, u'0');
    return value < 0 ? u'-' + out : out;
}

// Bool and the floating-point types are not listed, so Format raises for them under %d, %u, %x and
// * instead of converting.
bool isIntegral(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isNumeric(const QVariant &v)
{
    return isIntegral(v) || v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float
        || v.metaType() == QMetaType::fromType<Currency>();
}

// Callers rely on this not returning: take would otherwise read beyond the arguments.
[[noreturn]] void formatError(const QString &format)
{
    throw EConvertError(u"Das Format '%1' ist ungültig oder passt nicht zu den Argumenten."_s.arg(format));
}

} // namespace

QString LongMonthName(int month)
{
    return nameAt(LongMonthNames, month);
}

QString ShortMonthName(int month)
{
    return nameAt(ShortMonthNames, month);
}

// Expects Sunday = 1 to Saturday = 7, not QDate's count from Monday.
QString LongDayName(int dayOfWeek)
{
    return nameAt(LongDayNames, dayOfWeek);
}

QString ShortDayName(int dayOfWeek)
{
    return nameAt(ShortDayNames, dayOfWeek);
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    // NoDate itself passes this check and is formatted as a date, so a caller who wants an empty
    // text for it has to test for it first.
    if (!IsCalendarValue(value))
        return u"--"_s;
    QString out;
    appendFormat(out, format, decode(value), 0);
    return out;
}

QString DateToStr(TDateTime value)
{
    return FormatDateTime(QString::fromUtf16(ShortDateFormat), value);
}

QString TimeToStr(TDateTime value)
{
    return FormatDateTime(QString::fromUtf16(LongTimeFormat), value);
}

QString DateTimeToStr(TDateTime value)
{
    // The time is left out at midnight; TryStrToDateTime likewise accepts a date alone.
    return FormatDateTime(u"c"_s, value);
}

// Reads 24.12.2024, 24.12.24, 24.12. and 24.12 as well as 2024-12-24.
bool TryStrToDate(const QString &text, TDateTime &result)
{
    static const QRegularExpression german(uR"(^(\d{1,2})\.(\d{1,2})(?:\.(\d{4}|\d{2})?)?$)"_s);
    static const QRegularExpression iso(uR"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"_s);
    const QString s = text.trimmed();
    int year, month, day;
    if (const auto m = german.match(s); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        const QString y = m.captured(3);
        if (y.isEmpty()) {
            // Today's month and day go into throwaway variables so that the typed ones are kept.
            // Without a year, 29.2. is valid in leap years only.
            int d, mo;
            DecodeDate(Today(), year, mo, d);
        } else {
            year = y.size() == 2 ? expandYear(y.toInt()) : y.toInt();
        }
    } else if (const auto i = iso.match(s); i.hasMatch()) {
        year = i.captured(1).toInt();
        month = i.captured(2).toInt();
        day = i.captured(3).toInt();
    } else {
        return false;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return false;
    result = FromQDate(date);
    return true;
}

bool TryStrToTime(const QString &text, TDateTime &result)
{
    static const QRegularExpression re(uR"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,3}))?)?$)"_s);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // The digits are a decimal fraction, so they are filled on the right: ",5" is 500 ms and ",05"
    // is 50 ms.
    const int msec = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, u'0').toInt();
    // The pattern lets any two digits through; 24:00 is refused here.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    result = EncodeTime(hour, minute, second, msec);
    return true;
}

bool TryStrToDateTime(const QString &text, TDateTime &result)
{
    const QString s = text.trimmed();
    // Splits at the first blank; TryStrToTime trims further ones. A time without a date is
    // refused.
    const qsizetype blank = s.indexOf(QRegularExpression(u"\\s"_s));
    TDateTime date = 0, time = 0;
    if (blank < 0) {
        if (!TryStrToDate(s, date))
            return false;
    } else if (!TryStrToDate(s.left(blank), date) || !TryStrToTime(s.mid(blank + 1), time)) {
        return false;
    }
    // Before 30 Dec 1899 the time is subtracted, as in EncodeDateTime: 29.12.1899 06:00 is -1.25,
    // which DecodeTime reads as 6 o'clock again.
    result = date < 0 ? date - time : date + time;
    return true;
}

QString FloatToStr(double value)
{
    // With the shortest round-trip digits, TryStrToFloat reads a finite value back as the same
    // double.
    return generalFormat(value, ShortestDigits, 0, 15);
}

bool TryStrToFloat(const QString &text, double &result)
{
    static const QRegularExpression number(uR"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"_s);
    QString s = text.trimmed();
    const qsizetype commas = s.count(u',');
    const qsizetype points = s.count(u'.');
    QChar decimal;
    // With both signs present the later one is the decimal sign: 1.234,56 and 1,234.56 both give
    // 1234.56. A single separator is a decimal sign too, so 1.234 is a little over one. Several of
    // one kind and none of the other leave decimal unset, and 1.234.567 becomes 1234567.
    if (commas > 0 && points > 0)
        decimal = s.lastIndexOf(u',') > s.lastIndexOf(u'.') ? u',' : u'.';
    else if (commas == 1)
        decimal = u',';
    else if (points == 1)
        decimal = u'.';
    // every separator that is not the decimal sign groups thousands
    if (decimal != u',')
        s.remove(u',');
    if (decimal != u'.')
        s.remove(u'.');
    if (decimal == u',')
        s.replace(u',', u'.');
    if (!number.match(s).hasMatch())
        return false;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    result = v;
    return true;
}

bool TryStrToInt(const QString &text, int &result)
{
    return parseInteger<int>(text, result, 8);
}

bool TryStrToInt64(const QString &text, qint64 &result)
{
    return parseInteger<qint64>(text, result, 16);
}

// A specifier is %, then optionally an index with a colon, a minus for left alignment, a width and
// a point with a precision, then the type letter; %% gives a percent sign. Arguments are taken in
// turn. An index counts from 0 and moves the position for what follows, so "%1:s %s" prints the
// second and third argument.
QString Format(const QString &format, std::initializer_list<QVariant> args)
{
    const QVariant *argv = args.begin();
    const qsizetype argc = static_cast<qsizetype>(args.size());
    qsizetype next = 0;
    auto take = [&]() -> const QVariant & {
        if (next >= argc)
            formatError(format);
        return argv[next++];
    };
    // Widths, precisions and indexes beyond this are mistakes, not layouts: "%2000000000d"
    // would ask for gigabytes.
    constexpr qint64 MaxNumber = 4096;
    // Returns false without moving i when no number stands there, so the caller can try the next
    // part. A * takes the number from the arguments, ahead of the value itself: "%*d" with 5 and
    // 42 writes 42 in a width of 5.
    auto readNumber = [&](qsizetype &i, int &value) -> bool {
        qint64 n = 0;
        if (i < format.size() && format[i] == u'*') {
            const QVariant &v = take();
            if (!isIntegral(v))
                formatError(format);
            n = v.toLongLong();
            ++i;
        } else {
            const qsizetype start = i;
            while (i < format.size() && format[i].isDigit() && format[i].unicode() < 128) {
                // Held at one past the limit, n cannot overflow on a long run of digits and still
                // fails the check below.
                n = std::min(n * 10 + format[i].digitValue(), MaxNumber + 1);
                ++i;
            }
            if (i == start)
                return false;
        }
        if (n < 0 || n > MaxNumber)
            formatError(format);
        value = static_cast<int>(n);
        return true;
    };

    QString out;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < format.size() && format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // This number may be an index or already the width; the colon after it decides.
        int number = 0;
        bool haveNumber = readNumber(i, number);
        if (haveNumber && i < format.size() && format[i] == u':') {
            next = number;
            ++i;
            haveNumber = false;
        }
        bool left = false;
        if (!haveNumber && i < format.size() && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = -1;
        if (haveNumber || readNumber(i, number))
            width = number;
        int precision = -1;
        if (i < format.size() && format[i] == u'.') {
            ++i;
            if (!readNumber(i, precision))
                precision = 0;
        }
        if (i >= format.size())
            formatError(format);
        const QChar type = format[i++].toLower();
        const QVariant &arg = take();
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u':
        case u'x': {
            if (!isIntegral(arg))
                formatError(format);
            qlonglong v = arg.toLongLong();
            // -1 becomes 4294967295, its unsigned 32-bit reading.
            if (type == u'u' && v < 0)
                v += 0x100000000LL;
            // A negative value shows its low 32 bits, so -1 is FFFFFFFF. Precision is the least
            // number of digits in all three types: %.4d of 42 gives 0042.
            if (type == u'x')
                text = QString::number(static_cast<qulonglong>(v) & (v < 0 ? 0xFFFFFFFFull : ~0ull), 16)
                           .toUpper()
                           .rightJustified(std::max(precision, 0), u'0');
            else
                text = pad(v, std::max(precision, 0));
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            if (!isNumeric(arg))
                formatError(format);
            // Under %m a Currency is formatted from its integer value by its own ToString; the
            // other types work on the double v.
            const bool isCurrency = arg.metaType() == QMetaType::fromType<Currency>();
            const double v = isCurrency ? arg.value<Currency>().ToDouble() : arg.toDouble();
            // %g uses this both as the number of digits and as the limit for writing without
            // exponent: %.3g of 1234 gives 1,23E3.
            const int significant = precision < 0 ? 15 : std::max(precision, 1);
            if (type == u'e')
                text = scientificFormat(v, precision < 0 ? 15 : precision);
            else if (type == u'g')
                text = generalFormat(v, significant, 0, significant);
            else if (type == u'm' && isCurrency)
                text = arg.value<Currency>().ToString(precision < 0 ? 2 : precision) + u" €"_s;
            else if (type == u'm')
                text = fixedFormat(v, precision < 0 ? 2 : precision, true) + u" €"_s;
            else
                text = fixedFormat(v, precision < 0 ? 2 : precision, type == u'n');
            break;
        }
        case u's':
            text = arg.toString();
            // For text the precision is a maximum length: %.3s of Montag gives Mon.
            if (precision >= 0)
                text.truncate(precision);
            break;
        default:
            formatError(format);
        }
        // The width is a minimum and does not cut longer text. It is applied last, so a sign or a
        // euro sign counts towards it.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}
