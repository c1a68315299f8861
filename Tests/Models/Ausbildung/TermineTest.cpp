/*
 * Exercises the three event classes of a training (theory lesson, practical lesson, exam) and
 * their lists, first in memory and then against a database. The in-memory tests pin property
 * order, default values, overlap detection and the rules for when two events count as the same.
 * The database tests share a fixture that adds the rows the lessons refer to. They save through
 * objects or insert by SQL, read back into fresh objects or lists, and check fields, order and row
 * counts.
 */
#include "AusbildungTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TheorieUnterrichtBOM.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

// QStringList equality is sensitive to order, so moving a property declaration in one of these
// classes fails the test just as adding or removing one does.
TEST(Termine, PublishedPropertiesInExchangeOrder)
{
    const struct
    {
        const char *name;
        const QMetaObject *cls;
        QStringList expected;
    } cases[] = {
        { "theory lesson", &TTheorieunterricht::staticMetaObject,
            { u"AusbildungOID"_s, u"TheoriethemaOID"_s, u"FahrlehrerOID"_s, u"FahrschuleOID"_s, u"Datum"_s,
                u"Dauer"_s } },
        { "practical lesson", &TPraxisfahrstunde::staticMetaObject,
            { u"AusbildungOID"_s, u"FahrlehrerOID"_s, u"FahrzeugOID"_s, u"Fahrtart"_s, u"Klasse"_s,
                u"Datum"_s, u"Start"_s, u"Dauer"_s } },
        { "exam", &TPruefungstermin::staticMetaObject,
            { u"AusbildungOID"_s, u"FahrprueferOID"_s, u"Datum"_s, u"Klasse"_s, u"Pruefart"_s, u"Ergebnis"_s,
                u"Fehlerzahl"_s, u"Bemerkung"_s, u"AusbildungCaption"_s } },
    };
    for (const auto &c : cases) {
        // The expectations in the loop share one source line, so the case name is what tells a
        // failing case from the others.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeclaredProperties(*c.cls, TCustomDBObject::staticMetaObject), c.expected);
    }
}

