/*
 * Tests the planner's driving lessons and theory classes: their status letters, saving them as a
 * mixed list, and the read groups that filter, count or sort them. Helper functions add entries to
 * a list, and the database fixture saves the same eight before each of its tests, so nearly all
 * expected counts can be traced back to that plan. Reads follow one pattern: set the filter fields
 * on a list, run a named visitor group with it, then check the rows. The last tests cover lessons
 * already recorded, which come from a table of their own.
 */
#include "DatabaseFixture.h"
#include "VerwaltungTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_ViewPlanFahrlehrerEinteilungen.h"
#include "Models/u_ViewPlanFahrlehrerFahrstunden.h"
#include "Models/u_ViewPlanFahrstundeBuchenDatum.h"
#include "Models/u_ViewPlanFahrstundeBuchenKladde.h"
#include "Models/u_ViewPlanFahrstundeOffen.h"

using namespace Qt::StringLiterals;

namespace {

const QString Filiale = u"FFFFFFFFFFFF0001"_s;
const QString LehrerA = u"AAAAAAAAAAAA0001"_s;
const QString LehrerB = u"BBBBBBBBBBBB0001"_s;
const QString Ausbildung = u"CCCCCCCCCCCC0001"_s;
const QString Thema = u"DDDDDDDDDDDD0001"_s;

// Days are plain numbers within March 2024, so day(4) is the 4th, shown as 04.03.2024.
TDateTime day(int d)
{
    return EncodeDate(2024, 3, d);
}

// The item is in the list before it is returned, so a change made through the pointer is part of
// the next save. Lessons start on the hour and last 45 minutes.
TPlanungFahrstundeItem *fahrstunde(
    TPlanungItemList &list, const QString &lehrer, int d, int hour, TPlanungItemStatus status = pisOffen)
{
    auto *item = new TPlanungFahrstundeItem;
    item->SetFahrschuleOID(Filiale);
    item->SetFahrlehrerOID(lehrer);
    item->SetDatum(day(d));
    item->SetStart(EncodeTime(hour, 0));
    item->SetDauer(45);
    item->SetAusbildungOID(Ausbildung);
    item->SetFahrzeugOID(u"EEEEEEEEEEEE0001"_s);
    item->SetFahrtart(u"U"_s);
    item->SetKlasse(5);
    item->SetItemStatus(status);
    list.Add(item);
    return item;
}

// Classes start at half past the given hour and last 90 minutes: 18 means 18:30 to 20:00.
TPlanungUnterrichtItem *unterricht(TPlanungItemList &list, const QString &lehrer, int d, int hour)
{
    auto *item = new TPlanungUnterrichtItem;
    item->SetFahrschuleOID(Filiale);
    item->SetFahrlehrerOID(lehrer);
    item->SetDatum(day(d));
    item->SetStart(EncodeTime(hour, 30));
    item->SetDauer(90);
    item->SetBemerkung(u"Grundstoff"_s);
    item->SetTheoriethemaOID(Thema);
    list.Add(item);
    return item;
}

// Keeps the order of the list and does not sort, so the tests can use it to check the order a read
// delivers.
QStringList startTimes(const TPlanungItemList &list)
{
    QStringList times;
    for (int i = 0; i < list.Count(); ++i)
        times << FormatTimeValue(u"hh:nn"_s, list.GetItems(i)->Start());
    return times;
}

} // namespace

