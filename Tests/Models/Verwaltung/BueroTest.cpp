/*
 * Checks notes, appointments and tasks: their defaults at creation, how their lists filter and
 * sort, and what saving does to rows changed in the meantime. Defaults are tested under a fixed
 * clock; the other tests save objects or insert rows by SQL, read them back through the lists and
 * compare with the table. Notes are read in two steps, first the list without the text and then
 * the text of a single note, and several checks guard the state between the two. The last test
 * exports all three kinds through their replication groups.
 */
#include "DatabaseFixture.h"
#include "VerwaltungTestSupport.h"

#include "Models/u_AufgabeBOM.h"
#include "Models/u_ExportManager.h"
#include "Models/u_NotizBOM.h"
#include "Models/u_TerminBOM.h"

using namespace Qt::StringLiterals;

namespace {

// The clock of the program, fixed for one test.
class FixedClock
{
public:
    explicit FixedClock(TDateTime now)
    {
        // The time is captured by value, because the clock is still asked after the constructor's
        // parameter is gone.
        SetClock([now] { return now; });
    }
    // An empty function takes the fixed time away again, so it does not reach into the next test.
    ~FixedClock() { SetClock({}); }
};

} // namespace

TEST(Buero, PublishedPropertiesAndNewObjects)
{
    EXPECT_EQ(PublishedNamesAfter(&TNotiz::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"SelfOID"_s, u"Betreff"_s, u"Notiztext"_s, u"ErstelltAm"_s, u"GeaendertAm"_s }));
    EXPECT_EQ(PublishedNamesAfter(&TTermin::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"BeginnDatum"_s, u"BeginnZeit"_s, u"EndeDatum"_s, u"EndeZeit"_s, u"Betreff"_s,
            u"Bemerkung"_s }));
    EXPECT_EQ(PublishedNamesAfter(&TAufgabe::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"Betreff"_s, u"Erledigt"_s, u"Bemerkung"_s, u"ErstelltAm"_s, u"GeaendertAm"_s,
            u"FaelligkeitAm"_s, u"BeginnVorlage"_s }));

    // An afternoon on a leap day: the time of day shows which defaults keep it and which are cut
    // to the date.
    const TDateTime Jetzt = EncodeDateTime(2024, 2, 29, 14, 30);
    // Has to stand before the objects below, since they take their default dates while they are
    // constructed.
    FixedClock clock(Jetzt);
    TNotiz notiz;
    EXPECT_EQ(notiz.ErstelltAm(), Jetzt);
    EXPECT_EQ(notiz.GeaendertAm(), Jetzt);
    TTermin termin;
    // Appointments keep date and time apart: the date is the bare day without the 14:30, and the
    // time starts at 0.
    EXPECT_EQ(termin.BeginnDatum(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(termin.EndeDatum(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(termin.BeginnZeit(), 0);
    EXPECT_EQ(TTerminList().DatumVon, EncodeDate(2024, 2, 29));
    TAufgabe aufgabe;
    EXPECT_FALSE(aufgabe.Erledigt());
    for (TDateTime d :
        { aufgabe.ErstelltAm(), aufgabe.GeaendertAm(), aufgabe.FaelligkeitAm(), aufgabe.BeginnVorlage() })
        EXPECT_EQ(d, Jetzt);
    // Zero stands for no start date; a list left at this value returns all tasks, as the test of
    // the due dates shows.
    EXPECT_EQ(TAufgabeList().StartDatum, 0);
    // Dates filled in by the constructor do not count as a change, so an untouched note is still
    // empty.
    EXPECT_EQ(notiz.ObjectState(), posEmpty);
}

// Adds no rows of its own. The tests insert what they need, and their counts expect the tables to
// hold nothing else.
class BueroDB : public DatabaseFixture
{
};

TEST_F(BueroDB, NotesListWithoutTextAndTheTextReadOnce)
{
    TNotiz neu;
    neu.SetOIDAsString(u"00000000000000N1"_s);
    neu.SetBetreff(QString(100, u'ü'));
    // A text of more than 5000 characters with a non-ASCII letter, far longer than the subject.
    neu.SetNotiztext(u"{\\rtf1 Übung macht den Meister}"_s + QString(5000, u'x'));
    neu.Save();

    TNotizList liste;
    liste.Read();
    ASSERT_EQ(liste.Count(), 1);
    TNotiz *n = liste.GetItems(0);
    // posPK marks an item of which the list has read the key and the short columns but not the
    // text. Read completes it and makes it clean.
    EXPECT_EQ(n->ObjectState(), posPK);
    EXPECT_EQ(n->Betreff(), neu.Betreff());
    EXPECT_EQ(n->ErstelltAm(), neu.ErstelltAm());
    EXPECT_TRUE(n->Notiztext().isEmpty());
    EXPECT_EQ(n->SelfOID(), u"00000000000000N1"_s);

    // Changes the row behind the object, so the next read shows whether the text comes from the
    // database or from memory.
    Exec(u"update NOTIZ set NOTIZTEXT = 'anders' where OID = '00000000000000N1'"_s);
    n->Read();
    EXPECT_EQ(n->ObjectState(), posClean);
    EXPECT_EQ(n->Notiztext(), u"anders"_s);
    Exec(u"update NOTIZ set NOTIZTEXT = 'nicht mehr gelesen' where OID = '00000000000000N1'"_s);
    n->Read(); // clean: not read again
    EXPECT_EQ(n->Notiztext(), u"anders"_s);

    // the row changed between the list read and the text read: refused until read again
    n->SetNotiztext(QString());
    EXPECT_THROW(n->Save(), Exception);
    // A refused save leaves the change pending; the object does not pass for saved.
    EXPECT_EQ(n->ObjectState(), posUpdate);
    TNotizList wieder;
    wieder.Read();
    // From here n points to an item of the new list, which must outlive its use. Its text is again
    // not loaded until Read.
    n = wieder.GetItems(0);
    n->Read();
    EXPECT_EQ(n->Notiztext(), u"nicht mehr gelesen"_s);
    n->SetNotiztext(QString());
    n->Save();
    // An empty text is stored as NULL, which coalesce makes visible here.
    EXPECT_EQ(Scalar(u"select coalesce(NOTIZTEXT, '<null>') from NOTIZ"_s), u"<null>"_s) << "empty: no blob";
    n->SetDeleted(true);
    n->Save();
    EXPECT_EQ(Count(u"NOTIZ"_s), 0);
}

TEST_F(BueroDB, SavingANoteWhoseTextWasNeverReadKeepsTheText)
{
    Exec(
        u"insert into NOTIZ (OID, BETREFF, NOTIZTEXT) values ('00000000000000N1', 'alt', 'Wichtiger Text')"_s);
    TNotizList liste;
    liste.Read();
    TNotiz *n = liste.GetItems(0);
    // In memory the text is empty, although the row has one. Save must leave the column out as
    // long as the text is not loaded, or changing the subject would wipe the note.
    ASSERT_FALSE(n->IsNotiztextLoaded());
    n->SetBetreff(u"neu"_s);
    n->Save();
    EXPECT_EQ(Scalar(u"select BETREFF || ': ' || NOTIZTEXT from NOTIZ"_s), u"neu: Wichtiger Text"_s);
    EXPECT_EQ(n->ObjectState(), posClean);
}

TEST_F(BueroDB, AppointmentsThatEndOnOrAfterTheDay)
{
    const TDateTime tag = EncodeDate(2024, 3, 1);
    // Only the end date decides: an appointment is listed if it ends on 1 March or later, however
    // early it began. The second one ends on 29 February, one day short.
    const struct
    {
        const char *oid;
        TDateTime beginn, ende;
        bool listed;
    } cases[] = {
        { "00000000000000T1", EncodeDate(2023, 12, 24), tag, true }, // long ago, ends that day
        { "00000000000000T2", EncodeDate(2024, 2, 28), EncodeDate(2024, 2, 29), false },
        { "00000000000000T3", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 5), true },
        { "00000000000000T4", EncodeDate(2024, 2, 1), EncodeDate(2024, 3, 2), true },
    };
    for (const auto &c : cases) {
        TTermin t;
        t.SetOIDAsString(QString::fromLatin1(c.oid));
        t.SetBeginnDatum(c.beginn);
        t.SetBeginnZeit(EncodeTime(8, 15));
        t.SetEndeDatum(c.ende);
        t.SetEndeZeit(EncodeTime(17, 45));
        t.SetBetreff(u"Termin %1"_s.arg(QString::fromLatin1(c.oid)));
        t.Save();
    }
    TTerminList liste;
    liste.DatumVon = tag;
    liste.Read();
    QStringList oids;
    for (int i = 0; i < liste.Count(); ++i)
        oids << liste.GetItems(i)->OIDAsString();
    // Sorted by start date, not in the order of insertion: 24 December, 1 February, 5 March.
    EXPECT_EQ(oids, (QStringList { u"00000000000000T1"_s, u"00000000000000T4"_s, u"00000000000000T3"_s }));
    EXPECT_EQ(liste.GetItems(0)->BeginnZeit(), EncodeTime(8, 15));
    EXPECT_EQ(liste.GetItems(0)->EndeZeit(), EncodeTime(17, 45));

    TTermin *t = liste.GetItems(0);
    t->SetBemerkung(u"verschoben"_s);
    t->Save();
    EXPECT_EQ(Scalar(u"select BEMERKUNG from TERMIN where OID = '00000000000000T1'"_s), u"verschoben"_s);
    t->SetDeleted(true);
    t->Save();
    EXPECT_EQ(Count(u"TERMIN"_s), 3);
}

TEST_F(BueroDB, TasksByDueDateFromTheStartDate)
{
    // Inserted out of order on purpose, so that a list in insertion order would fail the check.
    const struct
    {
        const char *oid;
        TDateTime faellig;
        bool erledigt;
    } tasks[] = {
        { "00000000000000A3", EncodeDateTime(2024, 3, 1, 9, 0), false },
        { "00000000000000A1", EncodeDateTime(2024, 2, 29, 23, 59), true },
        { "00000000000000A2", EncodeDateTime(2024, 3, 1, 0, 0), false },
    };
    for (const auto &c : tasks) {
        TAufgabe a;
        a.SetOIDAsString(QString::fromLatin1(c.oid));
        a.SetBetreff(u"Aufgabe"_s);
        a.SetFaelligkeitAm(c.faellig);
        a.SetErledigt(c.erledigt);
        a.Save();
    }
    // Goes through SQL because a new TAufgabe fills in its due date itself; only this way is the
    // column left without a value.
    Exec(u"insert into AUFGABE (OID, BETREFF) values ('00000000000000A0', 'ohne Termin')"_s);

    auto oidsOf = [](const TAufgabeList &l) {
        QStringList oids;
        for (int i = 0; i < l.Count(); ++i)
            oids << l.GetItems(i)->OIDAsString();
        return oids;
    };
    TAufgabeList alle;
    alle.Read();
    ASSERT_EQ(alle.Count(), 4);
    // mid(1) skips the task without a due date, which comes first. The finished task is listed
    // like the open ones.
    EXPECT_EQ(oidsOf(alle).mid(1),
        (QStringList { u"00000000000000A1"_s, u"00000000000000A2"_s, u"00000000000000A3"_s }));
    EXPECT_TRUE(alle.GetItems(1)->Erledigt());

    TAufgabeList ab;
    // Midnight of 1 March: the task due at 23:59 the evening before drops out, the one due at 0:00
    // stays, and the one without a due date is not listed.
    ab.StartDatum = EncodeDateTime(2024, 3, 1, 0, 0);
    ab.Read();
    EXPECT_EQ(oidsOf(ab),
        (QStringList { u"00000000000000A2"_s, u"00000000000000A3"_s })); // due at the start counts
}

TEST_F(BueroDB, ExchangeRecordsOfTheOfficeItems)
{
    TNotiz n;
    n.SetOIDAsString(u"00000000000000N1"_s);
    n.SetBetreff(u"Betreff"_s);
    n.SetNotiztext(u"Der Text"_s);
    n.Save();
    TTermin t;
    t.SetOIDAsString(u"00000000000000T1"_s);
    t.SetBetreff(u"Prüfung"_s);
    t.Save();
    TAufgabe a;
    a.SetOIDAsString(u"00000000000000A1"_s);
    a.SetBetreff(u"Anrufen"_s);
    a.Save();

    // the export's group names: every leading "T" dropped, so TTermin's is "ermin_…"
    const struct
    {
        const QMetaObject *cls;
        const char *text;
    } groups[] = { { &TNotiz::staticMetaObject, "Der Text" }, { &TTermin::staticMetaObject, "Prüfung" },
        { &TAufgabe::staticMetaObject, "Anrufen" } };
    for (const auto &g : groups) {
        SCOPED_TRACE(g.cls->className());
        QByteArray out;
        TComponentWriter writer(out);
        TFullReplicationHelper helper;
        helper.SetWriter(&writer);
        ExecuteVisitorGroup(FullReplicationVisitorName(g.cls), &helper);
        EXPECT_TRUE(out.contains(QByteArray(g.text)));
        EXPECT_TRUE(out.contains(QByteArray("ObjectOID")));
    }
}
