/*
 * Turns the chosen entry of a period box into a code, the code into a range of days, and tests
 * appointments, tasks and birthdays against that range. ZeitraumCode and ComputeZeitraum are used
 * in that order, and the filters take the same code, with 0 standing for no limit. Both ends of a
 * range belong to it. A TDateTime holds the day in its whole part and the time in its fraction, so
 * values are mostly cut to the day before they are compared.
 */
#include "Gui/Termine/u_Zeitraum.h"

#include "Core/u_Utilities.h"
#include "Models/u_AufgabeBOM.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Rtl/Format.h"

#include <QDate>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

TDateTime day(TDateTime value)
{
    return std::trunc(value);
}

TDateTime incMonth(TDateTime date, int months)
{
    // QDate has no time, so the fraction is added back. A day the target month lacks becomes its
    // last one: 31 December plus 2 months is 28 or 29 February.
    return FromQDate(ToQDate(date).addMonths(months)) + (date - day(date));
}

TDateTime incYear(TDateTime date, int years)
{
    return FromQDate(ToQDate(date).addYears(years)) + (date - day(date));
}

// Codes 3 to 7, the same on every screen; 0 for other codes.
TDateTime laterBis(int code, TDateTime start)
{
    switch (code) {
    case 3:
        return start + 7;
    case 4:
        return start + 14;
    case 5:
        return start + 28;
    case 6:
        return incMonth(start, 2);
    case 7:
        return incMonth(start, 4);
    default:
        return 0;
    }
}

bool within(TDateTime value, const TZeitraum &z)
{
    return value >= z.Von && value <= z.Bis;
}

} // namespace

// The order is tied to ZeitraumCode, which counts on from the position: a caption put in between
// would shift the meaning of those after it.
QStringList ZeitraumCaptions(TZeitraumArt art)
{
    switch (art) {
    case TZeitraumArt::Aufgaben:
        return { u"Am Startdatum"_s, u"Aktuelle ab Startdatum"_s, u"Fälligkeit nächste Woche"_s,
            u"Fälligkeit nächsten 2 Wochen"_s, u"Fälligkeit nächsten 4 Wochen"_s,
            u"Fälligkeit nächsten 2 Monate"_s, u"Fälligkeit nächsten 4 Monate"_s,
            u"Alle gespeicherten Aufgaben"_s };
    case TZeitraumArt::Termine:
    case TZeitraumArt::Uebersicht: {
        QStringList captions { u"Am Startdatum"_s, u"Und nächster Tag"_s, u"nächste Woche"_s,
            u"nächsten 2 Wochen"_s, u"nächsten 4 Wochen"_s, u"nächsten 2 Monate"_s, u"nächsten 4 Monate"_s };
        if (art == TZeitraumArt::Termine)
            captions << u"Alle gespeicherten Termine"_s;
        return captions;
    }
    }
    return {};
}

int ZeitraumCode(int entry)
{
    // Entries 0 to 6 become codes 1 to 7. Position 7, the one for everything stored, and -1 for no
    // selection both give 0.
    return entry >= 0 && entry < 7 ? entry + 1 : 0;
}

TZeitraum ComputeZeitraum(TZeitraumArt art, int code, TDateTime start)
{
    TZeitraum z { start, 0 };
    switch (code) {
    case 0:
        if (art == TZeitraumArt::Uebersicht) {
            z.Von = incYear(start, -99);
            // Counted from the new Von, so the end lies 900 years after start: from 2000 the range
            // runs from 1901 to 2900.
            z.Bis = incYear(z.Von, 999);
        } else {
            z.Von = OpenPeriodBegin;
            z.Bis = OpenPeriodEnd;
        }
        break;
    case 1:
        z.Bis = start;
        break;
    case 2:
        // For tasks this code means from the start date on, without an end; elsewhere it adds the
        // following day.
        z.Bis = art == TZeitraumArt::Aufgaben ? OpenPeriodEnd : start + 1;
        break;
    default:
        // Start 100 with code 3 gives 100 to 107, eight days in all. An unknown code gives an end
        // of 0, a range that holds nothing for a later start.
        z.Bis = laterBis(code, start);
        break;
    }
    return z;
}

bool FilterTermin(int code, const TZeitraum &zeitraum, const TTermin &termin)
{
    // One common day is enough: an appointment from 98 to 103 belongs to the period 100 to 107.
    return code == 0
        || (day(termin.EndeDatum()) >= zeitraum.Von && day(termin.BeginnDatum()) <= zeitraum.Bis);
}