TEST(Planung, ItemsAndTheirStatusLetters)
{
    // Checks the properties each class adds to its base, in their order. Theory classes add just
    // the topic, so vehicle, kind and class exist for lessons alone.
    EXPECT_EQ(PublishedNamesAfter(&TCustomPlanungItem::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"FahrschuleOID"_s, u"FahrlehrerOID"_s, u"Datum"_s, u"Start"_s, u"Dauer"_s,
            u"Bemerkung"_s, u"ItemStatus"_s }));
    EXPECT_EQ(
        PublishedNamesAfter(&TPlanungFahrstundeItem::staticMetaObject, &TCustomPlanungItem::staticMetaObject),
        (QStringList { u"AusbildungOID"_s, u"FahrzeugOID"_s, u"Fahrtart"_s, u"Klasse"_s }));
    EXPECT_EQ(
        PublishedNamesAfter(&TPlanungUnterrichtItem::staticMetaObject, &TCustomPlanungItem::staticMetaObject),
        QStringList { u"TheoriethemaOID"_s });

    TPlanungFahrstundeItem f;
    TPlanungUnterrichtItem u;
    EXPECT_EQ(f.ItemStatus(), pisOffen);
    EXPECT_EQ(f.GetItemTypText(), u"F"_s);
    EXPECT_EQ(u.GetItemTypText(), u"U"_s);
    EXPECT_TRUE(f.IsFahrstunde() && !f.IsUnterricht());
    EXPECT_TRUE(u.IsUnterricht() && !u.IsFahrstunde());

    // Letters work in either case, and a text that is no single known letter leaves the status
    // alone. The start values are chosen to show this: "GG" starts as open, so taking just its
    // first letter would turn it into booked, and "X" and the empty text start from a status other
    // than the default.
    const struct
    {
        const char *text;
        TPlanungItemStatus from, to;
    } letters[] = { { "G", pisOffen, pisGebucht }, { "m", pisOffen, pisMarkiert },
        { "o", pisGebucht, pisOffen }, { "X", pisMarkiert, pisMarkiert }, { "", pisGebucht, pisGebucht },
        { "GG", pisOffen, pisOffen } };
    for (const auto &l : letters) {
        SCOPED_TRACE(l.text);
        TPlanungFahrstundeItem item;
        item.SetItemStatus(l.from);
        item.SetItemStatusText(QString::fromLatin1(l.text));
        EXPECT_EQ(item.ItemStatus(), l.to);
    }
    f.SetItemStatus(pisMarkiert);
    // The way back gives the capital letter, though the small one is accepted as input.
    EXPECT_EQ(f.GetItemStatusText(), u"M"_s);
}

class PlanungDB : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // The base class has to run first, since the inserts and the save below need its database.
        DatabaseFixture::SetUp();
        // the rows the entries name
        InsertRows(u"AUSBILDUNG"_s, { Ausbildung });
        InsertRows(u"FAHRSCHULE"_s, { Filiale });
        // Both instructors must exist in the table but are not in the cached instructor list,
        // which is why captions further down read "---".
        InsertRows(u"FAHRLEHRER"_s, { LehrerA, LehrerB });
        InsertRows(u"FAHRZEUG"_s, { u"EEEEEEEEEEEE0001"_s });
        InsertRows(u"THEORIETHEMA"_s, { Thema });
        // one training, vehicle and topic: no two entries overlap, as the save refuses that
        TPlanungItemList plan;
        // Instructor A gets three lessons and a class on the 4th and an open lesson on the 6th; B
        // gets a class on the 4th, a booked lesson on the 5th and a marked one on the 6th. The
        // entries are added out of time order on purpose of the sorting test: 14:00, 08:00, 11:00,
        // 18:30.
        fahrstunde(plan, LehrerA, 4, 14);
        fahrstunde(plan, LehrerA, 4, 8, pisMarkiert);
        fahrstunde(plan, LehrerA, 4, 11, pisGebucht);
        unterricht(plan, LehrerA, 4, 18);
        unterricht(plan, LehrerB, 4, 16);
        fahrstunde(plan, LehrerB, 5, 9, pisGebucht);
        fahrstunde(plan, LehrerB, 6, 10, pisMarkiert);
        fahrstunde(plan, LehrerA, 6, 11);
        plan.Save();
    }
    // Accepts any list type with Count and GetItems whose rows have a date, and keeps the rows'
    // order.
    QStringList days(const auto &list)
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << DateToDisplayStr(list.GetItems(i)->Datum());
        return out;
    }
};

