/*
 * Gives the rest of the program free functions for identifiers, invoice numbers, amounts, display
 * texts, files and dates, plus a thread that runs one function. An invoice pattern is cut into
 * parts, and both the formatter and the parser walk those parts, so they agree on what a
 * placeholder is. Net, gross and lesson amounts go through one multiply-and-divide to cents. Dates
 * are day counts in a double with the time as the fraction, so the date functions truncate or
 * compare with a tolerance. The lesson formats read the current options, and the invoice format
 * reads today's date.
 */
#include "Core/u_Utilities.h"

#include "Core/u_Options.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/IniFile.h"

#include <QComboBox>
#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>
#include <climits>
#include <cmath>
#include <vector>
#include <zlib.h>

using namespace Qt::StringLiterals;

QString NullOIDString()
{
    return QString(16, u' ');
}

namespace {

// asked for every reference a list resolves: made once
const QString &nullOID()
{
    static const QString null = NullOIDString();
    return null;
}

} // namespace

bool IsNullOID(const QString &oid)
{
    return oid.isEmpty() || oid == nullOID();
}

bool IsValidOID(const QString &oid)
{
    return oid.size() == 16 && oid != nullOID();
}

bool EqualStr(const QString &s1, const QString &s2)
{
    return QString::compare(s1, s2, Qt::CaseSensitive) == 0;
}

