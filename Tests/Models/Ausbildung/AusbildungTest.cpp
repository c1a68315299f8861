/*
 * Exercises a learner's trainings, mostly against a test database: defaults and column round
 * trips, captions, minimum exam ages, emptiness, deletion with details, detail lists made on
 * demand and payment sums. The helpers of AusbildungDB save a learner, a training type or a
 * training and then put it into the module's cached lists, where captions and learner lookups find
 * it. A learner therefore has to be created before the training that refers to him. Where the
 * stored state matters, a test reads it into a second object or asks for it with SQL, since the
 * first object would only show its own memory. Several tests walk a local table of cases in one
 * loop, with SCOPED_TRACE naming the entry that fails.
 */
#include "AusbildungTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_HelperAusbildungSummeZahlungen.h"
#include "Models/u_MainBOM.h"
#include "Models/u_ViewFahrschuelerAusbildungen.h"
#include "Platform/Persistence/PerMgr.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The catalogue has a minimum age for class 5 (18 years in the cases of MinimumAgeForExams) and no
// entry for class 17. The age tests need one class of each sort.
constexpr int KlasseB = 5;
constexpr int KlasseS = 17;
} // namespace

TEST(Ausbildung, PublishedPropertiesInExchangeOrder)
{
    // The lists are compared whole and in order, so adding, removing, renaming or moving a
    // declared property makes this fail. Properties inherited from TCustomDBObject are left out,
    // because DeclaredProperties starts counting at the base's propertyCount().
    EXPECT_EQ(DeclaredProperties(TAusbildung::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Aktiv"_s, u"FahrschuleOID"_s, u"FahrschuelerOID"_s, u"AusbildungsartOID"_s,
            u"PreislisteOID"_s, u"KlassenBeantragt"_s, u"Sehtest"_s, u"Lichtbild"_s, u"ErsteHilfe"_s,
            u"Sofortmassnahmen"_s, u"AugenarztZeugnis"_s, u"BeArMedGutachten"_s, u"Anmeldedatum"_s,
            u"Abschlussdatum"_s, u"Zahlweise"_s, u"Bemerkung"_s, u"FahrschuelerName"_s,
            u"FahrschuelerCaption"_s, u"FahrschuelerGeburtsdatum"_s, u"FahrschuelerKonto"_s }));
    EXPECT_EQ(DeclaredProperties(
                  TViewFahrschuelerAusbildungen::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Aktiv"_s, u"FahrschuleOID"_s, u"AusbildungsartOID"_s, u"KlassenBeantragt"_s,
            u"Anmeldedatum"_s, u"Abschlussdatum"_s }));
}

// Each helper returns the same object that it put into the cached list, so a later setter call in
// a test changes what the cache shows as well.
class AusbildungDB : public AusbildungFixture
{
protected:
    // Saving comes before the object is cached, so the learner has an OID by the time a training
    // or an account refers to him. Without the third argument the date of birth is 0, which stands
    // for no date.
    TFahrschueler *Schueler(const QString &vorname, const QString &nachname, TDateTime geburt = 0)
    {
        auto *f = new TFahrschueler;
        f->SetVorname(vorname);
        f->SetNachname(nachname);
        f->SetGeburtsdatum(geburt);
        f->Save();
        Module().Cached<TFahrschuelerList>()->Add(f);
        return f;
    }
    // The age is in years and both lead times are in months: Art("B17", true, 17, 1, 3) lets the
    // practical exam be taken one month and the theory exam three months before the 17th birthday.
    // With vorgaben false the type's own figures do not count and the catalogue decides.
    TAusbildungsart *Art(
        const QString &name, bool vorgaben = false, int alter = 0, int praxis = 0, int theorie = 0)
    {
        auto *art = new TAusbildungsart;
        art->SetName(name);
        art->SetVorgabenAktiv(vorgaben);
        art->SetMindestalter(alter);
        art->SetPraxisvorlauf(praxis);
        art->SetTheorievorlauf(theorie);
        art->Save();
        auto *list = Module().Cached<TAusbildungsartList>();
        list->Add(art);
        // The list is filled by hand, so its state is set by hand too: posClean is the state a
        // list has once it was read, while posEmpty still calls for a read.
        list->SetObjectState(posClean);
        return art;
    }
    // The learner must already be saved, as his OID is copied here. Without a type the reference
    // stays unset, which is how the tests get a training for which only the catalogue's age rules
    // apply.
    TAusbildung *Ausbildung(const TFahrschueler *f, const TAusbildungsart *art = nullptr, bool aktiv = true)
    {
        auto *a = new TAusbildung;
        a->SetFahrschuelerOID(f->OIDAsString());
        if (art)
            a->SetAusbildungsartOID(art->OIDAsString());
        a->SetAktiv(aktiv);
        a->Save();
        auto *list = Module().Cached<TAusbildungList>();
        list->Add(a);
        list->SetObjectState(posClean);
        return a;
    }
};