bool FilterAufgabe(int code, TDateTime start, const TZeitraum &zeitraum, const TAufgabe &aufgabe)
{
    switch (code) {
    case 0:
        return true;
    case 1:
        return IsSameCalendarDay(aufgabe.FaelligkeitAm(), start);
    case 2:
        return day(aufgabe.FaelligkeitAm()) >= zeitraum.Von;
    default:
        return within(day(aufgabe.FaelligkeitAm()), zeitraum);
    }
}

bool FilterUebersichtAufgabe(int code, TDateTime start, const TAufgabe &aufgabe)
{
    if (code == 0)
        return true;
    // A code outside 2 to 7 leaves the start date as the single day.
    TZeitraum z { start, start };
    if (code == 2)
        z.Bis = start + 1;
    else if (code >= 3 && code <= 7)
        z.Bis = laterBis(code, start);
    // The last part catches tasks that enclose the period: presented on day 95 and due on 110,
    // neither date lies within 100 to 107, yet the task is current throughout.
    return within(day(aufgabe.BeginnVorlage()), z) || within(day(aufgabe.FaelligkeitAm()), z)
        || (aufgabe.BeginnVorlage() <= z.Von && aufgabe.FaelligkeitAm() >= z.Bis);
}

bool AufgabeUeberfaellig(const TAufgabe &aufgabe, TDateTime today)
{
    // A task due today is not overdue yet, whatever the time of day, and neither is one that is
    // done.
    return !aufgabe.Erledigt() && day(aufgabe.FaelligkeitAm()) < day(today);
}

bool IsGanztaegig(const TTermin &termin)
{
    // Both times must be zero: an appointment from 00:00 to 08:00 has hours and shows them.
    return IsZeroDateTime(termin.BeginnZeit()) && IsZeroDateTime(termin.EndeZeit());
}

QString TerminZeitText(const TTermin &termin, TDateTime zeit)
{
    return IsGanztaegig(termin) ? QString() : FormatDateTime(u"hh:nn"_s, zeit);
}

QList<TDateTime> TerminTage(const TTermin &termin, const TZeitraum &zeitraum)
{
    const TDateTime beginn = day(termin.BeginnDatum());
    const TDateTime ende = day(termin.EndeDatum());
    // Returned without a look at the period, so the caller has to check the overlap itself.
    if (beginn == ende)
        return { beginn };
    QList<TDateTime> tage;
    // Cut to the period: days 98 to 103 within 100 to 107 give 100, 101, 102 and 103. An end
    // before the begin gives an empty list.
    const TDateTime erster = std::max(beginn, day(zeitraum.Von));
    const TDateTime letzter = std::min(ende, day(zeitraum.Bis));
    for (TDateTime d = erster; d <= letzter; d += 1)
        tage << d;
    return tage;
}

bool GeburtstagImZeitraum(TDateTime geburtsdatum, const TZeitraum &zeitraum, TDateTime &datum, int &alter)
{
    const TDateTime von = day(zeitraum.Von);
    const TDateTime bis = day(zeitraum.Bis);
    // No date of birth, or a period that ends before it begins, gives no birthday and leaves datum
    // and alter untouched.
    if (day(geburtsdatum) == 0 || geburtsdatum == NoDate || von > bis)
        return false;
    const QDate geboren = ToQDate(geburtsdatum);
    // The birthday of each year, from the later of the period's first year and the year of
    // birth on, compared as a date: 29 February falls on 1 March of a year without it, also
    // where the period is that day alone. The birthdays grow with the years, so the first
    // one within the period is the one, and one beyond its end ends the search.
    for (int jahr = std::max(ToQDate(von).year(), geboren.year()); jahr <= ToQDate(bis).year(); ++jahr) {
        QDate tag(jahr, geboren.month(), geboren.day());
        if (!tag.isValid()) // 29 February in a year without it
            tag = QDate(jahr, 3, 1);
        const TDateTime kandidat = FromQDate(tag);
        if (kandidat > bis)
            return false;
        // Happens when a period crosses the new year: from 20 December to 10 January, a birthday
        // on 5 January is too early in the first year and found in the second.
        if (kandidat < von)
            continue;
        datum = kandidat;
        // The age reached on that day; in the year of birth itself it is 0.
        alter = jahr - geboren.year();
        return true;
    }
    return false;
}
