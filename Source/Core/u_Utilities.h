#pragma once
// General helpers used throughout the program.
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <functional>

class QComboBox;

class TPerObjAbs;

// --- object identifiers -------------------------------------------------------

/// The null OID: 16 blanks.
QString NullOIDString();
/// True for an empty text or 16 blanks.
bool IsNullOID(const QString &oid);
/// True for any text of exactly 16 characters that is not 16 blanks.
bool IsValidOID(const QString &oid);
/// Case-sensitive exact equality; OID texts are compared with it.
bool EqualStr(const QString &s1, const QString &s2);
/// False when either object is missing; else EqualStr of their OID texts.
bool SameOID(const TPerObjAbs *a, const TPerObjAbs *b);

// --- lazy loading -------------------------------------------------------------

/// Reads obj when it is assigned and its state is posEmpty or posPK.
void EnsureRead(TPerObjAbs *obj);

// --- invoice numbers ----------------------------------------------------------

/// Expands the placeholders "<TAG>", "<MONAT>", "<JAHR_LANG>", "<JAHR_KURZ>" (today's
/// local date) and "<LFDNR_FMT3>", "<LFDNR_FMT4>", "<LFDNR_FMT5>" (lfdNr with at least
/// 3, 4 or 5 digits, never cut); every other character is literal.
QString FormatRechnungsnummer(const QString &pattern, int lfdNr);
/// The running number inside an invoice number made with pattern; reads back every
/// number FormatRechnungsnummer makes, also one longer than its placeholder.
/// -1 when either text is empty, the pattern has no running-number placeholder or no
/// number can be read; -2 when the literal text before the number does not match.
int ParseRechnungsnummer(const QString &nummer, const QString &pattern);

// --- amounts ------------------------------------------------------------------

/// Rounds half away from zero to digits decimals.
double RoundDecimals(double value, int digits);
/// The net amount of a gross amount at the VAT rate (percent), to cents, halves away from
/// zero; the gross itself for a rate below 1e-7. A rate outside 0 to 100 raises
/// (CheckMwStSatz).
Currency NettoFromBrutto(Currency brutto, double mwStSatz);
/// Two VAT rates are the same when equal or when 1 minus their ratio is at most 1e-7.
bool SameMwStSatz(double a, double b);
/// The gross amount of a net amount at the VAT rate (percent), to cents, halves away from
/// zero, also at 0 %. A rate outside 0 to 100 raises (CheckMwStSatz).
Currency BruttoFromNetto(Currency netto, double mwStSatz);
/// The price of a lesson of dauer minutes at the price of a normal lesson of normaldauer
/// minutes, to cents, halves away from zero; the price itself for a normal length of 0 or less.
Currency FahrstundeBetrag(Currency stundenpreis, int dauer, int normaldauer);
/// True for a whole number from 1000 to 99998.
bool IsValidPLZ(const QVariant &value);

// --- texts --------------------------------------------------------------------

/// "Nachname, Vorname", or the one that is set; then " (Spitzname)" when set.
QString FormatNameCaption(const QString &vorname, const QString &nachname, const QString &spitzname);
/// "Strasse (Zusatz), PLZ Ort"; the addition only with a street, no separators for
/// missing parts.
QString FormatAnschrift(
    const QString &strasse, const QString &strasseZusatz, const QString &plz, const QString &ort);
/// The items in single quotes (a quote is added only on a side that lacks one), joined
/// by ","; '' for an empty list. A display text: SQL takes such lists as parameters.
QString QuotedStringList(const QStringList &list);
inline QString IfThenStr(bool condition, const QString &trueText, const QString &falseText)
{
    return condition ? trueText : falseText;
}
/// Sort comparison: negative, 0 or positive as a - b (with the right sign also where
/// a - b would overflow).
int CompareIntValues(int a, int b);
/// Theory minutes as units of NormalUnterrichtsdauer: "2", or "2:10" with the rest.
QString FormatTheorieEinheiten(int minutes);
/// Theory minutes as double lessons: "2", or "1 (Std.: 3)" when units or minutes remain.
QString FormatTheorieStunden(int minutes);
/// Practical minutes as units of NormalFahrstundendauer: "2", or "2:05" with the rest.
QString FormatPraxisStunden(int minutes);

// --- files and other helpers --------------------------------------------------