TEST_F(PlanungDB, PlannerListsSaveAndReadBothKinds)
{
    EXPECT_EQ(Count(u"PLANUNG"_s), 8);
    // a theory row leaves vehicle, kind and class empty
    EXPECT_EQ(
        Scalar(
            u"select count(*) from PLANUNG where FAHRLEHRER_OID = :L and ITEMTYP = 'U' and ITEMSTATUS = 'O' "
            "and FAHRZEUG_OID is null and FAHRTART is null and KLASSE is null"_s,
            LehrerB),
        u"1"_s);

    // This row and the next match the school and the days asked for, so their item type alone must
    // keep them out: a small f and an empty text are not taken as kinds.
    Exec(u"insert into PLANUNG (OID, FAHRSCHULE_OID, FAHRLEHRER_OID, DATUM, ITEMTYP, ITEMSTATUS) values "
         "('XXXXXXXXXXXX0001', :F, :L, DATE '2024-03-04', 'f', 'O')"_s,
        { Filiale, LehrerA });
    Exec(u"insert into PLANUNG (OID, FAHRSCHULE_OID, FAHRLEHRER_OID, DATUM, ITEMTYP, ITEMSTATUS) values "
         "('XXXXXXXXXXXX0002', :F, :L, DATE '2024-03-04', '', 'O')"_s,
        { Filiale, LehrerA });
    // Two blanks fill the identifier up to the 16 characters the others have.
    InsertRows(u"FAHRSCHULE"_s, { u"ANDERE FILIALE  "_s });
    // Here the type is valid and the date fits, so just the school filter can exclude the row.
    Exec(u"insert into PLANUNG (OID, FAHRSCHULE_OID, FAHRLEHRER_OID, DATUM, ITEMTYP, ITEMSTATUS) values "
         "('XXXXXXXXXXXX0003', 'ANDERE FILIALE  ', :L, DATE '2024-03-04', 'F', 'O')"_s,
        { LehrerA });

    // Two groups read the same week and must give the same result, so both run through the same
    // checks.
    for (const char *group : { "TPlanFahrlehrer_ReadList", "WPlanFahrlehrer_ReadList" }) {
        SCOPED_TRACE(group);
        TPlanungItemList woche;
        woche.FahrschuleOID = Filiale;
        woche.DatumVon = day(4);
        woche.DatumBis = day(5);
        ExecuteVisitorGroup(QString::fromLatin1(group), &woche);
        // Five entries on the 4th, four of A and one of B, and B's lesson on the 5th. The two
        // entries on the 6th lie past DatumBis.
        ASSERT_EQ(woche.Count(), 6); // both instructors, both kinds, the odd rows skipped
        int theory = 0;
        for (int i = 0; i < woche.Count(); ++i) {
            TCustomPlanungItem *item = woche.GetItems(i);
            EXPECT_EQ(item->ObjectState(), posClean);
            // The class of the object created by the read tells the kind of the row; a failed cast
            // means it is a lesson.
            if (auto *u = qobject_cast<TPlanungUnterrichtItem *>(item)) {
                ++theory;
                EXPECT_EQ(u->TheoriethemaOID(), Thema);
                EXPECT_EQ(u->Dauer(), 90);
                EXPECT_EQ(u->Bemerkung(), u"Grundstoff"_s);
            } else {
                auto *f = qobject_cast<TPlanungFahrstundeItem *>(item);
                EXPECT_EQ(f->AusbildungOID(), Ausbildung);
                EXPECT_EQ(f->Fahrtart(), u"U"_s);
                EXPECT_EQ(f->Klasse(), 5);
            }
        }
        // One class of each instructor on the 4th, at 16:30 and 18:30.
        EXPECT_EQ(theory, 2);
    }
}

