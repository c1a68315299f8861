// The lines of an instructor's daily record from the planned entries of a day, the
// warning above the maximum of driving instruction and the empty lines of the form.
#include "Core/u_Utilities.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_Tagesnachweis.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Default class of the lessons below. Its minutes are expected under Dauer, while those of
// AusbildungKlassen::fskMofa are expected under DauerSonstiges.
constexpr int KlasseB = 5;

// A time of day without a date, as a fraction of a day: at(6, 0) is 0.25 and at(0, 0) is 0.0. A
// minute is therefore 1/1440, which the maximum test uses to step from lesson to lesson.
TDateTime at(int hour, int minute)
{
    return EncodeTime(hour, minute, 0);
}

// Plans one driving lesson of dauer minutes. The defaults give a practice drive in KlasseB, so a
// case names the trip type or the class only where its result depends on it.
void fahrstunde(TPlanungItemList &items, TDateTime start, int dauer, const QString &fahrtart = u"U"_s,
    int klasse = KlasseB)
{
    auto *item = new TPlanungFahrstundeItem;
    item->SetAusbildungOID(u"AAAAAAAAAAAA0001"_s);
    item->SetStart(start);
    item->SetDauer(dauer);
    item->SetFahrtart(fahrtart);
    item->SetKlasse(klasse);
    items.Add(item);
}

// Plans one theory lesson. It has neither trip type nor class, and its minutes are expected under
// DauerSonstiges.
void unterricht(TPlanungItemList &items, TDateTime start, int dauer)
{
    auto *item = new TPlanungUnterrichtItem;
    item->SetStart(start);
    item->SetDauer(dauer);
    items.Add(item);
}

// Handed to BuildTagesnachweisLines to turn a trip type into the activity text. Every key but "P"
// gives the practice drive; the "Unterricht" of theory lines does not come from here.
QString name(const QString &key)
{
    return key == u"P"_s ? u"Prüfungsfahrt"_s : u"Übungsfahrt"_s;
}

/// Each line as "kind start-end activity Dauer/DauerSonstiges".
QStringList describe(const TTagesnachweisList &lines)
{
    QStringList out;
    for (int i = 0; i < lines.Count(); ++i) {
        const TTagesnachweisItem *l = lines.Items(i);
        out << u"%1 %2 %3 %4/%5"_s.arg(int(l->Art()))
                   .arg(l->ZeitText(), l->Taetigkeit())
                   .arg(l->Dauer())
                   .arg(l->DauerSonstiges());
    }
    return out;
}

} // namespace

