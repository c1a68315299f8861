// The period rules of the appointment and task screens, with a fixed "today".
#include "Core/u_Utilities.h"
#include "Gui/Termine/u_Zeitraum.h"
#include "Models/u_AufgabeBOM.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Rtl/Format.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The tables compare display texts, so they can tell a period side without a limit, shown as "--",
// from a date that shows as nothing at all, as the end of an unknown code does.
QString shown(TDateTime d)
{
    return DateToDisplayStr(d);
}

// The task belongs to the returned pointer. Dereferencing the call inside a single expression
// works because the temporary lives until that expression ends; a reference kept longer needs a
// named owner.
std::unique_ptr<TAufgabe> aufgabe(TDateTime vorlage, TDateTime faellig, bool erledigt = false)
{
    auto a = std::make_unique<TAufgabe>();
    a->SetBeginnVorlage(vorlage);
    a->SetFaelligkeitAm(faellig);
    a->SetErledigt(erledigt);
    return a;
}

} // namespace

TEST(Zeitraum, FromAndToDateByScreenAndCode)
{
    // A month's last day in a leap year separates day steps from month steps: four weeks add 28
    // days and end on 28 February, while two months keep the day number and end on 31 March.
    const TDateTime start = EncodeDate(2024, 1, 31);
    const struct
    {
        const char *name;
        TZeitraumArt art;
        // The same code can mean different periods per screen. Code 2 ends the next day for
        // appointments and the overview but has no end for tasks; code 0 has no limits for
        // appointments and tasks, while the overview gets real dates, 99 years back and 900 years
        // ahead.
        int code;
        QString von, bis;
    } cases[] = {
        { "appointments, on the start date", TZeitraumArt::Termine, 1, u"31.01.2024"_s, u"31.01.2024"_s },
        { "appointments, and the next day", TZeitraumArt::Termine, 2, u"31.01.2024"_s, u"01.02.2024"_s },
        { "tasks, current from the start date", TZeitraumArt::Aufgaben, 2, u"31.01.2024"_s, u"--"_s },
        { "next week", TZeitraumArt::Aufgaben, 3, u"31.01.2024"_s, u"07.02.2024"_s },
        { "next 2 weeks", TZeitraumArt::Termine, 4, u"31.01.2024"_s, u"14.02.2024"_s },
        { "next 4 weeks", TZeitraumArt::Uebersicht, 5, u"31.01.2024"_s, u"28.02.2024"_s },
        { "next 2 months end in a leap February", TZeitraumArt::Termine, 6, u"31.01.2024"_s,
            u"31.03.2024"_s },
        { "next 4 months", TZeitraumArt::Uebersicht, 7, u"31.01.2024"_s, u"31.05.2024"_s },
        { "all stored appointments", TZeitraumArt::Termine, 0, u"--"_s, u"--"_s },
        { "all stored tasks", TZeitraumArt::Aufgaben, 0, u"--"_s, u"--"_s },
        { "overview, everything", TZeitraumArt::Uebersicht, 0, u"31.01.1925"_s, u"31.01.2924"_s },
        { "overview, and the next day", TZeitraumArt::Uebersicht, 2, u"31.01.2024"_s, u"01.02.2024"_s },
        { "unknown code", TZeitraumArt::Termine, 9, u"31.01.2024"_s, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TZeitraum z = ComputeZeitraum(c.art, c.code, start);
        EXPECT_EQ(shown(z.Von), c.von);
        EXPECT_EQ(shown(z.Bis), c.bis);
    }
    EXPECT_EQ(ZeitraumCaptions(TZeitraumArt::Termine).last(), u"Alle gespeicherten Termine"_s);
    EXPECT_EQ(ZeitraumCaptions(TZeitraumArt::Aufgaben).at(1), u"Aktuelle ab Startdatum"_s);
    EXPECT_EQ(ZeitraumCaptions(TZeitraumArt::Uebersicht).size(), 7);
    // Positions count from 0 and codes from 1, so position 0 gives code 1 and position 6 gives
    // code 7. Position 7 breaks the pattern and gives 0, the code without a restriction.
    EXPECT_EQ(ZeitraumCode(0), 1);
    EXPECT_EQ(ZeitraumCode(6), 7);
    EXPECT_EQ(ZeitraumCode(7), 0);
}

TEST(Zeitraum, BirthdaysWithinThePeriod)
{
    // Someone born on 29 February has the birthday on 1 March in a year without that day, never on
    // 28 February; in a leap year 1 March does not count. Both ends of the period belong to it,
    // and the day of birth itself counts with age 0.
    const struct
    {
        const char *name;
        // A TDateTime of 0 is 30 December 1899. The row without a birth date therefore uses a
        // period starting on that very day, where a 0 taken for a real date would be found as a
        // birthday.
        TDateTime geboren, von, bis;
        // An empty text means that no birthday is expected.
        QString datum;
        // The age follows from the year in which the birthday falls, not from the year the period
        // starts. From 28.12.2023 to 03.01.2024, 30 December gives 2023 - 1990 = 33 and 2 January
        // gives 2024 - 2006 = 18.
        int alter;
    } cases[] = {
        { "29 February in a year without it", EncodeDate(2000, 2, 29), EncodeDate(2023, 2, 25),
            EncodeDate(2023, 3, 5), u"01.03.2023"_s, 23 },
        { "29 February in a leap year", EncodeDate(2000, 2, 29), EncodeDate(2024, 2, 25),
            EncodeDate(2024, 3, 5), u"29.02.2024"_s, 24 },
        { "29 February on 1 March alone", EncodeDate(2000, 2, 29), EncodeDate(2023, 3, 1),
            EncodeDate(2023, 3, 1), u"01.03.2023"_s, 23 },
        { "29 February, the period 28 February alone", EncodeDate(2000, 2, 29), EncodeDate(2023, 2, 28),
            EncodeDate(2023, 2, 28), QString(), 0 },
        { "29 February, the period 1 March of a leap year", EncodeDate(2000, 2, 29), EncodeDate(2024, 3, 1),
            EncodeDate(2024, 3, 2), QString(), 0 },
        { "29 February from 1 March over the year end", EncodeDate(2000, 2, 29), EncodeDate(2023, 3, 1),
            EncodeDate(2024, 1, 10), u"01.03.2023"_s, 23 },
        { "born on the period's day", EncodeDate(2024, 7, 3), EncodeDate(2024, 7, 3), EncodeDate(2024, 7, 3),
            u"03.07.2024"_s, 0 },
        { "across many years, the first", EncodeDate(1950, 5, 5), EncodeDate(1920, 6, 1),
            EncodeDate(2919, 6, 1), u"05.05.1950"_s, 0 },
        { "before the turn of the year", EncodeDate(1990, 12, 30), EncodeDate(2023, 12, 28),
            EncodeDate(2024, 1, 3), u"30.12.2023"_s, 33 },
        { "after the turn of the year", EncodeDate(2006, 1, 2), EncodeDate(2023, 12, 28),
            EncodeDate(2024, 1, 3), u"02.01.2024"_s, 18 },
        { "on the last day", EncodeDate(2005, 7, 8), EncodeDate(2024, 7, 1), EncodeDate(2024, 7, 8),
            u"08.07.2024"_s, 19 },
        { "outside", EncodeDate(2005, 7, 9), EncodeDate(2024, 7, 1), EncodeDate(2024, 7, 8), QString(), 0 },
        { "outside across the year end", EncodeDate(2001, 1, 4), EncodeDate(2023, 12, 28),
            EncodeDate(2024, 1, 3), QString(), 0 },
        { "reversed period", EncodeDate(1990, 12, 30), EncodeDate(2024, 1, 3), EncodeDate(2023, 12, 28),
            QString(), 0 },
        { "no birth date", 0, EncodeDate(1899, 12, 30), EncodeDate(1900, 1, 5), QString(), 0 },
        { "born after the period", EncodeDate(2030, 7, 2), EncodeDate(2024, 7, 1), EncodeDate(2024, 7, 8),
            QString(), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDateTime datum = 0;
        int alter = 0;
        const bool found = GeburtstagImZeitraum(c.geboren, { c.von, c.bis }, datum, alter);
        EXPECT_EQ(found, !c.datum.isEmpty());
        // Without a hit the two output values are not compared, so the 0 for the age in those rows
        // asserts nothing.
        if (found) {
            EXPECT_EQ(shown(datum), c.datum);
            EXPECT_EQ(alter, c.alter);
        }
    }
}

TEST(Zeitraum, AMultiDayAppointmentOncePerDayWithinThePeriod)
{
    TTermin termin;
    termin.SetBeginnDatum(EncodeDate(2024, 6, 30));
    termin.SetBeginnZeit(EncodeTime(22, 0));
    termin.SetEndeDatum(EncodeDate(2024, 7, 2));
    termin.SetEndeZeit(EncodeTime(8, 0));
    // Code 3 adds seven days, so the period runs from 1 to 8 July and the appointment begins one
    // day before it.
    const TZeitraum naechsteWoche = ComputeZeitraum(TZeitraumArt::Uebersicht, 3, EncodeDate(2024, 7, 1));
    // The appointment covers 30 June to 2 July; the day before the period is cut off, and the last
    // day counts although it ends at 08:00.
    EXPECT_EQ(TerminTage(termin, naechsteWoche),
        (QList<TDateTime> { EncodeDate(2024, 7, 1), EncodeDate(2024, 7, 2) }));
    EXPECT_TRUE(FilterTermin(3, naechsteWoche, termin));
    EXPECT_EQ(TerminZeitText(termin, termin.BeginnZeit()), u"22:00"_s);
    EXPECT_EQ(TerminZeitText(termin, termin.EndeZeit()), u"08:00"_s);

    termin.SetEndeDatum(EncodeDate(2024, 6, 30));
    termin.SetEndeZeit(EncodeTime(23, 0));
    // For an appointment wholly outside the period the list is not empty but holds its start day.
    // Leaving such an appointment out is the job of FilterTermin, so a caller must not take the
    // day list for the filter.
    EXPECT_EQ(TerminTage(termin, naechsteWoche), QList<TDateTime> { EncodeDate(2024, 6, 30) });
    EXPECT_FALSE(FilterTermin(3, naechsteWoche, termin));
    // Code 0 accepts the appointment even though the period passed along excludes it.
    EXPECT_TRUE(FilterTermin(0, naechsteWoche, termin));

    // one time only: the other shows as midnight; none: whole day, nothing shown
    termin.SetEndeZeit(0);
    EXPECT_EQ(TerminZeitText(termin, termin.EndeZeit()), u"00:00"_s);
    termin.SetBeginnZeit(0);
    EXPECT_TRUE(IsGanztaegig(termin));
    EXPECT_EQ(TerminZeitText(termin, termin.BeginnZeit()), QString());
}

TEST(Zeitraum, TasksByPeriodAndOverdue)
{
    const TDateTime start = EncodeDate(2024, 3, 10);
    const TZeitraum woche = ComputeZeitraum(TZeitraumArt::Aufgaben, 3, start);
    const TZeitraum aktuelle = ComputeZeitraum(TZeitraumArt::Aufgaben, 2, start);
    // A due date with a time of day must still count as its whole day, hence the task due at noon
    // on the start date.
    const TDateTime mittag = EncodeTime(12, 0);
    const struct
    {
        const char *name;
        TDateTime vorlage, faellig;
        // The first three columns look at the due date alone: on the start date, on or after it,
        // or within start to start + 7. The overview instead wants the span from presentation to
        // due date to touch the week: start - 5 to start + 9 does, start + 8 to start + 9 does
        // not.
        bool amStartdatum, aktuell, naechsteWoche, uebersichtWoche;
    } cases[] = {
        { "due at noon on the start date", start - 3, start + mittag, true, true, true, true },
        { "due in a month, presented now", start, start + 30, false, true, false, true },
        { "presented before and due after the week", start - 5, start + 9, false, true, false, true },
        { "due on the week's last day", start + 7, start + 7, false, true, true, true },
        { "due yesterday", start - 2, start - 1, false, false, false, false },
        { "presented after the week", start + 8, start + 9, false, true, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The named owner keeps the task alive for the reference used by all checks of this round.
        const auto owned = aufgabe(c.vorlage, c.faellig);
        const TAufgabe &a = *owned;
        EXPECT_EQ(
            FilterAufgabe(1, start, ComputeZeitraum(TZeitraumArt::Aufgaben, 1, start), a), c.amStartdatum);
        EXPECT_EQ(FilterAufgabe(2, start, aktuelle, a), c.aktuell);
        EXPECT_EQ(FilterAufgabe(3, start, woche, a), c.naechsteWoche);
        EXPECT_TRUE(FilterAufgabe(0, start, woche, a));
        // The overview filter receives only the code and the start date, no computed period as the
        // task filter does.
        EXPECT_EQ(FilterUebersichtAufgabe(3, start, a), c.uebersichtWoche);
        EXPECT_TRUE(FilterUebersichtAufgabe(0, start, a));
    }

    const TDateTime heute = EncodeDateTime(2024, 3, 10, 8, 0);
    EXPECT_TRUE(AufgabeUeberfaellig(*aufgabe(heute - 3, heute - 1), heute));
    EXPECT_FALSE(AufgabeUeberfaellig(*aufgabe(heute - 3, heute - 1, true), heute)) << "done";
    // The due date is midnight and so eight hours before the given time, yet the task is not
    // overdue: days are compared, not times.
    EXPECT_FALSE(AufgabeUeberfaellig(*aufgabe(heute - 3, DatePartOf(heute)), heute)) << "due today";
}