TEST_F(PlanungDB, OneDayReadsOfAnInstructorAreSortedByStart)
{
    TPlanungItemList einteilung;
    einteilung.FahrlehrerOID = LehrerA;
    // The start date alone picks the day. A's lesson on the 6th also begins at 11:00 and would
    // show up as a second "11:00" if later days were read.
    einteilung.DatumVon = day(4);
    ExecuteVisitorGroup(u"PlanungFahrlehrerEinteilungen_ReadList"_s, &einteilung);
    EXPECT_EQ(startTimes(einteilung), (QStringList { u"08:00"_s, u"11:00"_s, u"14:00"_s, u"18:30"_s }));
    EXPECT_EQ(einteilung.GetItems(0)->ItemStatus(), pisMarkiert);

    TPlanungItemList buchen;
    buchen.FahrlehrerOID = LehrerA;
    buchen.DatumVon = day(4);
    ExecuteVisitorGroup(u"PlanungFahrlehrerFahrstunden_ReadList"_s, &buchen);
    // The same filter without the 18:30 class: this group reads lessons only.
    EXPECT_EQ(startTimes(buchen), (QStringList { u"08:00"_s, u"11:00"_s, u"14:00"_s }));
}

TEST_F(PlanungDB, ChangesDeletesAndTheStatusUpdate)
{
    TPlanungItemList tag;
    tag.FahrlehrerOID = LehrerA;
    tag.DatumVon = day(4);
    ExecuteVisitorGroup(u"PlanungFahrlehrerEinteilungen_ReadList"_s, &tag);
    ASSERT_EQ(tag.Count(), 4);
    // The positions rest on the sorting by start: 0 is the marked lesson at 08:00, 1 the booked
    // one at 11:00 and 3 the class at 18:30.
    auto *markiert = qobject_cast<TPlanungFahrstundeItem *>(tag.GetItems(0));
    auto *theorie = qobject_cast<TPlanungUnterrichtItem *>(tag.GetItems(3));
    ASSERT_TRUE(markiert && theorie);

    // booking: only the status reaches the table
    markiert->SetItemStatus(pisGebucht);
    // Changed in memory as a probe. The stored 45 must survive the status update, giving "G45" and
    // not "G90".
    markiert->SetDauer(90);
    ExecuteVisitorGroup(u"PlanungFahrstundeItemStatus_Update"_s, &tag);
    EXPECT_EQ(Scalar(u"select ITEMSTATUS || DAUER from PLANUNG where OID = :OID"_s, markiert->OIDAsString()),
        u"G45"_s);

    theorie->SetDauer(60);
    // One list save has to handle a changed class and a deleted lesson together, which leaves 8 -
    // 1 = 7 rows.
    tag.GetItems(1)->SetDeleted(true);
    tag.Save();
    EXPECT_EQ(
        Scalar(u"select ITEMTYP || DAUER from PLANUNG where OID = :OID"_s, theorie->OIDAsString()), u"U60"_s);
    EXPECT_EQ(Count(u"PLANUNG"_s), 7);
    EXPECT_EQ(theorie->ObjectState(), posClean);

    tag.Save(); // nothing to write: the group runs and writes nothing
    EXPECT_EQ(Count(u"PLANUNG"_s), 7);

    // one item alone through its class's save group
    theorie->SetBemerkung(u"einzeln"_s);
    theorie->Save();
    EXPECT_EQ(
        Scalar(u"select BEMERKUNG from PLANUNG where OID = :OID"_s, theorie->OIDAsString()), u"einzeln"_s);
}

TEST_F(PlanungDB, AFailedListSaveRaisesAndWritesNothing)
{
    TPlanungItemList plan;
    // The first lesson is valid and would be stored on its own. That the count stays at 8 shows
    // that the failure of the second one keeps it out as well.
    fahrstunde(plan, LehrerA, 8, 8);
    TPlanungFahrstundeItem *falsch = fahrstunde(plan, LehrerA, 8, 9);
    falsch->SetFahrtart(u"UL"_s); // longer than the column
    EXPECT_THROW(plan.Save(), EDatabaseError);
    EXPECT_EQ(Count(u"PLANUNG"_s), 8);
    // Both items must still count as new after the failure, otherwise a later save would not
    // insert them.
    EXPECT_EQ(plan.GetItems(0)->ObjectState(), posCreate);
    EXPECT_EQ(falsch->ObjectState(), posCreate);
}