namespace {

// The sign goes in front of the padding, so -5 with three digits becomes "-005". The digit count
// is a minimum: 1234 with three digits stays "1234".
QString zeroPadded(qint64 value, int digits)
{
    const QString s = QString::number(value < 0 ? -value : value).rightJustified(digits, u'0');
    return value < 0 ? u'-' + s : s;
}

// QChar::isDigit would also accept the decimal digits of other scripts; here just 0 to 9 count.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// --- invoice-number patterns ---

struct PatternPart
{
    enum Kind { Literal, Day, Month, YearLong, YearShort, Number };
    Kind kind = Literal;
    QString text; // literal text
    int width = 0; // characters of a date part, least digits of the running number
};

// Gathers characters as literal text until a placeholder begins. "RE<JAHR_KURZ>-<LFDNR_FMT3>"
// becomes the literal "RE", a two-character year, the literal "-" and a number of at least three
// digits.
std::vector<PatternPart> splitPattern(const QString &pattern)
{
    struct Placeholder
    {
        QStringView name;
        PatternPart::Kind kind;
        int width;
    };
    static constexpr Placeholder placeholders[] = {
        { u"<TAG>", PatternPart::Day, 2 },
        { u"<MONAT>", PatternPart::Month, 2 },
        { u"<JAHR_LANG>", PatternPart::YearLong, 4 },
        { u"<JAHR_KURZ>", PatternPart::YearShort, 2 },
        { u"<LFDNR_FMT3>", PatternPart::Number, 3 },
        { u"<LFDNR_FMT4>", PatternPart::Number, 4 },
        { u"<LFDNR_FMT5>", PatternPart::Number, 5 },
    };
    std::vector<PatternPart> parts;
    QString literal;
    // Called before a placeholder is stored and once at the end, so literal text keeps its place
    // in the order. The empty check avoids empty parts between adjacent placeholders.
    const auto flush = [&] {
        if (!literal.isEmpty())
            parts.push_back({ PatternPart::Literal, literal, 0 });
        literal.clear();
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        const Placeholder *found = nullptr;
        // A "<" that opens no known placeholder is kept as ordinary text. Placeholder names must
        // match in exact case, and since each ends in ">", none is the beginning of another and at
        // most one can match.
        if (pattern[i] == u'<')
            for (const auto &p : placeholders)
                if (QStringView(pattern).mid(i).startsWith(p.name))
                    found = &p;
        if (found) {
            flush();
            parts.push_back({ found->kind, QString(), found->width });
            i += found->name.size();
        } else {
            literal += pattern[i++];
        }
    }
    flush();
    return parts;
}

bool sameText(QStringView a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Matches the whole number against the pattern parts. Every running-number part must
// hold the same value; canonical accepts only the digits the format writes. Once the
// value is fixed, whether parts k.. match from pos depends on (k, pos) alone: failures
// are remembered, so the search stays polynomial however many placeholders and digits
// there are.
class PartsMatcher
{
public:
    PartsMatcher(const std::vector<PatternPart> &parts, const QString &s, bool canonical)
        : FParts(parts)
        , FText(s)
        , FCanonical(canonical)
        , FFailed((parts.size() + 1) * static_cast<size_t>(s.size() + 1), false)
    {
    }
    bool Match(size_t k, qsizetype pos);
    int Value() const { return FValue; }

private:
    bool MatchPart(size_t k, qsizetype pos);

    // Held by reference, like the text: both must outlive the matcher, as they do in
    // ParseRechnungsnummer.
    const std::vector<PatternPart> &FParts;
    const QString &FText;
    const bool FCanonical;
    // -1 means that no value is fixed yet; a run of plain digits cannot parse to a negative value,
    // so the mark is unambiguous.
    int FValue = -1;
    std::vector<bool> FFailed; // (k, pos) known not to match with FValue
};

bool PartsMatcher::Match(size_t k, qsizetype pos)
{
    // Nothing is remembered before the first number part: the parts ahead of it have a fixed
    // length, so there is just one way through them.
    if (FValue < 0)
        return MatchPart(k, pos);
    // One row per part and one column per position; positions run from 0 to the text length
    // inclusive, hence the + 1. In a text of 8 characters, part 2 at position 3 has index 2 * 9 +
    // 3 = 21.
    const size_t index = k * static_cast<size_t>(FText.size() + 1) + static_cast<size_t>(pos);
    if (FFailed[index])
        return false;
    const bool matched = MatchPart(k, pos);
    if (!matched)
        FFailed[index] = true;
    return matched;
}

bool PartsMatcher::MatchPart(size_t k, qsizetype pos)
{
    // Success needs the text to end exactly where the parts do; left-over characters make this
    // path fail.
    if (k == FParts.size())
        return pos == FText.size();
    const PatternPart &part = FParts[k];
    if (part.kind == PatternPart::Literal)
        return sameText(QStringView(FText).mid(pos, part.text.size()), part.text)
            && Match(k + 1, pos + part.text.size());
    // A date part takes any characters of its width, neither checked as digits nor compared with
    // today, so that numbers made on other days can be read back.
    if (part.kind != PatternPart::Number)
        return pos + part.width <= FText.size() && Match(k + 1, pos + part.width);
    qsizetype run = 0;
    while (pos + run < FText.size() && isAsciiDigit(FText[pos + run]))
        ++run;
    // Tries the longest run first and gives digits back when the rest does not fit. For "01225"
    // against "<LFDNR_FMT3><JAHR_KURZ>" the canonical pass skips "01225" and "0122", whose values
    // would be written "1225" and "122", and takes "012", which leaves "25" for the year.
    for (qsizetype length = run; length >= 1; --length) {
        const QString digits = FText.mid(pos, length);
        bool ok = false;
        const int v = digits.toInt(&ok);
        // toInt fails on a run too large for an int; a shorter run may still do, so the loop goes
        // on.
        if (!ok || (FCanonical && digits != zeroPadded(v, part.width)) || (FValue >= 0 && v != FValue))
            continue;
        const bool fixesValue = FValue < 0;
        if (fixesValue) {
            FValue = v;
            std::fill(FFailed.begin(), FFailed.end(), false); // remembered for another value
        }
        if (Match(k + 1, pos + length))
            return true;
        // Only the call that fixed the value takes it back; otherwise the next, shorter run would
        // be held to the value of the failed attempt.
        if (fixesValue)
            FValue = -1;
    }
    return false;
}

} // namespace

QString FormatRechnungsnummer(const QString &pattern, int lfdNr)
{
    int year, month, day;
    // Today is read once, so day, month and year belong to the same date even when the call runs
    // across midnight.
    DecodeDate(Today(), year, month, day);
    QString result;
    for (const PatternPart &part : splitPattern(pattern)) {
        switch (part.kind) {
        case PatternPart::Literal:
            result += part.text;
            break;
        case PatternPart::Day:
            result += zeroPadded(day, 2);
            break;
        case PatternPart::Month:
            result += zeroPadded(month, 2);
            break;
        case PatternPart::YearLong:
            result += zeroPadded(year, 4);
            break;
        case PatternPart::YearShort:
            result += zeroPadded(year, 4).mid(2, 2);
            break;
        case PatternPart::Number:
            result += zeroPadded(lfdNr, part.width);
            break;
        }
    }
    return result;
}

int ParseRechnungsnummer(const QString &nummer, const QString &pattern)
{
    if (nummer.isEmpty() || pattern.isEmpty())
        return -1;
    const std::vector<PatternPart> parts = splitPattern(pattern);
    const auto firstNumber = std::find_if(
        parts.begin(), parts.end(), [](const PatternPart &p) { return p.kind == PatternPart::Number; });
    if (firstNumber == parts.end())
        return -1;
    // The whole number against the whole pattern: first with the digits exactly as the
    // format writes them, then with any run of digits (typed by hand).
    for (const bool canonical : { true, false }) {
        // A new matcher for each pass starts without a value or remembered failures. "7" against
        // "<LFDNR_FMT3>" fails the first pass, which wants "007", and is read as 7 by the second.
        PartsMatcher matcher(parts, nummer, canonical);
        if (matcher.Match(0, 0))
            return matcher.Value();
    }
    // A number whose text after the running number differs from the pattern (edited by
    // hand) still yields its number, as long as the text before it matches.
    qsizetype pos = 0;
    // Date parts are stepped over by width, unread. "R-0012/x" against
    // "R-<LFDNR_FMT4>/<JAHR_KURZ>" fails both passes, because the year needs two characters, yet
    // still gives 12 here.
    for (auto part = parts.begin(); part != firstNumber; ++part) {
        if (part->kind == PatternPart::Literal) {
            if (!sameText(QStringView(nummer).mid(pos, part->text.size()), part->text))
                return -2;
            pos += part->text.size();
        } else {
            pos += part->width;
        }
    }
    qsizetype run = 0;
    while (pos + run < nummer.size() && isAsciiDigit(nummer[pos + run]))
        ++run;
    bool ok = false;
    // Without a digit at pos, also when pos lies behind the end, the text is empty and toInt
    // fails, as it does for a number beyond the int range; both give -1.
    const int value = nummer.mid(pos, run).toInt(&ok);
    return ok ? value : -1;
}

// --- amounts ---

double RoundDecimals(double value, int digits)
{
    const long double factor = std::pow(10.0L, digits);
    const long double scaled = static_cast<long double>(value) * factor;
    // Moves half a unit away from zero, then cuts: 2.5 becomes 3.0 and 3, -2.5 becomes -3.0 and
    // -3. Zero takes the second branch, where trunc(-0.5) is -0.
    const long double rounded = value > 0 ? std::trunc(scaled + 0.5L) : std::trunc(scaled - 0.5L);
    const auto result = static_cast<double>(rounded / factor);
    return result == 0 ? 0.0 : result; // no "-0"
}

namespace {

// The whole (100 %) in millionths, so that a rate with up to four decimals is exact in it.
constexpr int64_t Hundert = 1000000;

// Percent times 10000 gives millionths of the whole, so 19 % is 190000; rounding removes the
// binary error of the double.
int64_t rateMillionths(double mwStSatz)
{
    return std::llround(mwStSatz * 10000.0);
}

} // namespace

Currency NettoFromBrutto(Currency brutto, double mwStSatz)
{
    // Must come before the shortcut below, which a negative rate would otherwise take.
    CheckMwStSatz(mwStSatz);
    if (mwStSatz < 1e-7)
        return brutto;
    // The gross stands for 100 % plus the rate: 119.00 at 19 % is 119.00 * 1000000 / 1190000 =
    // 100.00.
    return MulDivToCents(brutto, Hundert, Hundert + rateMillionths(mwStSatz));
}

bool SameMwStSatz(double a, double b)
{
    // The difference is measured relative to b. The test for b = 0 avoids a division by zero, so a
    // zero rate equals only another zero rate.
    return a == b || (b != 0 && std::fabs(1.0 - a / b) <= 1e-7);
}

Currency BruttoFromNetto(Currency netto, double mwStSatz)
{
    CheckMwStSatz(mwStSatz);
    return MulDivToCents(netto, Hundert + rateMillionths(mwStSatz), Hundert);
}

Currency FahrstundeBetrag(Currency stundenpreis, int dauer, int normaldauer)
{
    if (normaldauer <= 0)
        return stundenpreis;
    // A lesson of 90 minutes at 60.00 for 45 minutes costs 60.00 * 90 / 45 = 120.00.
    return MulDivToCents(stundenpreis, dauer, normaldauer);
}

bool IsValidPLZ(const QVariant &value)
{
    static const QRegularExpression wholeNumber(u"^[+-]?[0-9]+$"_s);
    if (!value.isValid() || value.isNull())
        return false;
    const QString text = value.toString().trimmed();
    if (!wholeNumber.match(text).hasMatch())
        return false;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    // The value is tested, not the length of the text: "01067" is read as 1067 and passes. ok is
    // false for a digit run too long for 64 bits.
    return ok && n >= 1000 && n <= 99998;
}

// --- texts ---

QString FormatNameCaption(const QString &vorname, const QString &nachname, const QString &spitzname)
{
    // built in one piece: lists make it for every row
    const bool both = !nachname.isEmpty() && !vorname.isEmpty();
    QString caption;
    // 2 stands for ", " and 3 for " (" with ")"; keep these in step with the appends below, or the
    // text may have to be reallocated.
    caption.reserve(
        nachname.size() + vorname.size() + (both ? 2 : 0) + (spitzname.isEmpty() ? 0 : spitzname.size() + 3));
    caption.append(nachname);
    if (both)
        caption.append(u", ");
    caption.append(vorname);
    if (!spitzname.isEmpty())
        caption.append(u" (").append(spitzname).append(u')');
    return caption;
}

QString FormatAnschrift(
    const QString &strasse, const QString &strasseZusatz, const QString &plz, const QString &ort)
{
    QString text = strasse;
    if (!strasse.isEmpty() && !strasseZusatz.isEmpty())
        text += u" ("_s + strasseZusatz + u')';
    // An empty text here means there is no street, so postcode or town then starts the line
    // without a comma.
    if (!text.isEmpty() && (!plz.isEmpty() || !ort.isEmpty()))
        text += u", "_s;
    text += plz;
    if (!plz.isEmpty() && !ort.isEmpty())
        text += u' ';
    return text + ort;
}

QString QuotedStringList(const QStringList &list)
{
    if (list.isEmpty())
        return u"''"_s;
    QStringList quoted;
    quoted.reserve(list.size());
    // An item already quoted on both sides passes unchanged; an empty item becomes '', the same
    // text as for an empty list.
    for (const QString &item : list)
        quoted << (item.startsWith(u'\'') ? QString() : u"'"_s) + item
                + (item.endsWith(u'\'') ? QString() : u"'"_s);
    return quoted.join(u',');
}

int CompareIntValues(int a, int b)
{
    // Subtracts in 64 bits and clamps: INT_MAX against -1 gives 2147483648, which is cut to
    // INT_MAX and stays positive.
    return static_cast<int>(std::clamp<qint64>(qint64(a) - b, INT_MIN, INT_MAX));
}

QString FormatTheorieEinheiten(int minutes)
{
    const int unit = GetOptions().NormalUnterrichtsdauer;
    const int rest = minutes % unit;
    // The rest is not padded: with units of 45 minutes, 50 minutes give "1:5", where
    // FormatPraxisStunden would write "1:05".
    return QString::number(minutes / unit) + (rest > 0 ? u':' + QString::number(rest) : QString());
}

QString FormatTheorieStunden(int minutes)
{
    const int unit = GetOptions().NormalUnterrichtsdauer;
    const int units = minutes / unit;
    const QString doubleLessons = QString::number(units / 2);
    // The short form needs paired units and no left-over minutes. With units of 45 minutes, 90
    // minutes give "1", 135 give "1 (Std.: 3)" and 100 give "1 (Std.: 2:10)".
    if (units % 2 == 0 && minutes % unit <= 0)
        return doubleLessons;
    return doubleLessons + u" (Std.: "_s + FormatTheorieEinheiten(minutes) + u')';
}

QString FormatPraxisStunden(int minutes)
{
    const int unit = GetOptions().NormalFahrstundendauer;
    const int rest = minutes % unit;
    return rest <= 0 ? QString::number(minutes / unit)
                     : QString::number(minutes / unit) + u':' + zeroPadded(rest, 2);
}

// --- files and other helpers ---

void WriteStringListToIni(const QString &fileName, const QString &section, const QStringList &list)
{
    if (section.isEmpty() || !QFile::exists(fileName))
        return;
    TIniFile ini(fileName);
    for (qsizetype i = 0; i < list.size(); ++i)
        ini.WriteString(section, zeroPadded(i, 2), list[i]);
    ini.UpdateFile();
}

void ReadIniSectionValues(const QString &fileName, const QString &section, QStringList &list)
{
    if (section.isEmpty() || !QFile::exists(fileName))
        return;
    list = TIniFile(fileName).ReadSectionValues(section);
}

quint32 CalcFileCRC32(const QString &fileName)
{
    constexpr qint64 BlockSize = 32768;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // This call yields zlib's start value; each block then continues from the previous result, so
    // the outcome equals the CRC of the file taken in one piece.
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), BlockSize);
        // A read error halfway discards the partial checksum. An empty file also ends with 0.
        if (read < 0)
            return 0;
        if (read == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), static_cast<uInt>(read));
    }
    return static_cast<quint32>(crc);
}