TEST_F(AusbildungDB, DefaultsAndEveryColumnRoundTrip)
{
    TAusbildung a;
    EXPECT_TRUE(a.Aktiv());
    // The fixture's clock stands at 15 March 2024, 10:30. The default is the day alone, so a time
    // of day left in the value would fail here.
    EXPECT_EQ(a.Anmeldedatum(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(a.Zahlweise(), u"B"_s);
    EXPECT_EQ(a.ErsteHilfe(), 0);
    a.SetFahrschuleOID(u"DEF0000000000001"_s);
    // the rows a training names
    InsertRows(u"FAHRSCHULE"_s, { u"DEF0000000000001"_s });
    InsertRows(u"FAHRSCHUELER"_s, { u"A000000000000001"_s });
    InsertRows(u"AUSBILDUNGSART"_s, { u"A000000000000002"_s });
    InsertRows(u"PREIS_PREISLISTE"_s, { u"A000000000000003"_s });
    a.SetFahrschuelerOID(u"A000000000000001"_s);
    a.SetAusbildungsartOID(u"A000000000000002"_s);
    a.SetPreislisteOID(u"A000000000000003"_s);
    // The classes are a bit set: bits 5 and 6 give 32 + 64 = 96.
    a.SetKlassenBeantragt((1 << 5) | (1 << 6));
    a.SetSehtest(true);
    a.SetErsteHilfe(EncodeDate(2024, 1, 13));
    a.SetSofortmassnahmen(EncodeDate(2024, 1, 14));
    a.SetAugenarztZeugnis(EncodeDate(2024, 2, 29));
    a.SetBeArMedGutachten(EncodeDate(2024, 3, 1));
    // This date carries a time of day, 14:15, so the comparison below also fails if the column
    // keeps only the day.
    a.SetAbschlussdatum(EncodeDateTime(2024, 9, 30, 14, 15));
    a.SetZahlweise(u"R"_s);
    a.SetBemerkung(u"Fährt gern Überland"_s);
    a.Save();

    TAusbildung gelesen;
    gelesen.SetOIDAsString(a.OIDAsString());
    gelesen.Read();
    EXPECT_EQ(gelesen.ObjectState(), posClean);
    // Starting at the base's property count limits the comparison to what the training itself
    // declares. A newly declared property is covered without touching this test, but it is only
    // really tested if it gets a value other than its default above.
    for (int i = TCustomDBObject::staticMetaObject.propertyCount(); i < a.metaObject()->propertyCount();
         ++i) {
        const QMetaProperty p = a.metaObject()->property(i);
        SCOPED_TRACE(p.name());
        EXPECT_EQ(p.read(&gelesen), p.read(&a));
    }
    gelesen.SetBemerkung(u"im Speicher geändert"_s);
    // The setter has marked the object as changed. Putting it back to posClean leaves a value in
    // memory that differs from the row, so the next Read shows whether it goes to the database: if
    // it did, the remark saved above would return.
    gelesen.SetObjectState(posClean);
    gelesen.Read(); // a clean training is not read again
    EXPECT_EQ(gelesen.Bemerkung(), u"im Speicher geändert"_s);

    TAusbildung data;
    data.SetOIDAsString(a.OIDAsString());
    // The visitor group is run by its name here, without going through Read, so the data is loaded
    // whatever the object's state is.
    ExecuteVisitorGroup(u"READ_AUSBILDUNG_DATA"_s, &data);
    EXPECT_EQ(data.Zahlweise(), u"R"_s);
}

// An empty remark is stored as NULL, no empty blob, when the object is new and when a remark is
// removed; it reads back empty.
TEST_F(AusbildungDB, AnEmptyRemarkIsStoredAsNullAndReadBackEmpty)
{
    TFahrschueler *f = Schueler(u"Anna"_s, u"Ärmel"_s);
    TAusbildung *a = Ausbildung(f);
    // Learner and training go through the same steps. The lambdas hold references to f and a, so
    // the same two objects are saved again and again, while readBack fills a new object each time
    // and cannot return a remark that is merely held in memory.
    const struct
    {
        const char *name;
        QString oid;
        const char *table;
        std::function<void(const QString &)> saveRemark;
        std::function<QString()> readBack;
    } cases[] = {
        { "learner", f->OIDAsString(), "FAHRSCHUELER",
            [&](const QString &r) {
                f->SetBemerkung(r);
                f->Save();
            },
            [&] {
                TFahrschueler gelesen;
                gelesen.SetOIDAsString(f->OIDAsString());
                gelesen.Read();
                return gelesen.Bemerkung();
            } },
        { "training", a->OIDAsString(), "AUSBILDUNG",
            [&](const QString &r) {
                a->SetBemerkung(r);
                a->Save();
            },
            [&] {
                TAusbildung gelesen;
                gelesen.SetOIDAsString(a->OIDAsString());
                gelesen.Read();
                return gelesen.Bemerkung();
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A table name cannot be a bound parameter, so it is put into the text, while the OID is
        // bound. The count is 1 when the remark is NULL and 0 when it holds text; an empty blob
        // would also give 0 and so be told apart from NULL.
        const QString nullRemark
            = u"select count(*) from %1 where OID = :P1 and BEMERKUNG is null"_s.arg(QLatin1String(c.table));
        EXPECT_EQ(Scalar(nullRemark, c.oid), u"1"_s) << "saved new without a remark";
        c.saveRemark(u"Brille"_s);
        EXPECT_EQ(Scalar(nullRemark, c.oid), u"0"_s);
        // The previous save stored a text, so this one has to overwrite it with NULL. Skipping an
        // empty value on update would leave the old remark in the row.
        c.saveRemark(u""_s);
        EXPECT_EQ(Scalar(nullRemark, c.oid), u"1"_s) << "the remark removed";
        EXPECT_TRUE(c.readBack().isEmpty());
    }
}

TEST_F(AusbildungDB, CachedListHoldsActiveTrainingsTheLearnersListAll)
{
    // One learner gets two trainings and the first is then saved as inactive. The cached list must
    // read one of the two rows, the learner's view list both.
    TFahrschueler *f = Schueler(u"Max"_s, u"Muster"_s);
    TAusbildung *erste = Ausbildung(f);
    Ausbildung(f);
    erste->SetAktiv(false);
    erste->Save();

    // A new list is read instead of the module's cached one, which already holds both objects from
    // the helper and would say nothing about the query's filter.
    TAusbildungList cache;
    cache.Read();
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Items(0)->ObjectState(), posClean);
    EXPECT_EQ(cache.Items(0)->Praxisfahrstunden().ObjectState(), posEmpty); // details are read on first use

    TViewFahrschuelerAusbildungenList alle;
    // The learner's OID has to be set before the group runs, as it tells the query whose trainings
    // to fetch.
    alle.SetFahrschuelerOID(f->OIDAsString());
    ExecuteVisitorGroup(u"ViewFahrschuelerAusbildungen_Read"_s, &alle);
    ASSERT_EQ(alle.Count(), 2);
    int passive = 0;
    for (int i = 0; i < alle.Count(); ++i)
        passive += alle.Items(i)->Aktiv() ? 0 : 1;
    EXPECT_EQ(passive, 1);
}

// With one active training the learner's name is enough. From the second on, each caption adds its
// type, so the caption of a changes although a itself was not touched.
TEST_F(AusbildungDB, CaptionNamesTheTypeOnlyBesideOtherActiveTrainings)
{
    TFahrschueler *f = Schueler(u"Max"_s, u"Muster"_s, EncodeDate(2007, 5, 15));
    TAusbildungsart *normal = Art(u"Normal"_s);
    TAusbildung *a = Ausbildung(f, normal);
    EXPECT_EQ(a->Caption(), u"Muster, Max"_s);
    EXPECT_EQ(a->FahrschuelerName(), u"Muster, Max"_s);
    EXPECT_EQ(a->FahrschuelerGeburtsdatum(), EncodeDate(2007, 5, 15));
    EXPECT_EQ(a->FahrschuelerKonto(), f->OIDAsString());
    EXPECT_TRUE(f->HasEineAktiveAusbildung());
    // The active training is found through the module's cached list, and the very same object
    // comes back, not a copy. With two active trainings, further down, the answer is still the
    // first one.
    EXPECT_EQ(f->GetAktiveAusbildung(), a);

    TAusbildung *b17 = Ausbildung(f, Art(u"B17"_s));
    EXPECT_EQ(a->Caption(), u"Muster, Max / Normal"_s);
    EXPECT_EQ(b17->Caption(), u"Muster, Max / B17"_s);
    EXPECT_EQ(f->GetAktiveAusbildungOID(), a->OIDAsString());

    // No learner has this OID. The lookup then yields placeholders instead of failing: "---" for
    // the names, an empty account and 0 for the date of birth.
    TAusbildung fremd;
    fremd.SetFahrschuelerOID(u"FFFFFFFFFFFFFFFF"_s);
    EXPECT_EQ(fremd.Caption(), u"---"_s);
    EXPECT_EQ(fremd.FahrschuelerName(), u"---"_s);
    EXPECT_EQ(fremd.FahrschuelerKonto(), QString());
    EXPECT_EQ(fremd.FahrschuelerGeburtsdatum(), 0);

    a->SetFahrschuelerOID(u"FFFFFFFFFFFFFFFF"_s); // a changed learner is looked up again
    EXPECT_EQ(a->Caption(), u"---"_s);
}

// The earliest day is the birthday on which the minimum age is reached, less the lead time in
// months. Born on 15.05.2007, the learner turns 17 on 15.05.2024, so the type's rule allows the
// practical exam from 15.04.2024 and theory from 15.02.2024. By the catalogue, at 18, the days are
// 15.04.2025 and 15.02.2025. The earliest day itself is allowed, the day before is not.
TEST_F(AusbildungDB, MinimumAgeForExams)
{
    const TDateTime geburt = EncodeDate(2007, 5, 15);
    TFahrschueler *f = Schueler(u"Max"_s, u"Muster"_s, geburt);
    // Of the three trainings only this one has a type with active rules of its own. They hold for
    // whatever class is asked, which is why class 17 is allowed here and refused for the training
    // that falls back on the catalogue.
    TAusbildung *b17 = Ausbildung(f, Art(u"B17"_s, true, 17, 1, 3));
    TAusbildung *normal = Ausbildung(f, Art(u"Normal"_s));
    TAusbildung *ohneArt = Ausbildung(f);

    // The order of the steps shows with a birth on 29.02.2000. Adding 18 years first gives
    // 28.02.2018, as 2018 has no 29 February, and one month less is 28.01.2018, the day expected
    // here. Taking the month off first would give 29.01.2000 and then 29.01.2018, one day too
    // late.
    const struct
    {
        const char *name;
        TAusbildung *a;
        bool praxis;
        int klasse;
        TDateTime datum;
        TDateTime geb;
        bool allowed;
    } cases[] = {
        { "type: practical on the earliest day", b17, true, KlasseB, EncodeDate(2024, 4, 15), geburt, true },
        { "type: practical a day early", b17, true, KlasseB, EncodeDate(2024, 4, 14), geburt, false },
        { "type: theory three months ahead", b17, false, KlasseB, EncodeDate(2024, 2, 15), geburt, true },
        { "type: class without rule still allowed", b17, true, KlasseS, EncodeDate(2024, 4, 15), geburt,
            true },
        { "catalogue: B practical at 18 less a month", normal, true, KlasseB, EncodeDate(2025, 4, 15), geburt,
            true },
        { "catalogue: a day early", normal, true, KlasseB, EncodeDate(2025, 4, 14), geburt, false },
        { "catalogue: theory three months ahead", normal, false, KlasseB, EncodeDate(2025, 2, 15), geburt,
            true },
        { "catalogue: class without entry", normal, true, KlasseS, EncodeDate(2040, 1, 1), geburt, false },
        { "no type: the catalogue decides", ohneArt, true, KlasseB, EncodeDate(2025, 4, 15), geburt, true },
        { "29 February: the month's last day", normal, true, KlasseB, EncodeDate(2018, 1, 28),
            EncodeDate(2000, 2, 29), true },
        { "29 February: a day before", normal, true, KlasseB, EncodeDate(2018, 1, 27),
            EncodeDate(2000, 2, 29), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.praxis ? c.a->IsPraxisPruefungErlaubt(c.klasse, c.datum, c.geb)
                           : c.a->IsTheoriePruefungErlaubt(c.klasse, c.datum, c.geb),
            c.allowed);
    }
    // The hint names the same earliest day that the check uses: 15.05.2024 less one month. Its
    // text, line break included, is compared exactly.
    EXPECT_EQ(b17->GetMindestalterHinweisPraxis(KlasseB, geburt),
        u"Die Prüfung darf frühestens 1 Monate vor erreichen des Mindestalters\r\n"
        "von 17 Jahren gemacht werden. Sie müssen bis zum 15.04.2024 warten!"_s);
    EXPECT_EQ(normal->GetMindestalterHinweisTheorie(KlasseB, geburt),
        u"Die Prüfung darf frühestens 3 Monate vor erreichen des Mindestalters\r\n"
        "von 18 Jahren gemacht werden. Sie müssen bis zum 15.02.2025 warten!"_s);
    // Without a minimum age there is no day to wait for, so the hint is empty, even though the
    // exam itself is refused for this class.
    EXPECT_EQ(normal->GetMindestalterHinweisPraxis(KlasseS, geburt), QString());
}

// Empty: nothing recorded for the training, so deleting it with its details loses nothing.
// Credits, invoices, applications to the authority and journal bookings are records; the
// classes applied for are the training's set-up.
TEST_F(AusbildungDB, EmptyTrainings)
{
    TFahrschueler *f = Schueler(u"Max"_s, u"Muster"_s);
    TAusbildung *a = Ausbildung(f);
    a->SetSehtest(true); // not looked at
    a->SetKlassenBeantragt(32);
    // To answer this the training has to read its cost items. The item added below therefore joins
    // a list that is already read, and no later read replaces it.
    EXPECT_TRUE(a->IsEmpty());
    EXPECT_EQ(a->Kostenposten().ObjectState(), posClean); // read on the way

    auto *grund = new TKostenposten;
    grund->SetKategorie(u"G"_s);
    a->Kostenposten().Add(grund);
    EXPECT_TRUE(a->IsEmpty()); // a base fee of 0 counts as nothing
    // Currency counts in ten-thousandths, so a raw 100 is 0,01 and a raw -100 is -0,01. Testing
    // both signs shows that the amount is compared with zero and not merely checked for being
    // positive.
    grund->SetBetrag(Currency::FromRaw(-100));
    EXPECT_FALSE(a->IsEmpty()); // a credit of 0,01
    grund->SetBetrag(Currency::FromRaw(100));
    EXPECT_FALSE(a->IsEmpty()); // 0,01
    // The fee goes back to 0 because the cases below copy this training and rely on the copy being
    // empty.
    grund->SetBetrag(Currency());

    const struct
    {
        const char *name;
        std::function<void(TAusbildung &)> change;
    } cases[] = {
        { "first aid", [](TAusbildung &x) { x.SetErsteHilfe(EncodeDate(2024, 1, 1)); } },
        { "completion date", [](TAusbildung &x) { x.SetAbschlussdatum(EncodeDate(2024, 1, 1)); } },
        { "remark", [](TAusbildung &x) { x.SetBemerkung(u"x"_s); } },
        { "a practical lesson", [](TAusbildung &x) { x.Praxisfahrstunden().Add(new TPraxisfahrstunde); } },
        { "an exam", [](TAusbildung &x) { x.Pruefungstermine().Add(new TPruefungstermin); } },
        { "an invoice", [](TAusbildung &x) { x.Rechnungen().Add(new TRechnung); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a new copy, so one entry's change cannot make the next one pass. The
        // copy is checked as empty first, which ties the later result to that single change.
        TAusbildung x;
        x.Assign(*a);
        EXPECT_TRUE(x.IsEmpty());
        c.change(x);
        EXPECT_TRUE(x.HoldsData());
        EXPECT_FALSE(x.IsEmpty());
    }
    const struct
    {
        const char *name;
        QString table;
        bool daten; // counts as data, not only as a booking
    } rows[] = {
        { "an application to the authority", u"LANDRATSAMTSANTRAG"_s, true },
        { "a journal booking", u"JOURNAL"_s, false },
    };
    // These records are rows in other tables, so nothing in the object changes and each answer has
    // to come from the database. An application makes HoldsData true, a booking makes
    // HasJournalEntries true instead; IsEmpty is false in both cases.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Exec(u"insert into %1 (OID, AUSBILDUNG_OID) values ('0000000000000ROW', :P1)"_s.arg(r.table),
            { a->OIDAsString() });
        EXPECT_EQ(a->HoldsData(), r.daten);
        EXPECT_EQ(a->HasJournalEntries(), !r.daten);
        EXPECT_FALSE(a->IsEmpty());
        // The row is removed again so that the next entry starts from an empty training. The check
        // after it also shows that the earlier answer was not remembered.
        Exec(u"delete from %1"_s.arg(r.table));
        EXPECT_TRUE(a->IsEmpty());
    }
    TAusbildung nurZeit;
    nurZeit.Assign(*a);
    // 0.5 is noon on day 0: the whole part of a date value is the day, the fraction the time.
    nurZeit.SetAugenarztZeugnis(0.5); // only a time of day is no date
    EXPECT_TRUE(nurZeit.IsEmpty());
}

TEST_F(AusbildungDB, DeleteWithDetailsRemovesEverythingInOneRun)
{
    TFahrschueler *f = Schueler(u"Max"_s, u"Muster"_s);
    TAusbildung *a = Ausbildung(f);
    TAusbildung *andere = Ausbildung(f);
    // Both trainings get one record of each kind, so the tables hold two rows each. A delete that
    // missed its filter would leave 0 instead of 1 at the end.
    for (TAusbildung *x : { a, andere }) {
        auto *t = new TTheorieunterricht;
        t->SetAusbildungOID(x->OIDAsString());
        t->SetDatum(EncodeDate(2024, 3, 1));
        x->Theorieunterricht().Add(t);
        auto *p = new TPraxisfahrstunde;
        p->SetAusbildungOID(x->OIDAsString());
        x->Praxisfahrstunden().Add(p);
        auto *e = new TPruefungstermin;
        e->SetAusbildungOID(x->OIDAsString());
        x->Pruefungstermine().Add(e);
        x->Kostenposten().Add(new TKostenposten);
        x->Rechnungen().Add(new TRechnung);
        // The five lists have different types and are saved through their common base. The items
        // are marked as changed first so that Save writes them.
        for (TCustomDBObjectList *l : std::initializer_list<TCustomDBObjectList *> { &x->Theorieunterricht(),
                 &x->Praxisfahrstunden(), &x->Pruefungstermine(), &x->Kostenposten(), &x->Rechnungen() }) {
            for (int i = 0; i < l->Count(); ++i)
                l->Items(i)->SetDirty(true);
            l->Save();
        }
    }
    const QStringList tables { u"THEORIEUNTERRICHT"_s, u"PRAXISFAHRSTUNDE"_s, u"PRUEFUNGSTERMIN"_s,
        u"KOSTENPOSTEN"_s, u"RECHNUNG"_s };
    for (const QString &t : tables)
        ASSERT_EQ(Count(t), 2) << t.toStdString();

    // a refusing row makes the whole run fail: nothing is deleted, nothing is marked
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    // The trigger refuses the delete of an invoice only. The other tables accept theirs, so their
    // counts stay at 2 only if the failed run is rolled back as a whole.
    Exec(
        u"create trigger TR_RECHNUNG_GESPERRT for RECHNUNG before delete as begin exception E_GESPERRT; end"_s);
    // The connection is opened anew after the trigger was made, and again after it was dropped, so
    // each delete runs on a connection that started with the current schema.
    gTIPerMgr().DisconnectDatabase();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s });
    // This object knows nothing but its own row, and its detail lists are still unmade.
    // DeleteWithDetails must load them itself, which the one lesson found after the failed run
    // confirms.
    TAusbildung frisch;
    frisch.SetOIDAsString(a->OIDAsString());
    frisch.Read();
    EXPECT_THROW(frisch.DeleteWithDetails(), EDatabaseError);
    for (const QString &t : tables)
        EXPECT_EQ(Count(t), 2) << t.toStdString();
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 2);
    // The state in memory has to match the rows that are still there. Had the failure left
    // posDeleted behind, the second attempt on this same object could not be relied on.
    EXPECT_EQ(frisch.ObjectState(), posClean);
    ASSERT_EQ(frisch.Praxisfahrstunden().Count(), 1);
    EXPECT_EQ(frisch.Praxisfahrstunden().Items(0)->ObjectState(), posClean);

    Exec(u"drop trigger TR_RECHNUNG_GESPERRT"_s);
    gTIPerMgr().DisconnectDatabase();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s });
    frisch.DeleteWithDetails();
    EXPECT_EQ(frisch.ObjectState(), posDeleted);
    EXPECT_EQ(frisch.Rechnungen().Items(0)->ObjectState(), posDeleted);
    for (const QString &t : tables)
        EXPECT_EQ(Count(t), 1) << t.toStdString(); // the other training keeps its details
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 1);
}