TEST_F(PlanungDB, LessonCountsPerInstructorAndDay)
{
    // An empty identifier and one of 16 blanks both mean every instructor.
    for (const QString &alle : { QString(), QString(16, u' ') }) {
        SCOPED_TRACE(alle.size());
        TViewPlanFahrlehrerFahrstundenList liste;
        EXPECT_EQ(liste.Datum, 0);
        liste.Datum = day(4);
        liste.FahrlehrerOID = alle;
        ExecuteVisitorGroup(u"ViewPlanFahrlehrerFahrstunden_Read"_s, &liste);
        ASSERT_EQ(liste.Count(), 1); // B has only theory on that day
        // The search returns a more general row type, so the cast is needed to reach the lesson
        // counts.
        auto *a = static_cast<TViewPlanFahrlehrerFahrstunden *>(liste.FindByFahrlehrerOID(LehrerA));
        ASSERT_NE(a, nullptr);
        // The lessons at 08:00, 11:00 and 14:00 count, the class does not. Of these just the one
        // at 14:00 is open; marked and booked lessons are left out of that number.
        EXPECT_EQ(a->Anzahl(), 3);
        EXPECT_EQ(a->Offen(), 1);
        EXPECT_EQ(a->ObjectState(), posClean);
        EXPECT_EQ(a->Caption(), u"---"_s); // not in the cached instructor list
        EXPECT_EQ(liste.FindByFahrlehrerOID(LehrerA.toLower()), nullptr);
    }

    TViewPlanFahrlehrerFahrstundenList einer;
    einer.Datum = day(6);
    einer.FahrlehrerOID = LehrerB;
    ExecuteVisitorGroup(u"ViewPlanFahrlehrerFahrstunden_Read"_s, &einer);
    ASSERT_EQ(einer.Count(), 1);
    EXPECT_EQ(einer.GetItems(0)->FahrlehrerOID(), LehrerB);
    // B's lesson on the 6th is marked, so there is a row with a lesson but none open.
    EXPECT_EQ(einer.GetItems(0)->Offen(), 0);

    TViewPlanFahrlehrerFahrstundenList leer;
    leer.Datum = day(7);
    ExecuteVisitorGroup(u"ViewPlanFahrlehrerFahrstunden_Read"_s, &leer);
    // A day without lessons gives no row at all, not a row with zeros.
    EXPECT_EQ(leer.Count(), 0);
}

TEST_F(PlanungDB, DaysWithLessonsAndDaysStillOpen)
{
    TViewPlanFahrstundeBuchenDatumList heute;
    // A new list covers today until the dates are set.
    EXPECT_EQ(heute.DatumVon, Today());
    EXPECT_EQ(heute.DatumBis, Today());

    TViewPlanFahrstundeBuchenDatumList alle;
    alle.DatumVon = day(1);
    alle.DatumBis = day(31);
    alle.FahrlehrerOID = QString(16, u' ');
    ExecuteVisitorGroup(u"ViewPlanFahrstundeBuchenDatum_Read"_s, &alle);
    // The 4th has three lessons but is listed once.
    EXPECT_EQ(days(alle), (QStringList { u"04.03.2024"_s, u"05.03.2024"_s, u"06.03.2024"_s }));

    TViewPlanFahrstundeBuchenDatumList vonB;
    vonB.DatumVon = day(4);
    vonB.DatumBis = day(6);
    vonB.FahrlehrerOID = LehrerB;
    ExecuteVisitorGroup(u"ViewPlanFahrstundeBuchenDatum_Read"_s, &vonB);
    EXPECT_EQ(days(vonB), (QStringList { u"05.03.2024"_s, u"06.03.2024"_s })); // theory days don't count

    TViewPlanFahrstundeOffenDatumList offen;
    offen.DatumVon = day(1);
    offen.DatumBis = day(31);
    ExecuteVisitorGroup(u"ViewPlanFahrstundeOffenDatum_Read"_s, &offen);
    // A map keyed by date makes the comparison independent of the order in which the rows arrive.
    // Marked lessons count as still open in this group, unlike in the count per instructor: the
    // 4th has 14:00 open and 08:00 marked, the 6th one of each kind too.
    QMap<QString, int> anzahl;
    for (int i = 0; i < offen.Count(); ++i)
        anzahl[DateToDisplayStr(offen.GetItems(i)->Datum())] = offen.GetItems(i)->Anzahl();
    // the 5th has only a booked lesson: missing here, listed above
    EXPECT_EQ(anzahl, (QMap<QString, int> { { u"04.03.2024"_s, 2 }, { u"06.03.2024"_s, 2 } }));
}