int RoundDownToStepMultiple(int value, int divisor, int step)
{
    if (divisor <= 0 || step <= 0)
        return 0;
    int n = value / divisor;
    // Stops at step at the latest, which is a multiple of itself. 370 / 10 with step 5 goes from
    // 37 down to 35, while a quotient of 3 is not above 5 and stays 3.
    while (n > step && n % step != 0)
        --n;
    return n;
}

bool IsInstanceOf(const QObject *obj, const QMetaObject *cls)
{
    return obj && cls && obj->metaObject()->inherits(cls);
}

TAnonymousThread *TAnonymousThread::Create(std::function<void()> method)
{
    // The constructor is private, so outside code gets its objects from here, on the heap, as the
    // deleteLater on finished requires; callers must not delete them as well.
    return new TAnonymousThread(std::move(method));
}

TAnonymousThread::TAnonymousThread(std::function<void()> method)
    : FMethod(std::move(method))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TAnonymousThread::run()
{
    // Calling an empty std::function would throw. Returning still ends the thread normally, so
    // finished follows and the object is freed.
    if (!FMethod)
        return;
    // An exception must not end the process from a worker thread.
    try {
        FMethod();
    } catch (const std::exception &e) {
        qWarning("TAnonymousThread: %s", e.what());
    } catch (...) {
        qWarning("TAnonymousThread: unbekannte Ausnahme");
    }
}