TEST(Termine, Defaults)
{
    // A fixed clock makes the date defaults comparable. It stands at 10:30, yet the exam and the
    // practical lesson are expected to hold plain 15 March, so their default drops the time of
    // day.
    SetClock([] { return EncodeDateTime(2024, 3, 15, 10, 30); });
    TPruefungstermin p;
    EXPECT_EQ(p.Pruefart(), u"T"_s);
    EXPECT_EQ(p.Ergebnis(), u"O"_s);
    EXPECT_EQ(p.Datum(), EncodeDate(2024, 3, 15));
    TTheorieunterricht t;
    // Unlike the other two, a theory lesson does not start on today's date but with the empty
    // date.
    EXPECT_EQ(t.Datum(), NoDate);
    TPraxisfahrstunde f;
    EXPECT_EQ(f.Datum(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(f.Dauer(), 90);
    // The clock is shared beyond this test, so the fixed function is replaced at the end. EXPECT
    // macros do not leave the test on failure, so this line is reached after a mismatch too.
    SetClock({});
}

TEST(Termine, OverlapOfPracticalLessons)
{
    const TDateTime tag = EncodeDate(2024, 3, 15);
    TPraxisfahrstundeList list;
    auto *erste = new TPraxisfahrstunde;
    erste->SetOIDAsString(u"A000000000000001"_s);
    erste->SetDatum(tag);
    erste->SetStart(EncodeTime(8, 0));
    erste->SetDauer(90);
    list.Add(erste);

    // The stored lesson runs from 8:00 for 90 minutes, to 9:30. A start at 9:29 overlaps it by 60
    // seconds and counts; a start at 9:29:56 overlaps by 4 seconds and is tolerated. A start at
    // 7:15 for 45 minutes ends exactly at 8:00 and merely touches. The last case passes a date
    // with 18:00 in it: the day part alone decides the day, and the separate start of 8:30 gives
    // the time.
    const struct
    {
        const char *name;
        TDateTime datum;
        TDateTime start;
        int dauer;
        bool overlap;
    } cases[] = {
        { "starts when the first ends", tag, EncodeTime(9, 30), 45, false },
        { "a minute earlier", tag, EncodeTime(9, 29), 45, true },
        { "within the 5-second tolerance", tag, EncodeTime(9, 29, 56), 45, false },
        { "ends when the first starts", tag, EncodeTime(7, 15), 45, false },
        { "inside the first", tag, EncodeTime(8, 15), 30, true },
        { "around the first", tag, EncodeTime(7, 0), 240, true },
        { "same times on another day", tag + 1, EncodeTime(8, 0), 90, false },
        { "same day with a time of day in the date", tag + 0.75, EncodeTime(8, 30), 45, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.HasOverlap(c.dauer, c.datum, c.start), c.overlap);
        // The same case goes through the object variant, which must agree with the one taking
        // plain values. This lesson has no OID, so it cannot be mistaken for the stored one.
        TPraxisfahrstunde neu;
        neu.SetDatum(c.datum);
        neu.SetStart(c.start);
        neu.SetDauer(c.dauer);
        EXPECT_EQ(list.HasOverlapWith(&neu), c.overlap);
    }

    EXPECT_FALSE(list.HasOverlapWith(erste)); // not against itself
    TPraxisfahrstunde kopie;
    // The copy is a different object with the same times, so without the comparison by OID it
    // would be reported as overlapping its own original.
    kopie.Assign(*erste);
    EXPECT_FALSE(list.HasOverlapWith(&kopie)); // the same lesson by OID
    EXPECT_FALSE(list.HasOverlapWith(nullptr));

    auto *ungespeichert = new TPraxisfahrstunde; // two new lessons without OIDs are two lessons
    ungespeichert->SetDatum(tag);
    ungespeichert->SetStart(EncodeTime(12, 0));
    ungespeichert->SetDauer(45);
    list.Add(ungespeichert);
    // It starts at 12:30, inside the stored 12:00 to 12:45. Both OIDs are null here, so treating
    // equal OIDs as the same lesson without excluding null would hide this overlap.
    TPraxisfahrstunde auchNeu;
    auchNeu.SetDatum(tag);
    auchNeu.SetStart(EncodeTime(12, 30));
    auchNeu.SetDauer(45);
    EXPECT_TRUE(list.HasOverlapWith(&auchNeu));

    // 1440 minutes are a full 24 hours, more than a time of day can express; the call throws
    // instead of answering true or false.
    EXPECT_THROW(list.HasOverlap(1440, tag, EncodeTime(8, 0)), EConvertError);
}

// Two lessons not saved yet have no OIDs; they are still two lessons and are checked
// against each other, while a lesson is never checked against itself.
TEST(Termine, UnsavedLessonsAreCheckedAgainstEachOther)
{
    const TDateTime tag = EncodeDate(2024, 3, 15);
    // Returns a raw pointer that the caller must place: the first lesson goes into the list, the
    // later ones into a unique_ptr.
    const auto lesson = [tag](int hour, int minute, int dauer) {
        auto *l = new TPraxisfahrstunde;
        l->SetDatum(tag);
        l->SetStart(EncodeTime(hour, minute));
        l->SetDauer(dauer);
        return l;
    };
    TPraxisfahrstundeList list;
    TPraxisfahrstunde *ersteNeue = lesson(10, 0, 90);
    list.Add(ersteNeue);
    // The test proves its point only while the OID is null, so this is asserted rather than
    // expected.
    ASSERT_TRUE(IsNullOID(ersteNeue->OIDAsString()));
    // The listed lesson runs from 10:00 to 11:30. A start at 11:00 falls inside, 11:30 begins at
    // its end, and 9:15 plus 45 minutes ends at its start.
    const struct
    {
        const char *name;
        int hour, minute, dauer;
        bool overlap;
    } cases[] = {
        { "overlapping", 11, 0, 45, true },
        { "right after", 11, 30, 45, false },
        { "right before", 9, 15, 45, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPraxisfahrstunde> neu(lesson(c.hour, c.minute, c.dauer));
        ASSERT_TRUE(IsNullOID(neu->OIDAsString()));
        EXPECT_EQ(list.HasOverlapWith(neu.get()), c.overlap);
    }
    // With a null OID there is no key to recognise the lesson by, so the object itself has to be
    // recognised.
    EXPECT_FALSE(list.HasOverlapWith(ersteNeue));
}

TEST(Termine, SameLessonsAndPeriods)
{
    TTheorieunterrichtList list;
    auto *anna = new TTheorieunterricht;
    anna->SetAusbildungOID(u"A000000000000001"_s);
    anna->SetTheoriethemaOID(u"DEF000000A000001"_s);
    anna->SetFahrlehrerOID(u"B000000000000001"_s);
    anna->SetFahrschuleOID(u"DEF0000000000001"_s);
    anna->SetDatum(EncodeDateTime(2024, 3, 5, 18, 30));
    anna->SetDauer(90);
    list.Add(anna);
    TTheorieunterricht bernd;
    bernd.Assign(*anna);
    bernd.SetAusbildungOID(u"A000000000000002"_s);
    EXPECT_EQ(list.FindSame(&bernd), anna); // another learner in the same lesson
    // The duration is part of what makes a lesson the same: at 45 minutes instead of 90 the match
    // is gone, although date, topic, instructor and branch still agree.
    bernd.SetDauer(45);
    EXPECT_EQ(list.FindSame(&bernd), nullptr);
    EXPECT_EQ(list.FindSame(nullptr), nullptr);

    TTheorieUnterrichtUebersichtList uebersicht;
    uebersicht.SetDatumVon(EncodeDate(2024, 3, 1));
    EXPECT_FALSE(uebersicht.IsInZeitraum(EncodeDate(2024, 3, 10))); // no end yet
    // Both bounds belong to the period: 1 and 31 March are inside, 1 April is not.
    uebersicht.SetDatumBis(EncodeDate(2024, 3, 31));
    EXPECT_TRUE(uebersicht.IsInZeitraum(EncodeDate(2024, 3, 1)));
    EXPECT_TRUE(uebersicht.IsInZeitraum(EncodeDate(2024, 3, 31)));
    EXPECT_FALSE(uebersicht.IsInZeitraum(EncodeDate(2024, 4, 1)));

    TPruefungstermin p1;
    p1.SetBemerkung(u"A"_s);
    TPruefungstermin p2;
    p2.Assign(p1);
    EXPECT_TRUE(p1.IsSameAs(&p2));
    p2.SetBemerkung(u"a"_s);
    EXPECT_FALSE(p1.IsSameAs(&p2)); // remarks compare with case
    TPraxisfahrstunde f1;
    TPraxisfahrstunde f2;
    f2.Assign(f1);
    EXPECT_TRUE(f1.IsSameAs(&f2));
    // Both values are set after the Assign, so the two lessons differ in nothing but the case of
    // this one letter.
    f2.SetFahrtart(u"u"_s);
    f1.SetFahrtart(u"U"_s);
    EXPECT_FALSE(f1.IsSameAs(&f2));
}

// Tests on this fixture create their own AUSBILDUNG rows; the OIDs inserted here must match those
// the tests give their lessons.
class TermineDB : public AusbildungFixture
{
protected:
    void SetUp() override
    {
        AusbildungFixture::SetUp();
        // the instructor, vehicle and branch the lessons name
        InsertRows(u"FAHRLEHRER"_s, { u"B000000000000001"_s });
        InsertRows(u"FAHRZEUG"_s, { u"C000000000000001"_s });
        InsertRows(u"FAHRSCHULE"_s, { u"DEF0000000000001"_s });
    }
};

TEST_F(TermineDB, EventsOfATrainingRoundTrip)
{
    TAusbildung a;
    a.SetDirty(true); // a new object is written once it is marked
    // The training is saved before its events, which carry its OID.
    a.Save();
    auto *t = new TTheorieunterricht;
    t->SetAusbildungOID(a.OIDAsString());
    t->SetTheoriethemaOID(u"DEF000000A000001"_s);
    t->SetFahrlehrerOID(u"B000000000000001"_s);
    t->SetFahrschuleOID(u"DEF0000000000001"_s);
    t->SetDatum(EncodeDateTime(2024, 3, 5, 18, 30));
    t->SetDauer(90);
    a.Theorieunterricht().Add(t);
    auto *f = new TPraxisfahrstunde;
    f->SetAusbildungOID(a.OIDAsString());
    f->SetFahrlehrerOID(u"B000000000000001"_s);
    f->SetFahrzeugOID(u"C000000000000001"_s);
    f->SetFahrtart(u"N"_s);
    f->SetKlasse(5);
    f->SetDatum(EncodeDate(2024, 3, 6));
    f->SetStart(EncodeTime(20, 15));
    f->SetDauer(135);
    a.Praxisfahrstunden().Add(f);
    // The later date is added first, so the check for date order after reading cannot pass by
    // insertion order alone.
    for (TDateTime d : { EncodeDate(2024, 4, 10), EncodeDate(2024, 4, 2) }) {
        auto *p = new TPruefungstermin;
        p->SetAusbildungOID(a.OIDAsString());
        p->SetDatum(d);
        p->SetKlasse(5);
        p->SetPruefart(u"P"_s);
        p->SetFehlerzahl(3);
        p->SetBemerkung(u"Vorfahrt übersehen"_s);
        a.Pruefungstermine().Add(p);
    }
    // The three lists are handled through their common base class. Each new object is marked
    // before its list is saved, since Save writes marked objects.
    for (TCustomDBObjectList *l : std::initializer_list<TCustomDBObjectList *> {
             &a.Theorieunterricht(), &a.Praxisfahrstunden(), &a.Pruefungstermine() }) {
        for (int i = 0; i < l->Count(); ++i)
            l->Items(i)->SetDirty(true);
        l->Save();
    }

    // A second object that knows just the OID is filled from the database, so the comparisons
    // below cannot be met by values still held in memory.
    TAusbildung gelesen;
    gelesen.SetOIDAsString(a.OIDAsString());
    gelesen.Read();
    gelesen.Theorieunterricht().Read();
    gelesen.Praxisfahrstunden().Read();
    gelesen.Pruefungstermine().Read();
    ASSERT_EQ(gelesen.Theorieunterricht().Count(), 1);
    EXPECT_TRUE(gelesen.Theorieunterricht().Items(0)->IsSameAs(t));
    // The lesson read must point back to this very training object, not to another one with the
    // same OID.
    EXPECT_EQ(gelesen.Theorieunterricht().Items(0)->GetAusbildung(), &gelesen);
    ASSERT_EQ(gelesen.Praxisfahrstunden().Count(), 1);
    EXPECT_TRUE(gelesen.Praxisfahrstunden().Items(0)->IsSameAs(f));
    EXPECT_EQ(gelesen.Praxisfahrstunden().FindByOID(f->OIDAsString()), gelesen.Praxisfahrstunden().Items(0));
    ASSERT_EQ(gelesen.Pruefungstermine().Count(), 2);
    EXPECT_EQ(gelesen.Pruefungstermine().Items(0)->Datum(), EncodeDate(2024, 4, 2)); // by date
    EXPECT_EQ(gelesen.Pruefungstermine().Items(0)->Bemerkung(), u"Vorfahrt übersehen"_s);
    EXPECT_EQ(gelesen.Pruefungstermine().Items(0)->AusbildungCaption(), u"---"_s);

    // Objects can also be saved singly, without their list. No SetDirty is needed here: changing a
    // value on an object that was read is enough for Save to write it.
    TTheorieunterricht *theorie = gelesen.Theorieunterricht().Items(0);
    theorie->SetDauer(45);
    theorie->Save();
    TPraxisfahrstunde *praxis = gelesen.Praxisfahrstunden().Items(0);
    praxis->SetStart(EncodeTime(21, 0));
    praxis->Save();
    EXPECT_EQ(Scalar(u"select DAUER from THEORIEUNTERRICHT"_s), u"45"_s);
    EXPECT_EQ(Scalar(u"select extract(hour from \"START\") from PRAXISFAHRSTUNDE"_s), u"21"_s);

    TPruefungstermin *erste = gelesen.Pruefungstermine().Items(0);
    erste->SetErgebnis(u"B"_s);
    erste->Save();
    EXPECT_EQ(
        Scalar(u"select ERGEBNIS from PRUEFUNGSTERMIN where OID = :P1"_s, erste->OIDAsString()), u"B"_s);
    // Marking alone leaves the row in place; the following Save removes it, taking the two exams
    // down to one and leaving the training.
    erste->SetDeleted(true);
    erste->Save();
    EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 1); // only the exam's row
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 1);
}

TEST_F(TermineDB, TheoryOverviewListsDistinctLessons)
{
    // Inserts one attendance directly by SQL, so the overview is tested independently of how the
    // lesson class saves.
    auto besuch = [&](const QString &oid, const QString &ausbildung, TDateTime datum, int dauer) {
        Exec(
            u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, THEORIETHEMA_OID, FAHRLEHRER_OID, "
            u"FAHRSCHULE_OID, "
            "DATUM, DAUER) values (:P1, :P2, 'DEF000000A000001', 'B000000000000001', 'DEF0000000000001', :P3, :P4)"_s,
            { oid, ausbildung, ToQDateTime(datum).toString(u"yyyy-MM-dd hh:mm:ss"_s), dauer });
    };
    InsertRows(u"AUSBILDUNG"_s, { u"A000000000000001"_s, u"A000000000000002"_s, u"A000000000000003"_s });
    const TDateTime abend = EncodeDateTime(2024, 3, 31, 18, 30);
    // The first three rows are one lesson attended by three trainings and collapse into one entry.
    // The fourth differs in duration and stays separate, the fifth lies exactly on the start of
    // the period, and the sixth falls after its end. That leaves three entries.
    besuch(u"T000000000000001"_s, u"A000000000000001"_s, EncodeDateTime(2024, 3, 5, 18, 30), 90);
    besuch(u"T000000000000002"_s, u"A000000000000002"_s, EncodeDateTime(2024, 3, 5, 18, 30), 90);
    besuch(u"T000000000000003"_s, u"A000000000000003"_s, EncodeDateTime(2024, 3, 5, 18, 30), 90);
    besuch(u"T000000000000004"_s, u"A000000000000001"_s, EncodeDateTime(2024, 3, 5, 18, 30), 45);
    besuch(u"T000000000000005"_s, u"A000000000000001"_s, EncodeDate(2024, 3, 1), 90);
    besuch(u"T000000000000006"_s, u"A000000000000001"_s, abend, 90);

    TTheorieUnterrichtUebersichtList list;
    list.SetDatumVon(EncodeDate(2024, 3, 1));
    list.SetDatumBis(EncodeDate(2024, 3, 31)); // midnight: the evening lesson of that day is outside
    list.Read();
    ASSERT_EQ(list.Count(), 3);
    // Two entries share this date, one of 90 and one of 45 minutes, so the check does not depend
    // on which comes first.
    EXPECT_EQ(list.Items(0)->Datum(), EncodeDateTime(2024, 3, 5, 18, 30)); // newest first
    EXPECT_EQ(list.Items(2)->Datum(), EncodeDate(2024, 3, 1));
    // An entry can stand for several attendances, so it carries neither a row's OID nor a
    // training.
    EXPECT_TRUE(list.Items(0)->OID().IsNull());
    EXPECT_EQ(list.Items(0)->AusbildungOID(), QString());
}

TEST_F(TermineDB, ALessonWithoutDateIsStoredWithoutDate)
{
    Exec(u"insert into AUSBILDUNG (OID) values ('A000000000000001')"_s);
    TTheorieunterricht t;
    t.SetAusbildungOID(u"A000000000000001"_s);
    ASSERT_EQ(t.Datum(), NoDate);
    t.Save(); // the editors' empty date has no timestamp: it is stored as 0
    TTheorieunterrichtList list;
    // The list's own OID is that of the training whose lessons Read fetches.
    list.OID().SetAsString(u"A000000000000001"_s);
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Datum(), 0);
}