TEST_F(PlanungDB, InstructorsWithEntriesOnADay)
{
    TViewPlanFahrlehrerEinteilungenList ohneTag;
    ExecuteVisitorGroup(u"ViewPlanFahrlehrerEinteilungen_Read"_s, &ohneTag);
    EXPECT_EQ(ohneTag.Count(), 0);
    EXPECT_EQ(ohneTag.ObjectState(), posEmpty); // not read at all

    TViewPlanFahrlehrerEinteilungenList liste;
    liste.Datum = day(4);
    ExecuteVisitorGroup(u"ViewPlanFahrlehrerEinteilungen_Read"_s, &liste);
    ASSERT_EQ(liste.Count(), 2);
    // Three lessons and the class. The lesson count above gives 3 for the same instructor and day.
    EXPECT_EQ(liste.FindByFahrlehrerOID(LehrerA)->Anzahl(), 4);
    EXPECT_EQ(liste.FindByFahrlehrerOID(LehrerB)->Anzahl(), 1); // theory only, yet listed
    EXPECT_EQ(liste.FindByFahrlehrerOID(LehrerB)->Caption(), u"---"_s);
}

// A row given the instructor itself names it by its OID and shows it, cached or not; nil
// forgets the instructor and keeps the OID.
TEST(Planung, AnEinteilungenRowTakesTheInstructorItself)
{
    TFahrlehrer fahrlehrer;
    // Gives the instructor an identifier for the row to take over. The object is not saved, so its
    // caption can reach the row through the pointer alone.
    fahrlehrer.OID().GetNextValue();
    fahrlehrer.SetNachname(u"Weiß"_s);
    fahrlehrer.SetVorname(u"Jo"_s);
    TViewPlanFahrlehrerEinteilungen row;
    row.SetFahrlehrer(&fahrlehrer);
    EXPECT_EQ(row.FahrlehrerOID(), fahrlehrer.OID().AsString());
    EXPECT_EQ(row.Fahrlehrer(), &fahrlehrer);
    EXPECT_EQ(row.Caption(), fahrlehrer.Caption());
    row.SetFahrlehrer(nullptr);
    EXPECT_EQ(row.FahrlehrerOID(), fahrlehrer.OID().AsString());
    EXPECT_EQ(row.Fahrlehrer(), nullptr); // not in a cached list
    EXPECT_EQ(row.Caption(), u"---"_s);
}

TEST(Planung, KladdeRowIsALessonWithItsBestandFlag)
{
    // The row class inherits the fields of a recorded lesson and adds a single property of its
    // own.
    EXPECT_EQ(PublishedNamesAfter(
                  &TViewPlanFahrstundeBuchenKladde::staticMetaObject, &TPraxisfahrstunde::staticMetaObject),
        QStringList { u"Bestand"_s });
    TViewPlanFahrstundeBuchenKladde neu;
    EXPECT_FALSE(neu.Bestand()); // added in the booking dialog
    TViewPlanFahrstundeBuchenKladdeList liste;
    EXPECT_EQ(liste.Datum, Today());
    EXPECT_EQ(liste.GetItemClass(), &TViewPlanFahrstundeBuchenKladde::staticMetaObject);
}