// --- dates and times ---

namespace {

constexpr double OneMillisecond = 1.0 / 86400000.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double ZeroDateTolerance = 1e-7;

// Orders days within a year without regard to the year: 3 April is 403, 20 December is 1220.
int monthDay(TDateTime value)
{
    int year, month, day;
    DecodeDate(value, year, month, day);
    return month * 100 + day;
}

int yearOf(TDateTime value)
{
    int year, month, day;
    DecodeDate(value, year, month, day);
    return year;
}

} // namespace

TDateTime IncTime(int hours, int minutes, TDateTime time)
{
    // trunc and % both round toward zero, so their signs agree: -30 hours are -1 day and -6 hours.
    TDateTime result = time + std::trunc(hours / 24.0) // whole days
        + ((hours % 24) * 3600000.0 + minutes * 60000.0) / 86400000.0;
    // 01:00 less two hours is -1/24 and becomes 23/24, which is 23:00.
    if (result < 0)
        result += 1;
    return result;
}

TDateTime IncTimeMinutes(int minutes, TDateTime time)
{
    return IncTime(0, minutes, time);
}

TDateTime ValidDateOrNull(TDateTime value)
{
    return IsValidDateValue(value) ? value : 0.0;
}

// -693593 is 1 January 0001; below zero the time fraction runs away from zero, so values just
// above -693594 still belong to that day. 2958465 is 31 December 9999, whose last moment lies just
// below 2958466.
bool IsValidDateValue(TDateTime value)
{
    // 1 Jan 0001 to 31 Dec 9999; the bounds also keep huge values away from the decoder
    if (value == NoDate || !std::isfinite(value) || value <= -693594.0 || value >= 2958466.0)
        return false;
    const QDate date = ToQDate(value);
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

bool IsZeroDateTime(TDateTime value)
{
    // trunc gives 0 for everything between -1 and 1, so the second test is what tells a bare time
    // of day from zero.
    const double day = std::trunc(value);
    return day == 0 && std::fabs(value - day) < OneMillisecond;
}

TDateTime NonZeroTime(TDateTime time)
{
    return IsZeroDateTime(time) ? time + 1.0 / 86400.0 : time;
}

bool IsSameCalendarDay(TDateTime a, TDateTime b)
{
    return std::trunc(a) == std::trunc(b);
}

bool IsSameTimeOfDay(TDateTime a, TDateTime b)
{
    return std::fabs(TimeOf(a) - TimeOf(b)) < OneMinute;
}

int MinuteDistance(TDateTime a, TDateTime b)
{
    // Rounding takes up the error of day fractions: 0.0625 days * 1440 = 90 minutes.
    return static_cast<int>(std::llround(std::fabs(a - b) * 1440.0));
}

TDateTime DatePartOf(TDateTime value)
{
    return std::trunc(value);
}

bool IsDateInPeriod(TDateTime date, TDateTime from, TDateTime to)
{
    if (std::fabs(from) < ZeroDateTolerance || std::fabs(to) < ZeroDateTolerance)
        return false;
    const double day = std::trunc(date);
    // Both bounds lose their time, so a moment late on the last day is still inside.
    return std::trunc(from) <= day && day <= std::trunc(to);
}

bool IsAnniversaryInPeriod(TDateTime date, TDateTime from, TDateTime to)
{
    if (from > to)
        return false;
    const int fromYear = yearOf(from), toYear = yearOf(to);
    const int md = monthDay(date), fromMd = monthDay(from), toMd = monthDay(to);
    if (fromYear == toYear)
        return fromMd <= md && md <= toMd;
    if (toYear - fromYear >= 2) // the period holds a whole calendar year
        return true;
    // The period crosses one New Year, so either side of it will do. From 20 December to 10
    // January the bounds are 1220 and 110; 5 January, 105, passes by the second test.
    return md >= fromMd || md <= toMd;
}

TDateTime GetAnniversaryInPeriod(TDateTime date, TDateTime from, TDateTime to)
{
    const int lastYear = std::min(yearOf(to), 9999);
    for (int year = std::max(yearOf(from), 1); year <= lastYear; ++year) {
        const TDateTime anniversary = AnniversaryInYear(year, date);
        // 0 is the mark for no anniversary and must be sorted out first, since a period around day
        // zero would otherwise contain it.
        if (anniversary != 0 && from <= anniversary && anniversary <= to)
            return anniversary;
    }
    return 0;
}

TDateTime AnniversaryInYear(int year, TDateTime date)
{
    // The validity test keeps NoDate and values beyond the calendar range away from DecodeDate
    // below.
    if (std::trunc(date) == 0 || year < 1 || year > 9999 || !IsValidDateValue(date))
        return 0;
    int y, month, day;
    DecodeDate(date, y, month, day);
    if (month == 2 && day == 29 && !QDate::isLeapYear(year)) {
        month = 3;
        day = 1;
    }
    const QDate result(year, month, day);
    return result.isValid() ? FromQDate(result) : 0.0;
}

int AgeInYears(TDateTime date, TDateTime birthDate)
{
    if (std::trunc(birthDate) == 0)
        return 0;
    int age = yearOf(date) - yearOf(birthDate);
    // The birthday has not come yet this year: born 15 August 2000, on 14 August 2020 it is 814 <
    // 815, so 20 becomes 19.
    if (monthDay(date) < monthDay(birthDate))
        --age;
    return age;
}

TDateTime ZeroToNullDate(TDateTime date)
{
    return date == 0.0 ? NoDate : date;
}

TDateTime NullDateToZero(TDateTime date)
{
    return date == NoDate ? 0.0 : date;
}

TDateTime MinutesToTime(int minutes)
{
    return EncodeTime(minutes / 60, minutes % 60);
}

int CompareDateTimeValues(TDateTime a, TDateTime b)
{
    if (std::fabs(a - b) < OneMillisecond)
        return 0;
    return a > b ? 1 : -1;
}

QString DateToDisplayStr(TDateTime date)
{
    return FormatDateValue(QString::fromUtf16(ShortDateFormat), date);
}

QString FormatDateValue(const QString &format, TDateTime date)
{
    const double day = std::trunc(date);
    if (day == 0)
        return QString();
    // The truncated day is compared, so a bound that carries a time also shows as "--".
    if (day == OpenPeriodBegin || day == OpenPeriodEnd)
        return u"--"_s;
    return FormatDateTime(format, std::fabs(day));
}

QString FormatTimeValue(const QString &format, TDateTime time)
{
    // Midnight of a real day has a day part other than 0 and is therefore shown as a time; only
    // the bare zero stays blank.
    return IsZeroDateTime(time) ? QString() : FormatDateTime(format, TimeOf(time));
}

QString BuildCreatedChangedText(TDateTime created, TDateTime changed)
{
    // Same day and minute show the creation date alone, and trimmed() removes the blanks left
    // behind it. Created at 10:00 and changed at 11:30 that day shows both times; a change on
    // another day shows two dates without times.
    const bool sameDay = IsSameCalendarDay(created, changed);
    const bool sameTime = IsSameTimeOfDay(created, changed);
    const QString erstellt = u"Erstellt am: "_s
        + FormatDateTime(sameDay && !sameTime ? u"dd.mm.yyyy - hh:nn"_s : u"dd.mm.yyyy"_s, created);
    QString geaendert;
    if (!sameDay)
        geaendert = u"Geändert am: "_s + FormatDateTime(u"dd.mm.yyyy"_s, changed);
    else if (!sameTime)
        geaendert = u"Geändert um: "_s + FormatDateTime(u"hh:nn"_s, changed);
    return (erstellt + QString(6, u' ') + geaendert).trimmed();
}

void FillHalfHourTimeItems(QComboBox *combo)
{
    if (!combo)
        return;
    // Keeps the combo from repainting for each of the 49 entries.
    combo->setUpdatesEnabled(false);
    combo->clear();
    // i counts half hours: 17 gives "08:30" with the value 510.
    for (int i = 0; i <= 48; ++i)
        AddTimeComboItem(combo, zeroPadded(i / 2, 2) + (i % 2 ? u":30"_s : u":00"_s), i, 30 * i);
    combo->setUpdatesEnabled(true);
}

void AddTimeComboItem(QComboBox *combo, const QString &description, int imageIndex, const QVariant &value)
{
    if (!combo)
        return;
    // addItem stores the value under Qt::UserRole, which is TimeItemValueRole, and appends, so the
    // new entry is the last one when the image index is set.
    combo->addItem(description, value);
    combo->setItemData(combo->count() - 1, imageIndex, TimeItemImageIndexRole);
}