/// Writes list item i under the key "00", "01", … of section; only for a named section
/// of an existing file.
void WriteStringListToIni(const QString &fileName, const QString &section, const QStringList &list);
/// Replaces list with the "key=value" lines of section; only for a named section of an
/// existing file (list is left alone otherwise).
void ReadIniSectionValues(const QString &fileName, const QString &section, QStringList &list);
/// The CRC-32 of the whole file; 0 when it cannot be read.
quint32 CalcFileCRC32(const QString &fileName);
/// value / divisor, lowered to a multiple of step when above step; 0 for a divisor or
/// step that is not positive.
int RoundDownToStepMultiple(int value, int divisor, int step);
/// True when obj is assigned and of class cls or a class derived from it.
bool IsInstanceOf(const QObject *obj, const QMetaObject *cls);

/// A thread that runs one function and frees itself when it ends. Made suspended: the
/// caller starts it with start(); the function reports back to the main thread itself.
/// The creating thread must run an event loop, which frees the object.
class TAnonymousThread : public QThread
{
public:
    static TAnonymousThread *Create(std::function<void()> method);

protected:
    /// Runs the function; an exception that escapes it is logged, not let loose.
    void run() override;

private:
    explicit TAnonymousThread(std::function<void()> method);
    std::function<void()> FMethod;
};

// --- dates and times ----------------------------------------------------------

/// The day numbers by which lists mark an open period (31.12.1899 and 31.12.2199).
inline constexpr TDateTime OpenPeriodBegin = 1;
inline constexpr TDateTime OpenPeriodEnd = 109574;

/// time plus hours and minutes; a negative result gets one day added.
TDateTime IncTime(int hours, int minutes, TDateTime time);
TDateTime IncTimeMinutes(int minutes, TDateTime time);
/// value when it is a valid date, else 0.
TDateTime ValidDateOrNull(TDateTime value);
/// False for NoDate; else whether the value decodes to a calendar day of the years 1 to 9999.
bool IsValidDateValue(TDateTime value);
/// Day part 0 and a time below one millisecond.
bool IsZeroDateTime(TDateTime value);
/// One second added to a zero date-time, so that midnight is not taken for no time.
TDateTime NonZeroTime(TDateTime time);
bool IsSameCalendarDay(TDateTime a, TDateTime b);
/// The times of day differ by less than a minute; the days are not compared.
bool IsSameTimeOfDay(TDateTime a, TDateTime b);
/// Absolute distance in whole minutes, rounded.
int MinuteDistance(TDateTime a, TDateTime b);
TDateTime DatePartOf(TDateTime value);
/// False when from or to is the zero date; else from <= date <= to by whole days.
bool IsDateInPeriod(TDateTime date, TDateTime from, TDateTime to);
/// Whether the anniversary (month and day) of date falls within the period.
bool IsAnniversaryInPeriod(TDateTime date, TDateTime from, TDateTime to);
/// The first anniversary of date within the period; 0 when there is none.
TDateTime GetAnniversaryInPeriod(TDateTime date, TDateTime from, TDateTime to);
/// date's month and day in year (29 February becomes 1 March in other years); 0 when
/// date has no day part or year is outside 1 to 9999.
TDateTime AnniversaryInYear(int year, TDateTime date);
/// Whole years from birthDate to date; 0 without a birth date.
int AgeInYears(TDateTime date, TDateTime birthDate);
/// NoDate for 0 (before a stored date goes into a date editor).
TDateTime ZeroToNullDate(TDateTime date);
/// 0 for NoDate (before an edited date is stored).
TDateTime NullDateToZero(TDateTime date);
/// The time of day minutes after midnight; 1440 is the end of the day, 1.0.
TDateTime MinutesToTime(int minutes);
/// 0 within one millisecond, else 1 or -1.
int CompareDateTimeValues(TDateTime a, TDateTime b);

/// "" for day part 0, "--" for the open-period bounds, else "dd.mm.yyyy".
QString DateToDisplayStr(TDateTime date);
/// As DateToDisplayStr, with the date formatted by format.
QString FormatDateValue(const QString &format, TDateTime date);
/// "" for a zero time, else the time of day formatted by format.
QString FormatTimeValue(const QString &format, TDateTime time);
/// "Erstellt am: …" and, when changed later, "Geändert um: …" or "Geändert am: …".
QString BuildCreatedChangedText(TDateTime created, TDateTime changed);

/// Item data roles of the time combo boxes: the value (minutes) and the image index.
inline constexpr int TimeItemValueRole = Qt::UserRole;
inline constexpr int TimeItemImageIndexRole = Qt::UserRole + 1;
/// Replaces the items by "00:00", "00:30", … "24:00" (values 0 to 1440 minutes,
/// image index i for entry i).
void FillHalfHourTimeItems(QComboBox *combo);
void AddTimeComboItem(QComboBox *combo, const QString &description, int imageIndex, const QVariant &value);