TEST(Tagesnachweis, LinesOfThePlannedEntries)
{
    using A = TTagesnachweisAuswahl;
    const struct
    {
        const char *name;
        std::function<void(TPlanungItemList &)> plan;
        // Changes a default selection. Cases with an empty lambda pin the defaults: drives listed
        // singly, theory included but as one line.
        std::function<void(A &)> choose;
        QStringList expected;
    } cases[] = {
        { "a 90-minute lesson listed singly is two lines of 45",
            [](TPlanungItemList &p) { fahrstunde(p, at(10, 0), 90); }, [](A &) {},
            { u"1 10:00 - 10:45 Übungsfahrt 45/0"_s, u"1 10:45 - 11:30 Übungsfahrt 45/0"_s } },
        { "a 100-minute lesson is 45, 45 and 10", [](TPlanungItemList &p) { fahrstunde(p, at(10, 0), 100); },
            [](A &) {},
            { u"1 10:00 - 10:45 Übungsfahrt 45/0"_s, u"1 10:45 - 11:30 Übungsfahrt 45/0"_s,
                u"1 11:30 - 11:40 Übungsfahrt 10/0"_s } },
        { "an exam drive is always one line",
            [](TPlanungItemList &p) { fahrstunde(p, at(10, 0), 90, u"P"_s); }, [](A &) {},
            { u"1 10:00 - 11:30 Prüfungsfahrt 90/0"_s } },
        { "not singly: one line per lesson", [](TPlanungItemList &p) { fahrstunde(p, at(10, 0), 90); },
            [](A &a) { a.FahrstundeEinzeln = false; }, { u"1 10:00 - 11:30 Übungsfahrt 90/0"_s } },
        { "moped minutes are other work",
            [](TPlanungItemList &p) { fahrstunde(p, at(9, 0), 45, u"U"_s, AusbildungKlassen::fskMofa); },
            [](A &) {}, { u"1 09:00 - 09:45 Übungsfahrt 0/45"_s } },
        { "theory is one line unless listed singly",
            [](TPlanungItemList &p) { unterricht(p, at(18, 0), 90); }, [](A &) {},
            { u"2 18:00 - 19:30 Unterricht 0/90"_s } },
        { "theory singly", [](TPlanungItemList &p) { unterricht(p, at(18, 0), 90); },
            [](A &a) { a.UnterrichtEinzeln = true; },
            { u"2 18:00 - 18:45 Unterricht 0/45"_s, u"2 18:45 - 19:30 Unterricht 0/45"_s } },
        { "theory left out", [](TPlanungItemList &p) { unterricht(p, at(18, 0), 90); },
            [](A &a) { a.Unterrichtstunden = false; }, {} },
        { "the scheduled period starts with free slots",
            [](TPlanungItemList &p) {
                // The period starts at 8:00, so the 90 minutes up to this lesson become two free
                // slots of 45. The gap from 10:15 to 11:00 becomes one more, and nothing follows
                // the last lesson.
                fahrstunde(p, at(9, 30), 45);
                fahrstunde(p, at(11, 0), 45);
            },
            [](A &a) {
                a.Ansicht = A::ZeitraumDerEinteilung;
                a.ZeitraumStart = at(8, 0);
            },
            { u"0 08:00 - 08:45  45/0"_s, u"0 08:45 - 09:30  45/0"_s, u"1 09:30 - 10:15 Übungsfahrt 45/0"_s,
                u"0 10:15 - 11:00  45/0"_s, u"1 11:00 - 11:45 Übungsfahrt 45/0"_s } },
        { "no free slots before an entry that starts before the period",
            [](TPlanungItemList &p) { fahrstunde(p, at(7, 0), 45); },
            [](A &a) {
                a.Ansicht = A::ZeitraumDerEinteilung;
                a.ZeitraumStart = at(8, 0);
            },
            { u"1 07:00 - 07:45 Übungsfahrt 45/0"_s } },
        { "midnight is a time like any other",
            [](TPlanungItemList &p) {
                // Midnight is the value 0.0, so code that took zero for "no time" would lose this
                // lesson.
                fahrstunde(p, at(0, 0), 45);
                // Ends at 24:00, which has to be shown as 00:00.
                fahrstunde(p, at(23, 15), 45);
            },
            [](A &) {}, { u"1 00:00 - 00:45 Übungsfahrt 45/0"_s, u"1 23:15 - 00:00 Übungsfahrt 45/0"_s } },
        { "the empty form has no lines", [](TPlanungItemList &p) { fahrstunde(p, at(10, 0), 90); },
            [](A &a) { a.Ansicht = A::LeeresFormular; }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPlanungItemList items;
        c.plan(items);
        A auswahl;
        c.choose(auswahl);
        TTagesnachweisList lines;
        // The bare name is the function above; the label of the case is c.name.
        BuildTagesnachweisLines(items, auswahl, name, lines);
        EXPECT_EQ(describe(lines), c.expected);
    }
}

TEST(Tagesnachweis, FreeSlotsAndAnEmptySpan)
{
    TTagesnachweisList lines;
    // A span without length, and below one that ends before it starts, add no slot.
    lines.AddFreeSlots(at(10, 0), at(10, 0), 45);
    lines.AddFreeSlots(at(11, 0), at(10, 0), 45);
    EXPECT_EQ(lines.Count(), 0);
    // 60 minutes give one full slot of 45, and the last slot is cut to the remaining 15.
    lines.AddFreeSlots(at(10, 0), at(11, 0), 45);
    // The parentheses around the list keep the macro from splitting it at its commas.
    EXPECT_EQ(describe(lines), (QStringList { u"0 10:00 - 10:45  45/0"_s, u"0 10:45 - 11:00  15/0"_s }));
    lines.Clear();
    EXPECT_EQ(lines.ObjectState(), posEmpty);
}

TEST(Tagesnachweis, MaximumOfDrivingInstructionWithoutMopedMinutes)
{
    const struct
    {
        const char *name;
        // The maximum is in minutes: 11 lessons of 45 are 495, 12 are 540.
        int lessons, moped, maximum;
        bool warns;
    } cases[] = {
        { "eleven lessons are exactly the maximum", 11, 0, 495, false },
        { "twelve lessons are above it", 12, 0, 495, true },
        { "moped lessons do not count", 11, 3, 495, false },
        { "a lower maximum", 2, 0, 45, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPlanungItemList items;
        // Lessons follow each other without a gap from 6:00; twelve end at 15:00, before the first
        // moped lesson at 18:00.
        for (int i = 0; i < c.lessons; ++i)
            fahrstunde(items, at(6, 0) + i * 45.0 / 1440, 45);
        // Three moped lessons would raise 495 to 630 if they counted. They go to DauerSonstiges,
        // so SummeDauer stays at 495.
        for (int i = 0; i < c.moped; ++i)
            fahrstunde(items, at(18, 0) + i * 45.0 / 1440, 45, u"U"_s, AusbildungKlassen::fskMofa);
        TTagesnachweisList lines;
        BuildTagesnachweisLines(items, {}, name, lines);
        // Reaching the maximum does not warn, only exceeding it.
        EXPECT_EQ(FahrunterrichtUeberMaximum(lines.SummeDauer(), c.maximum), c.warns);
    }
}

TEST(Tagesnachweis, EmptyLinesFillTheForm)
{
    const struct
    {
        const char *name;
        // The form is filled up to one line more than zeilenzahl, and the result never drops below
        // zero: 17 + 1 - 17 = 1, 10 + 1 - 3 = 8, and 20 lines give 0 rather than -2.
        int zeilen, zeilenzahl, leer;
    } cases[] = {
        { "twenty lines: none added", 20, 17, 0 },
        { "eighteen lines: none added", 18, 17, 0 },
        { "seventeen lines: one added", 17, 17, 1 },
        { "the empty form: eighteen", 0, 17, 18 },
        { "another number of rows", 3, 10, 8 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TagesnachweisLeerzeilen(c.zeilen, c.zeilenzahl), c.leer);
    }
}