// A training makes a detail list when it is first asked for: one that was read, changed and
// saved keeps its lessons, and the lists it never showed stay unmade.
TEST_F(AusbildungDB, DetailListsAreMadeOnFirstUse)
{
    // A detail list is a direct QObject child of its training, so counting such children shows
    // which lists exist. Calling an accessor instead would make the list and spoil the count.
    const auto madeLists = [](const TAusbildung &a) {
        return a.findChildren<TAusbildungDetailList *>(Qt::FindDirectChildrenOnly).size();
    };
    TFahrschueler *f = Schueler(u"Max"_s, u"Muster"_s);
    TAusbildung *a = Ausbildung(f);
    auto *stunde = new TPraxisfahrstunde;
    stunde->SetAusbildungOID(a->OIDAsString());
    stunde->SetDauer(90);
    stunde->SetDirty(true);
    a->Praxisfahrstunden().Add(stunde);
    a->Praxisfahrstunden().Save();

    TAusbildung gelesen;
    gelesen.SetOIDAsString(a->OIDAsString());
    gelesen.Read();
    EXPECT_EQ(madeLists(gelesen), 0);
    gelesen.SetBemerkung(u"Prüfung im Mai"_s);
    // The accessor makes the list but does not read it, so the read is asked for before the lesson
    // is changed.
    EnsureRead(&gelesen.Praxisfahrstunden());
    ASSERT_EQ(gelesen.Praxisfahrstunden().Count(), 1);
    gelesen.Praxisfahrstunden().Items(0)->SetDauer(45);
    // Training and lesson are saved one after the other, and the count of 1 below shows that
    // saving the training did not make the other lists.
    gelesen.Save();
    gelesen.Praxisfahrstunden().Save();
    EXPECT_EQ(madeLists(gelesen), 1);
    EXPECT_EQ(
        Scalar(u"select BEMERKUNG from AUSBILDUNG where OID = :P1"_s, a->OIDAsString()), u"Prüfung im Mai"_s);
    EXPECT_EQ(Scalar(u"select DAUER from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, a->OIDAsString()),
        u"45"_s);

    // A copy takes the lists the source made; a list the source never made leaves the copy's empty.
    TAusbildung kopie;
    // The copy already holds an exam, so Assign has something to clear: its source has no exam
    // list, and an entry left over would belong to neither training.
    kopie.Pruefungstermine().Add(new TPruefungstermin);
    kopie.Assign(gelesen);
    ASSERT_EQ(kopie.Praxisfahrstunden().Count(), 1);
    EXPECT_EQ(kopie.Praxisfahrstunden().Items(0)->Dauer(), 45);
    EXPECT_EQ(kopie.Praxisfahrstunden().ObjectState(), gelesen.Praxisfahrstunden().ObjectState());
    EXPECT_TRUE(kopie.Pruefungstermine().IsEmpty());
    EXPECT_EQ(kopie.Pruefungstermine().ObjectState(), posEmpty);
    // The two are the lessons, made by Assign, and the exams, made by the copy's own use above.
    EXPECT_EQ(madeLists(kopie), 2);
}

// The training is never saved: sums and dates come from the lessons in memory. For class 5 the
// kinds "U" and "u" add up to 90 + 45 = 135, while "A" and the lesson of class 6 stay out.
TEST_F(AusbildungDB, PracticalMinutesAndLastLessonPerClass)
{
    TAusbildung a;
    const struct
    {
        int klasse;
        const char *art;
        int dauer;
        TDateTime datum;
    } lessons[] = {
        { KlasseB, "U", 90, EncodeDate(2024, 3, 1) },
        { KlasseB, "u", 45, EncodeDate(2024, 3, 8) },
        { KlasseB, "A", 45, EncodeDate(2024, 3, 4) },
        { 6, "U", 90, EncodeDate(2024, 3, 20) },
    };
    for (const auto &l : lessons) {
        auto *f = new TPraxisfahrstunde;
        f->SetKlasse(l.klasse);
        f->SetFahrtart(QString::fromLatin1(l.art));
        f->SetDauer(l.dauer);
        f->SetDatum(l.datum);
        a.Praxisfahrstunden().Add(f);
    }
    EXPECT_EQ(a.SumFahrstundenDauer(KlasseB, u"U"_s), 135); // the kind ignoring case
    EXPECT_EQ(a.SumFahrstundenDauer(KlasseB, u"N"_s), 0);
    // The lesson of 4 March was added after that of 8 March, so taking the last entry of the class
    // would be wrong; the latest date counts. The lesson of 20 March belongs to another class. A
    // class without lessons gives 0.
    EXPECT_EQ(a.GetLetzteFahrstundeDatum(KlasseB), EncodeDate(2024, 3, 8));
    EXPECT_EQ(a.GetLetzteFahrstundeDatum(7), 0);
}

TEST_F(AusbildungDB, PaymentsOfATrainingFromTheJournal)
{
    // the journal belongs to the accounting schema; a table of the columns read stands in for it
    if (Scalar(u"select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'JOURNAL'"_s) != u"1"_s)
        Exec(u"create table JOURNAL (OID char(16) not null primary key, GEGENKONTO_OID char(16), "
             "AUSBILDUNG_OID char(16), BRUTTOBETRAG numeric(18,4))"_s);
    TFahrschueler *f = Schueler(u"Max"_s, u"Muster"_s);
    TAusbildung *a = Ausbildung(f);
    TAusbildung *andere = Ausbildung(f);
    InsertRows(u"KONTO"_s, { f->OIDAsString() }); // the learner's account
    // The amount goes into the statement as a literal and the other values are bound. The account
    // booked against is the learner's own OID, which is also the OID of his row in KONTO.
    auto buchen = [&](const QString &oid, const TAusbildung *x, const char *betrag) {
        Exec(
            u"insert into JOURNAL (OID, GEGENKONTO_OID, AUSBILDUNG_OID, BRUTTOBETRAG) values (:P1, :P2, :P3, %1)"_s
                .arg(QLatin1String(betrag)),
            { oid, f->OIDAsString(), x->OIDAsString() });
    };
    buchen(u"J000000000000001"_s, a, "100.00");
    buchen(u"J000000000000002"_s, a, "50.50");
    buchen(u"J000000000000003"_s, andere, "70.00");
    // 100.00 + 50.50 = 150.50, or 1505000 in ten-thousandths. The 70.00 were booked on the same
    // account but for the other training, so the account alone does not decide the sum.
    EXPECT_EQ(a->GetSummeZahlungen(), Currency::FromRaw(1505000));
    // an inactive learner, not in the cache, still has the payments of the account with his OID
    Module().Cached<TFahrschuelerList>()->Clear();
    EXPECT_EQ(a->GetSummeZahlungen(), Currency::FromRaw(1505000));
}

TEST_F(AusbildungDB, PaymentsNeedValidOIDs)
{
    // Sixteen blanks are the null OID as it reads from a char(16) column, and an empty string is
    // no OID either. One bad argument is enough for a sum of 0, even when the other is well
    // formed.
    EXPECT_EQ(
        THelperAusbildungSummeZahlungen::GetSumme(QString(16, u' '), u"A000000000000001"_s), Currency());
    EXPECT_EQ(THelperAusbildungSummeZahlungen::GetSumme(u"A000000000000001"_s, QString()), Currency());
}