TEST_F(PlanungDB, KladdeHoldsTheRecordedLessonsOfAnInstructorOnADay)
{
    // Inserts a recorded lesson by SQL. The start carries the date 1899-12-30, day zero of the
    // date-time type, so that it reads back as a pure time of day. The order of the values must
    // match P1 to P6.
    const auto lesson
        = [this](const QString &oid, const QString &lehrer, const QString &datum, const QString &start) {
              Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRZEUG_OID, "
                   u"FAHRTART, KLASSE, "
                   "DATUM, \"START\", DAUER) values (:P1, :P2, :P3, :P4, 'U', 5, :P5, :P6, 45)"_s,
                  { oid, Ausbildung, lehrer, u"EEEEEEEEEEEE0001"_s, datum, u"1899-12-30 "_s + start });
          };
    lesson(u"PPPPPPPPPPPP0001"_s, LehrerA, u"2024-03-04"_s, u"14:00"_s);
    lesson(u"PPPPPPPPPPPP0002"_s, LehrerA, u"2024-03-04"_s, u"08:00"_s);
    lesson(u"PPPPPPPPPPPP0003"_s, LehrerB, u"2024-03-04"_s, u"09:00"_s); // another instructor
    lesson(u"PPPPPPPPPPPP0004"_s, LehrerA, u"2024-03-05"_s, u"09:00"_s); // another day

    TViewPlanFahrstundeBuchenKladdeList kladde;
    kladde.Datum = day(4);
    kladde.FahrlehrerOID = LehrerA;
    ExecuteVisitorGroup(u"ViewPlanFahrstundeBuchenKladde_Read"_s, &kladde);
    ASSERT_EQ(kladde.Count(), 2);
    QStringList oids;
    for (int i = 0; i < kladde.Count(); ++i) {
        const TViewPlanFahrstundeBuchenKladde *row = kladde.GetItems(i);
        // Identifiers are gathered and sorted before the comparison, because this test does not
        // rely on any order of the rows.
        oids << row->OIDAsString();
        // Rows read from the table carry the flag, while a row newly created in the test above
        // does not.
        EXPECT_TRUE(row->Bestand());
        EXPECT_EQ(row->ObjectState(), posClean);
        EXPECT_EQ(row->AusbildungOID(), Ausbildung);
        EXPECT_EQ(row->FahrlehrerOID(), LehrerA);
        EXPECT_EQ(row->FahrzeugOID(), u"EEEEEEEEEEEE0001"_s);
        EXPECT_EQ(row->Fahrtart(), u"U"_s);
        EXPECT_EQ(row->Klasse(), 5);
        EXPECT_EQ(row->Datum(), day(4));
        EXPECT_EQ(row->Dauer(), 45);
    }
    oids.sort();
    EXPECT_EQ(oids, (QStringList { u"PPPPPPPPPPPP0001"_s, u"PPPPPPPPPPPP0002"_s }));
    // the overlap test of the booking dialog works on the rows read
    EXPECT_TRUE(kladde.HasOverlap(45, day(4), EncodeTime(14, 30)));
    // The two lessons take 08:00 to 08:45 and 14:00 to 14:45. A lesson at 12:00 ends at 12:45 and
    // fits between them, whereas the one at 14:30 runs into the second.
    EXPECT_FALSE(kladde.HasOverlap(45, day(4), EncodeTime(12, 0)));

    // the instructor is always bound: none chosen, no lesson read
    TViewPlanFahrstundeBuchenKladdeList ohneLehrer;
    // Three lessons exist on this day, so the empty result comes from the missing instructor. In
    // the count and date groups above, leaving the instructor empty means all of them.
    ohneLehrer.Datum = day(4);
    ExecuteVisitorGroup(u"ViewPlanFahrstundeBuchenKladde_Read"_s, &ohneLehrer);
    EXPECT_EQ(ohneLehrer.Count(), 0);
}
