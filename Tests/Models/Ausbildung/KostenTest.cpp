/*
 * Checks how a training's cost items and invoices are priced, sorted, totalled and stored. The
 * Kosten tests work on objects in memory; the KostenDB tests start from a stored price list and a
 * training that refers to it. Many of them save two things that belong together, such as a lesson
 * and its cost item, and then force the second write to fail with a database trigger. After such a
 * failure the rows are checked by SQL and the objects by their state, because both have to be as
 * they were before the call.
 */
#include "AusbildungTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Persistence/PerMgr.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Bit positions in KlassenBeantragt as well as class numbers: B is 1 << 5 = 32 and BE is 1 << 6 =
// 64.
constexpr int KlasseB = 5, KlasseBE = 6;

Currency Euro(double value)
{
    return Currency::FromDouble(value);
}

// Builds an OID with a chosen time part. FormatOID takes the two parts in the other order; the
// seconds end up in the high part, which is what HexOIDHighPart returns and what decides between
// items of the same day.
QString Oid(quint32 sekunden, quint32 zufall)
{
    return TNextOIDGeneratorUUID::FormatOID(zufall, sekunden);
}
} // namespace

TEST(Kosten, PublishedPropertiesInExchangeOrder)
{
    EXPECT_EQ(DeclaredProperties(TKostenposten::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"AusbildungOID"_s, u"RechnungOID"_s, u"Kategorie"_s, u"Buchtext"_s, u"Betrag"_s,
            u"Steuersatz"_s, u"QuellLinkOID"_s, u"PosIndex"_s }));
    EXPECT_EQ(DeclaredProperties(TRechnung::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"AusbildungOID"_s, u"Rechnungsnummer"_s, u"Rechnungsdatum"_s, u"Bruttobetrag"_s,
            u"Nettobetrag"_s, u"Druckdatum"_s, u"Buchdatum"_s, u"Bemerkung"_s }));
    TKostenposten k;
    EXPECT_EQ(k.Steuersatz(), 19.0);
    k.SetBuchtext(QString(100, u'ß'));
    // The setter cuts the text to 80 characters without an error. The ß makes sure that characters
    // are counted and not bytes.
    EXPECT_EQ(k.Buchtext(), QString(80, u'ß'));
}

TEST(Kosten, AccountOrder)
{
    TKostenpostenList list;
    // Both lessons of day 1 are entered with the later OID first, so their order after sorting
    // must come from the OID and not from the order of adding.
    const struct
    {
        const char *kategorie;
        int posIndex;
        QString oid;
    } items[] = {
        { "K", 1, Oid(100, 1) },
        { "P", 1, Oid(100, 2) },
        { "F", 1, Oid(300, 3) },
        { "F", 1, Oid(200, 4) },
        { "G", 0, Oid(100, 5) },
        { "F", 0, Oid(100, 6) },
        { "X", 5, Oid(100, 7) },
    };
    for (const auto &i : items) {
        auto *k = new TKostenposten;
        k->SetOIDAsString(i.oid);
        k->SetKategorie(QString::fromLatin1(i.kategorie));
        k->SetPosIndex(i.posIndex);
        list.Add(k);
    }
    // Each Add counts as one change. SortIfChanged uses the counter to decide whether to sort and
    // sets it back to 0.
    EXPECT_EQ(list.ChangeCount(), 7);
    list.SortIfChanged();
    EXPECT_EQ(list.ChangeCount(), 0);
    QStringList order;
    // Joins the category and the seconds of the OID into a short key, for example F300 for the
    // lesson created at second 300.
    for (int i = 0; i < list.Count(); ++i)
        order << list.Items(i)->Kategorie() + QString::number(HexOIDHighPart(list.Items(i)->OIDAsString()));
    // base fee, an unknown category by its day alone, lessons by day and creation, exams, other costs
    EXPECT_EQ(
        order, (QStringList { u"G100"_s, u"X100"_s, u"F100"_s, u"F200"_s, u"F300"_s, u"P100"_s, u"K100"_s }));
    EXPECT_EQ(list.Items(0)->Owner(), &list);
    // The time of day is dropped: noon on the first day after 31.12.1999 still gives 1.
    EXPECT_EQ(KostenpostenPosIndex(EncodeDateTime(2000, 1, 1, 12, 0)), 1);
}

TEST(Kosten, InvoiceStates)
{
    // Dates are day numbers with the time as a fraction, so 0.5 is a time without a day and counts
    // as no date. 500000.0 is the value Ignorieren stores as the booking date; IsGebucht is true
    // for it too, so that function alone does not tell a real booking from an ignored invoice.
    const struct
    {
        const char *name;
        TDateTime druck, buch;
        bool gedruckt, gebucht, gebuchtOderIgnoriert;
    } cases[] = {
        { "new", 0, 0, false, false, false },
        { "only a time of day", 0.5, 0.5, false, false, false },
        { "printed and booked", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), true, true, true },
        { "ignored counts as booked", 0, 500000.0, false, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRechnung r;
        r.SetDruckdatum(c.druck);
        r.SetBuchdatum(c.buch);
        EXPECT_EQ(r.IsGedruckt(), c.gedruckt);
        EXPECT_EQ(r.IsGebucht(), c.gebucht);
        EXPECT_EQ(r.IsGebuchtOderIgnoriert(), c.gebuchtOderIgnoriert);
    }
    // An invoice that belongs to no training gets a placeholder caption instead of failing.
    TRechnung r;
    EXPECT_EQ(r.GetAusbildungCaption(), u"<keine Ausbildung>"_s);
}

TEST(Kosten, InvoiceTotalsByVatRate)
{
    const QString rechnung = u"R000000000000001"_s;
    const struct
    {
        const char *name;
        // Net is the gross sum of a rate divided by 1 plus the rate, rounded once per rate. Three
        // items of 0,10 at 19 percent give 0,30 / 1,19 = 0,252, so 0,25; rounding each item to
        // 0,08 first would give 0,24.
        QList<std::pair<Currency, double>> items;
        Currency brutto, netto;
    } cases[] = {
        { "19 and 7 percent", { { Euro(119), 19 }, { Euro(10.70), 7 } }, Euro(129.70), Euro(110) },
        { "0 percent: the full amount", { { Euro(50), 0 }, { Euro(119), 19 } }, Euro(169), Euro(150) },
        { "net rounded once per rate", { { Euro(0.10), 19 }, { Euro(0.10), 19 }, { Euro(0.10), 19 } },
            Euro(0.30), Euro(0.25) },
        { "credits reduce the totals", { { Euro(119), 19 }, { Euro(-23.80), 19 } }, Euro(95.20), Euro(80) },
        { "no items", {}, Currency(), Currency() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TAusbildung a;
        auto *r = new TRechnung;
        r->SetOIDAsString(rechnung);
        // The invoice holds no items itself. It finds them through the training that owns it, by
        // comparing their RechnungOID with its own OID, so it has to be in the list before the
        // totals are reckoned.
        a.Rechnungen().Add(r);
        for (const auto &[betrag, satz] : c.items) {
            auto *k = new TKostenposten;
            k->SetRechnungOID(rechnung);
            k->SetBetrag(betrag);
            k->SetSteuersatz(satz);
            a.Kostenposten().Add(k);
        }
        // With an amount of 1000 this item would spoil every expected total if the comparison of
        // the invoice OID were missing.
        auto *fremd = new TKostenposten; // on another invoice
        fremd->SetRechnungOID(u"R000000000000002"_s);
        fremd->SetBetrag(Euro(1000));
        a.Kostenposten().Add(fremd);
        r->CalcBetraege();
        EXPECT_EQ(r->Bruttobetrag(), c.brutto);
        EXPECT_EQ(r->Nettobetrag(), c.netto);
        EXPECT_EQ(a.FindRechnung(rechnung), r);
        // Sixteen blanks stand for "no OID" and must not match an invoice.
        EXPECT_EQ(a.FindRechnung(QString(16, u' ')), nullptr);
    }
}

// Gives each test a stored price list and a stored training for classes B and BE that uses it.
// Trainings and lessons are built through A() and Fahrstunde, so their prices can be reckoned by
// hand from the values in SetUp.
class KostenDB : public AusbildungFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, since the saves and the module's cache below depend on
        // it.
        AusbildungFixture::SetUp();
        auto *liste = new TPreisliste;
        TPreisDaten &d = liste->PreisDaten();
        // The base fee is 500 for the first class plus 100 for a further one: 600 for B and BE
        // together, 500 for B alone.
        d.GrundbetragPreis().SetGrundbetrag(Euro(500));
        d.GrundbetragPreis().SetMehrfachaufschlag(Euro(100));
        d.GrundbetragPreis().SetMwStSatz(19);
        TFahrstundePreis &b = *d.FahrstundePreise().FindByKlasse(KlasseB);
        b.SetUeberlandfahrt(Euro(60));
        b.SetUeberlandfahrtMwStSatz(19);
        b.SetUebungsfahrt(Euro(55));
        b.SetUebungsfahrtMwStSatz(19);
        // Raw values count ten-thousandths, so 6250 is 0,625. The third decimal is there to bring
        // about a half cent in the rounding test.
        b.SetAutobahnfahrt(Currency::FromRaw(6250)); // 0,625 per lesson
        TPruefungPreis &pb = *d.PruefungPreise().FindByKlasse(KlasseB);
        pb.SetTheoriepruefung(Euro(85));
        pb.SetTheoriepruefungMwStSatz(7);
        liste->SetDirty(true);
        liste->Save();
        // The cache receives this list object itself and is marked clean, which makes it count as
        // already read.
        auto *cache = Module().Cached<TPreislisteList>();
        cache->Add(liste);
        cache->SetObjectState(posClean);

        FAusbildung = std::make_unique<TAusbildung>();
        FAusbildung->SetPreislisteOID(liste->OIDAsString());
        FAusbildung->SetKlassenBeantragt((1 << KlasseB) | (1 << KlasseBE));
        FAusbildung->Save();
    }
    TAusbildung &A() { return *FAusbildung; }
    // Stores a class B lesson and then puts it into the training's list. No cost item is created
    // here; a test that needs one has to ask for it.
    TPraxisfahrstunde *Fahrstunde(const QString &fahrtart, int dauer, TDateTime datum)
    {
        auto *f = new TPraxisfahrstunde;
        f->SetAusbildungOID(A().OIDAsString());
        f->SetFahrtart(fahrtart);
        f->SetKlasse(KlasseB);
        f->SetDauer(dauer);
        f->SetDatum(datum);
        f->Save();
        A().Praxisfahrstunden().Add(f);
        return f;
    }
    // Needed after a trigger is created or dropped: the statements that follow then run on a new
    // connection, which works with the changed set of triggers.
    void Reconnect()
    {
        gTIPerMgr().DisconnectDatabase();
        gTIPerMgr().ConnectDatabase(u"IBX"_s, { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s });
    }

private:
    std::unique_ptr<TAusbildung> FAusbildung;
};

TEST_F(KostenDB, ItemsOfLessonsAreReckonedInNormalLessons)
{
    // The price applies to a unit of 45 minutes, and parts of a unit are charged in proportion:
    // 100 / 45 × 60 = 133,33. The text shows whole units and the remaining minutes, so 100 minutes
    // read 2:10 and 50 minutes read 1:05.
    const struct
    {
        const char *name;
        QString art;
        int dauer;
        Currency betrag;
        QString text;
    } cases[] = {
        { "two normal lessons", u"U"_s, 90, Euro(120),
            u"Überlandfahrt für Klasse B am 15.03.2024 Dauer: 2 Std. (60,00 €/Std.)"_s },
        { "a rest of minutes", u"U"_s, 100, Euro(133.33),
            u"Überlandfahrt für Klasse B am 15.03.2024 Dauer: 2:10 Std. (60,00 €/Std.)"_s },
        { "the third decimal dropped", u"F"_s, 50, Euro(61.11),
            u"Übungsstunde für Klasse B am 15.03.2024 Dauer: 1:05 Std. (55,00 €/Std.)"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPraxisfahrstunde *f = Fahrstunde(c.art, c.dauer, EncodeDate(2024, 3, 15));
        auto k = A().CreateFahrstundePosten(f);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->Betrag(), c.betrag);
        EXPECT_EQ(k->Buchtext(), c.text);
        EXPECT_EQ(k->Kategorie(), u"F"_s);
        EXPECT_EQ(k->Steuersatz(), 19.0);
        EXPECT_EQ(k->QuellLinkOID(), f->OIDAsString());
        // For 15.03.2024 these are 8766 days for the years 2000 to 2023 plus 75 days of 2024.
        EXPECT_EQ(k->PosIndex(), 8841); // days since 31.12.1999
        EXPECT_EQ(k->ObjectState(), posCreate);
        // The item gets its OID when it is built, before it is stored or added to a list.
        EXPECT_FALSE(k->OID().IsNull());
    }
    // 9 / 45 × 0,625 = 0,125: a half cent goes away from zero
    EXPECT_EQ(
        A().CreateFahrstundePosten(Fahrstunde(u"A"_s, 9, EncodeDate(2024, 3, 15)))->Betrag(), Euro(0.13));
    EXPECT_EQ(A().Kostenposten().Count(), 0); // built, not added
    // An exam drive has no price and a null lesson has nothing to charge; both give null, so
    // callers must test the result before using it.
    EXPECT_EQ(A().CreateFahrstundePosten(Fahrstunde(u"P"_s, 45, EncodeDate(2024, 3, 15))), nullptr);
    EXPECT_EQ(A().CreateFahrstundePosten(nullptr), nullptr);
}

TEST_F(KostenDB, UpdateAddsWhatIsMissingOnce)
{
    Fahrstunde(u"U"_s, 90, EncodeDate(2024, 3, 15));
    Fahrstunde(u"P"_s, 45, EncodeDate(2024, 3, 16)); // no price for an exam drive
    // No exam kind is set, and the exam is still charged as a theory exam in class B: 85 at 7
    // percent.
    auto *p = new TPruefungstermin;
    p->SetAusbildungOID(A().OIDAsString());
    p->SetKlasse(KlasseB);
    p->SetDatum(EncodeDate(2024, 4, 2));
    p->Save();
    A().Pruefungstermine().Add(p);
    // The list is read while it is still empty, so the update below starts from a loaded list when
    // it looks for what is missing.
    A().Kostenposten().Read();

    A().UpdateKostenposten();
    // The base fee, the country drive and the exam make three; the exam drive adds nothing.
    ASSERT_EQ(A().Kostenposten().Count(), 3);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 3);
    const TKostenposten *grund = A().Kostenposten().FindGrundbetrag();
    ASSERT_NE(grund, nullptr);
    EXPECT_EQ(grund->Buchtext(), u"Grundbetrag für die Klasse(n) B, BE"_s);
    EXPECT_EQ(grund->Betrag(), Euro(600));
    // The base fee comes from no lesson or exam, so its source link is blank. That is why the
    // search for a blank link further down has to return null: it would otherwise hit the base
    // fee.
    EXPECT_EQ(grund->QuellLinkOID(), QString(16, u' '));
    EXPECT_EQ(grund->PosIndex(), 0);
    const TKostenposten *pruefung = A().FindKostenpostenByQuellLink(p->OIDAsString());
    ASSERT_NE(pruefung, nullptr);
    EXPECT_EQ(pruefung->Buchtext(), u"Vorstellungsentgeld zur theoretischen Prüfung am 02.04.2024"_s);
    EXPECT_EQ(pruefung->Betrag(), Euro(85));
    EXPECT_EQ(pruefung->Steuersatz(), 7.0);
    EXPECT_EQ(A().FindKostenpostenByQuellLink(QString(16, u' ')), nullptr);

    // A second run must not charge anything twice. Lessons and exams that already have an item are
    // recognised by the link to their source.
    A().UpdateKostenposten(); // nothing new, the exam drive still has no price
    EXPECT_EQ(A().Kostenposten().Count(), 3);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 3);

    TAusbildung gelesen;
    gelesen.SetOIDAsString(A().OIDAsString());
    gelesen.Kostenposten().Read();
    // Reading changes the order as well, so a list that has just been read still has to be sorted
    // before its positions mean anything.
    EXPECT_EQ(gelesen.Kostenposten().ChangeCount(), 4); // three adds and the read
    gelesen.Kostenposten().SortIfChanged();
    EXPECT_EQ(gelesen.Kostenposten().Items(0)->Kategorie(), u"G"_s);
    EXPECT_EQ(gelesen.Kostenposten().Items(2)->Kategorie(), u"P"_s);
}

TEST_F(KostenDB, AmountsAndTheTrainingOfAnItemAreStored)
{
    auto *k = new TKostenposten; // no training OID of its own
    k->SetKategorie(u"K"_s);
    k->SetBetrag(Euro(133.33));
    k->SetSteuersatz(7.5);
    // Adding is enough to tie the item to the training: its training OID comes from the list's
    // owner, and the saved row gets it too.
    A().Kostenposten().Add(k);
    EXPECT_EQ(k->AusbildungOID(), A().OIDAsString());
    EXPECT_EQ(k->GetAusbildung(), &A());
    A().Kostenposten().Save();
    EXPECT_EQ(Scalar(u"select AUSBILDUNG_OID from KOSTENPOSTEN"_s), A().OIDAsString());

    TKostenposten gelesen;
    gelesen.SetOIDAsString(k->OIDAsString());
    gelesen.Read();
    // 133,33 in ten-thousandths; comparing the raw value rules out a difference hidden by a
    // conversion through double.
    EXPECT_EQ(gelesen.Betrag(), Currency::FromRaw(1333300));
    EXPECT_EQ(gelesen.Steuersatz(), 7.5);
    EXPECT_EQ(gelesen.AusbildungOID(), A().OIDAsString());

    auto zusatz = std::make_unique<TKostenposten>();
    zusatz->SetBuchtext(u"Lehrmaterial"_s);
    // The training takes the item over, and the returned pointer is the one to go on working with.
    // The category and the day index are filled in by the call.
    TKostenposten *z = A().AddZusatzkostenPosten(std::move(zusatz));
    EXPECT_EQ(z->Kategorie(), u"K"_s);
    EXPECT_EQ(z->PosIndex(), 8841);

    auto wiederholung = std::make_unique<TKostenposten>();
    // An item with neither text nor source link is refused. The pointer has been moved from by
    // then, so a new item is made for the next attempt.
    EXPECT_THROW(A().AddWiederholungsbetrag(std::move(wiederholung)), Exception);
    wiederholung = std::make_unique<TKostenposten>();
    wiederholung->SetBuchtext(u"Wiederholung"_s);
    wiederholung->SetQuellLinkOID(u"P000000000000001"_s);
    wiederholung->SetSteuersatz(7); // the rate of its price
    TKostenposten *w = A().AddWiederholungsbetrag(std::move(wiederholung));
    EXPECT_EQ(w->Kategorie(), u"G"_s);
    // A new item starts with 19 percent; the rate set by the caller must survive the call.
    EXPECT_EQ(w->Steuersatz(), 7.0);
    // The first item, the extra cost and the repeat fee; the refused one was not added.
    EXPECT_EQ(A().Kostenposten().Count(), 3);
}

TEST_F(KostenDB, InvoicesReadWithoutTotals)
{
    auto *r = new TRechnung;
    r->SetRechnungsnummer(u"2024-0001"_s);
    r->SetRechnungsdatum(EncodeDate(2024, 3, 15));
    A().Rechnungen().Add(r);
    auto *k = new TKostenposten;
    k->SetBetrag(Euro(119));
    A().Kostenposten().Add(k);
    A().Rechnungen().Items(0)->SetDirty(true);
    // The invoice goes first so that its row exists when the item that refers to it is stored.
    A().Rechnungen().Save();
    k->SetRechnungOID(r->OIDAsString());
    A().Kostenposten().Items(0)->SetDirty(true);
    A().Kostenposten().Save();
    EXPECT_EQ(Scalar(u"select AUSBILDUNG_OID from RECHNUNG"_s), A().OIDAsString());

    TAusbildung gelesen;
    gelesen.SetOIDAsString(A().OIDAsString());
    gelesen.Rechnungen().Read();
    gelesen.Kostenposten().Read();
    TRechnung &g = *gelesen.Rechnungen().Items(0);
    EXPECT_EQ(g.Rechnungsnummer(), u"2024-0001"_s);
    // The totals are not stored with the invoice. After a read they are zero until CalcBetraege
    // has run, and for that the cost items must have been read as well.
    EXPECT_EQ(g.Bruttobetrag(), Currency());
    g.CalcBetraege();
    EXPECT_EQ(g.Bruttobetrag(), Euro(119));
    EXPECT_EQ(g.Nettobetrag(), Euro(100));

    // Stores the change at once, without a Save by the caller, as the second object shows by
    // reading the row afresh.
    g.Ignorieren();
    TRechnung ignoriert;
    ignoriert.SetOIDAsString(g.OIDAsString());
    ignoriert.Read();
    EXPECT_EQ(ignoriert.Buchdatum(), 500000.0);
    EXPECT_TRUE(ignoriert.IsGebuchtOderIgnoriert());
}

// Stored amounts whose invoice total lies beyond the money range: the total is refused with the
// German message, and the invoice keeps no wrong total.
TEST_F(KostenDB, AnInvoiceTotalBeyondTheMoneyRangeIsRefused)
{
    auto *r = new TRechnung;
    r->SetRechnungsnummer(u"2024-0002"_s);
    r->SetRechnungsdatum(EncodeDate(2024, 3, 15));
    A().Rechnungen().Add(r);
    r->SetDirty(true);
    A().Rechnungen().Save();
    // The largest raw value is 2^63 - 1, so this is 2^62. One such amount fits; two add up to
    // 2^63, which is one too many.
    const Currency half = Currency::FromRaw(std::numeric_limits<int64_t>::max() / 2 + 1);
    for (const double satz : { 19.0, 7.0 }) { // each rate's own total is in the range
        auto *k = new TKostenposten;
        k->SetBetrag(half);
        k->SetSteuersatz(satz);
        k->SetRechnungOID(r->OIDAsString());
        A().Kostenposten().Add(k);
        k->SetDirty(true);
    }
    A().Kostenposten().Save();

    TAusbildung gelesen;
    gelesen.SetOIDAsString(A().OIDAsString());
    gelesen.Rechnungen().Read();
    gelesen.Kostenposten().Read();
    ASSERT_EQ(gelesen.Kostenposten().Count(), 2);
    EXPECT_EQ(gelesen.Kostenposten().Items(0)->Betrag(), half);
    TRechnung &g = *gelesen.Rechnungen().Items(0);
    // A try block instead of EXPECT_THROW because the message the user gets to see is checked, not
    // just the type.
    try {
        g.CalcBetraege();
        ADD_FAILURE() << "not refused: " << g.Bruttobetrag().Raw();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Der Betrag ist zu groß."_s);
    }
    // The totals still have the value they had after reading: the sum of the first rate must not
    // be left behind when the second one goes beyond the range.
    EXPECT_EQ(g.Bruttobetrag(), Currency());
    EXPECT_EQ(g.Nettobetrag(), Currency());
}

TEST_F(KostenDB, ReleasingAnInvoiceIsOneRun)
{
    const QString rechnung = u"R000000000000001"_s;
    InsertRows(u"RECHNUNG"_s, { rechnung, u"R000000000000002"_s });
    // The item to be refused stands in the middle, so a run that wrote item by item without a
    // common transaction would already have changed the first.
    for (const char *text : { "Fahrstunde", "gesperrt", "Prüfung" }) {
        auto *k = new TKostenposten;
        k->SetRechnungOID(rechnung);
        k->SetBuchtext(QString::fromUtf8(text));
        A().Kostenposten().Add(k);
    }
    auto *andere = new TKostenposten;
    andere->SetRechnungOID(u"R000000000000002"_s);
    A().Kostenposten().Add(andere);
    for (int i = 0; i < A().Kostenposten().Count(); ++i)
        A().Kostenposten().Items(i)->SetDirty(true);
    A().Kostenposten().Save();

    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    // Refuses the update of one item and lets the others through, so the failure comes in the
    // midst of the run.
    Exec(u"create trigger TR_KOSTEN_GESPERRT for KOSTENPOSTEN before update as begin "
         "if (new.BUCHTEXT = 'gesperrt') then exception E_GESPERRT; end"_s);
    Reconnect();
    EXPECT_THROW(A().Kostenposten().ReleaseRechnung(rechnung), EDatabaseError);
    EXPECT_EQ(Scalar(u"select count(*) from KOSTENPOSTEN where RECHNUNG_OID = :P1"_s, rechnung), u"3"_s);
    // The objects must agree with the rows again after the roll-back, otherwise the screen would
    // show items as released that are still on the invoice.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(A().Kostenposten().Items(i)->RechnungOID(), rechnung);
        EXPECT_EQ(A().Kostenposten().Items(i)->ObjectState(), posClean);
    }

    Exec(u"drop trigger TR_KOSTEN_GESPERRT"_s);
    Reconnect();
    A().Kostenposten().ReleaseRechnung(rechnung);
    EXPECT_EQ(Scalar(u"select count(*) from KOSTENPOSTEN where RECHNUNG_OID = :P1"_s, rechnung), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from KOSTENPOSTEN where RECHNUNG_OID = 'R000000000000002'"_s), u"1"_s);
    // A released item carries 16 blanks, the form in which an empty reference is kept.
    EXPECT_EQ(A().Kostenposten().Items(0)->RechnungOID(), QString(16, u' '));
    EXPECT_EQ(A().Kostenposten().Items(0)->ObjectState(), posClean);
}

TEST_F(KostenDB, ANewTrainingAndItsBaseFeeAreSavedInOneRun)
{
    // Counts the rows of one training in either table: by OID in its own table, by AUSBILDUNG_OID
    // in the one of the cost items.
    const auto count = [this](const QString &table, const TAusbildung &a) {
        const QString column = table == u"AUSBILDUNG"_s ? u"OID"_s : u"AUSBILDUNG_OID"_s;
        return Scalar(u"select count(*) from %1 where %2 = :P1"_s.arg(table, column), a.OIDAsString());
    };
    TAusbildung neu;
    neu.SetPreislisteOID(A().PreislisteOID());
    neu.SetKlassenBeantragt(1 << KlasseB);
    neu.SaveNewWithGrundbetrag();
    EXPECT_EQ(neu.ObjectState(), posClean);
    ASSERT_EQ(neu.Kostenposten().Count(), 1);
    const TKostenposten *fee = neu.Kostenposten().Items(0);
    EXPECT_EQ(fee->Kategorie(), u"G"_s);
    EXPECT_EQ(fee->Betrag(), Euro(500));
    EXPECT_EQ(fee->ObjectState(), posClean);
    EXPECT_EQ(count(u"AUSBILDUNG"_s, neu), u"1"_s);
    EXPECT_EQ(count(u"KOSTENPOSTEN"_s, neu), u"1"_s);

    // without a price list there is no fee, and the training alone is saved
    TAusbildung ohnePreis;
    ohnePreis.SetKlassenBeantragt(1 << KlasseB);
    ohnePreis.SaveNewWithGrundbetrag();
    EXPECT_EQ(ohnePreis.Kostenposten().Count(), 0);
    EXPECT_EQ(count(u"AUSBILDUNG"_s, ohnePreis), u"1"_s);

    // a fee that cannot be stored takes the training with it
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    // Blocks inserts of cost items only, so the training's own insert succeeds first and has to be
    // undone.
    Exec(
        u"create trigger TR_KOSTEN_GESPERRT for KOSTENPOSTEN before insert as begin exception E_GESPERRT; end"_s);
    Reconnect();
    TAusbildung gesperrt;
    gesperrt.SetPreislisteOID(A().PreislisteOID());
    gesperrt.SetKlassenBeantragt(1 << KlasseB);
    // The state is noted before the call and compared afterwards; a training wrongly left as clean
    // would not be inserted by the next save.
    const TPerObjectState before = gesperrt.ObjectState();
    EXPECT_THROW(gesperrt.SaveNewWithGrundbetrag(), EDatabaseError);
    EXPECT_EQ(count(u"AUSBILDUNG"_s, gesperrt), u"0"_s);
    EXPECT_EQ(count(u"KOSTENPOSTEN"_s, gesperrt), u"0"_s);
    EXPECT_EQ(gesperrt.ObjectState(), before);
    // The fee made during the failed run is taken out again, so a second attempt does not end up
    // with two.
    EXPECT_EQ(gesperrt.Kostenposten().Count(), 0);
}

TEST_F(KostenDB, AFailedDeleteKeepsTheItem)
{
    auto *k = new TKostenposten;
    k->SetBuchtext(u"bleibt"_s);
    A().Kostenposten().Add(k);
    k->SetDirty(true);
    k->Save();
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    Exec(
        u"create trigger TR_KOSTEN_GESPERRT for KOSTENPOSTEN before delete as begin exception E_GESPERRT; end"_s);
    Reconnect();
    EXPECT_THROW(A().DeleteKostenposten(k), EDatabaseError);
    ASSERT_EQ(A().Kostenposten().Count(), 1);
    // The same object must still be in the list, because callers go on using their pointer after
    // the error.
    EXPECT_EQ(A().Kostenposten().Items(0), k);
    EXPECT_EQ(k->ObjectState(), posClean);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 1);

    Exec(u"drop trigger TR_KOSTEN_GESPERRT"_s);
    Reconnect();
    A().DeleteKostenposten(k);
    EXPECT_EQ(A().Kostenposten().Count(), 0);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 0);
}

// A lesson and the cost item priced for it are stored together or not at all.
TEST_F(KostenDB, ALessonAndItsCostItemAreSavedAndDeletedInOneRun)
{
    const auto count = [this](const QString &table, const QString &column, const QString &oid) {
        return Scalar(u"select count(*) from %1 where %2 = :P1"_s.arg(table, column), oid);
    };
    auto *f = new TPraxisfahrstunde;
    f->SetAusbildungOID(A().OIDAsString());
    f->SetFahrtart(u"F"_s);
    f->SetKlasse(KlasseB);
    f->SetDauer(90);
    f->SetDatum(EncodeDate(2024, 3, 15));
    // The lesson has to be in the training's list before the save; the list owns it, the call only
    // stores it and adds the cost item.
    A().Praxisfahrstunden().Add(f);
    const TKostenposten *posten = A().SaveNewFahrstundeWithPosten(f);
    ASSERT_TRUE(posten);
    EXPECT_EQ(f->ObjectState(), posClean);
    EXPECT_EQ(posten->Kategorie(), u"F"_s);
    EXPECT_EQ(posten->Betrag(), Euro(110)); // two units of 55
    EXPECT_EQ(posten->QuellLinkOID(), f->OIDAsString());
    EXPECT_EQ(count(u"PRAXISFAHRSTUNDE"_s, u"OID"_s, f->OIDAsString()), u"1"_s);
    EXPECT_EQ(count(u"KOSTENPOSTEN"_s, u"QUELLLINK_OID"_s, f->OIDAsString()), u"1"_s);

    // The item belonging to the lesson is found by its source link and goes from the table and the
    // list together with the lesson's row.
    A().DeleteFahrstundeWithPosten(f);
    EXPECT_EQ(A().FindKostenpostenByQuellLink(f->OIDAsString()), nullptr);
    EXPECT_EQ(count(u"PRAXISFAHRSTUNDE"_s, u"OID"_s, f->OIDAsString()), u"0"_s);
    EXPECT_EQ(count(u"KOSTENPOSTEN"_s, u"QUELLLINK_OID"_s, f->OIDAsString()), u"0"_s);
    // The call leaves the lesson object alive, as the reads of its OID above show. Taking it out
    // of the list is left to the caller.
    A().Praxisfahrstunden().Remove(f);

    // a cost item that cannot be stored takes the lesson with it
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    Exec(
        u"create trigger TR_KOSTEN_GESPERRT for KOSTENPOSTEN before insert or delete as begin exception E_GESPERRT; end"_s);
    Reconnect();
    auto *g = new TPraxisfahrstunde;
    g->SetAusbildungOID(A().OIDAsString());
    g->SetFahrtart(u"F"_s);
    g->SetKlasse(KlasseB);
    g->SetDauer(45);
    g->SetDatum(EncodeDate(2024, 3, 16));
    A().Praxisfahrstunden().Add(g);
    // Noted after the lesson is added but before the save, so the count shows whether the unsaved
    // cost item has been taken back.
    const int items = A().Kostenposten().Count();
    EXPECT_THROW(A().SaveNewFahrstundeWithPosten(g), EDatabaseError);
    // Still new, so the user can try again with the same lesson; it also stays in the training's
    // list.
    EXPECT_EQ(g->ObjectState(), posCreate);
    EXPECT_EQ(A().Kostenposten().Count(), items);
    EXPECT_EQ(count(u"PRAXISFAHRSTUNDE"_s, u"OID"_s, g->OIDAsString()), u"0"_s);
}

// A failed delete of the cost item keeps the lesson stored and both as they were.
TEST_F(KostenDB, AFailedDeleteOfALessonKeepsItAndItsCostItem)
{
    TPraxisfahrstunde *f = Fahrstunde(u"F"_s, 45, EncodeDate(2024, 3, 15));
    // This call adds the item to the list without storing it, hence the Save that follows.
    TKostenposten *posten = A().AddFahrstundePosten(f);
    ASSERT_TRUE(posten);
    posten->Save();
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    Exec(
        u"create trigger TR_KOSTEN_GESPERRT for KOSTENPOSTEN before delete as begin exception E_GESPERRT; end"_s);
    Reconnect();
    EXPECT_THROW(A().DeleteFahrstundeWithPosten(f), EDatabaseError);
    EXPECT_EQ(f->ObjectState(), posClean);
    EXPECT_EQ(posten->ObjectState(), posClean);
    // Compares the pointer: the item itself is kept, not replaced by a copy read again.
    EXPECT_EQ(A().FindKostenpostenByQuellLink(f->OIDAsString()), posten);
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 1);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 1);
}

class PruefungKostenDB : public KostenDB
{
protected:
    // Builds a class B exam in the training's list but does not store it, unlike Fahrstunde, since
    // most tests here check that first save.
    TPruefungstermin *Pruefung(const QString &pruefart, const QString &ergebnis, TDateTime datum)
    {
        // The cost items are loaded before an exam function looks for a fee or adds one to the
        // list.
        EnsureRead(&A().Kostenposten());
        auto *p = new TPruefungstermin;
        p->SetAusbildungOID(A().OIDAsString());
        p->SetKlasse(KlasseB);
        p->SetPruefart(pruefart);
        p->SetErgebnis(ergebnis);
        p->SetDatum(datum);
        A().Pruefungstermine().Add(p);
        return p;
    }
    QString Row(const QString &sql, const QString &oid) { return Scalar(sql, oid); }
    // Makes the given kinds of write on a table fail from now on. The names of the exception and
    // the trigger are fixed, so a test can call it once, and rows it needs must be stored
    // beforehand.
    void Forbid(const char *table, const char *events)
    {
        Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
        Exec(u"create trigger TR_GESPERRT for %1 before %2 as begin exception E_GESPERRT; end"_s.arg(
            QLatin1String(table), QLatin1String(events)));
        Reconnect();
    }
};

// An exam is written with its fee; an edit keeps the fee in step (a hand-changed amount
// stays) and a delete takes both.
TEST_F(PruefungKostenDB, ExamAndFeeAreSavedEditedAndDeletedTogether)
{
    TPruefungstermin *p = Pruefung(u"T"_s, u"O"_s, EncodeDate(2024, 2, 29));
    const TKostenposten *posten = A().SaveNewPruefungWithPosten(p);
    ASSERT_TRUE(posten);
    EXPECT_EQ(p->ObjectState(), posClean);
    EXPECT_EQ(posten->Kategorie(), u"P"_s);
    EXPECT_EQ(posten->Betrag(), Euro(85));
    EXPECT_EQ(posten->QuellLinkOID(), p->OIDAsString());
    EXPECT_EQ(Row(u"select count(*) from PRUEFUNGSTERMIN where OID = :P1"_s, p->OIDAsString()), u"1"_s);
    // Compared as a number so that the decimals the database prints do not matter.
    EXPECT_EQ(
        Row(u"select BETRAG from KOSTENPOSTEN where QUELLLINK_OID = :P1"_s, p->OIDAsString()).toDouble(), 85);

    // An edit works on a copy. The stored exam takes over its values in SavePruefungWithPosten,
    // which needs both to see what has changed.
    TPruefungstermin edited;
    edited.Assign(*p);
    edited.SetDatum(EncodeDate(2024, 3, 4));
    edited.SetErgebnis(u"B"_s);
    A().SavePruefungWithPosten(p, edited);
    EXPECT_EQ(p->ObjectState(), posClean);
    EXPECT_EQ(p->Ergebnis(), u"B"_s);
    EXPECT_EQ(Row(u"select ERGEBNIS from PRUEFUNGSTERMIN where OID = :P1"_s, p->OIDAsString()), u"B"_s);
    EXPECT_TRUE(Row(u"select BUCHTEXT from KOSTENPOSTEN where QUELLLINK_OID = :P1"_s, p->OIDAsString())
                    .endsWith(u"04.03.2024"_s));

    // an amount changed by hand is kept
    TKostenposten *stored = A().FindKostenpostenByQuellLink(p->OIDAsString());
    // 70 instead of the listed 85. The next edit changes just the date, and the amount must not
    // fall back to the price.
    stored->SetBetrag(Euro(70));
    stored->Save();
    edited.Assign(*p);
    edited.SetDatum(EncodeDate(2024, 3, 5));
    A().SavePruefungWithPosten(p, edited);
    EXPECT_EQ(
        Row(u"select BETRAG from KOSTENPOSTEN where QUELLLINK_OID = :P1"_s, p->OIDAsString()).toDouble(), 70);

    A().DeletePruefungWithPosten(p);
    // The exam object can still be read after the delete; its row and its fee are gone.
    EXPECT_EQ(A().FindKostenpostenByQuellLink(p->OIDAsString()), nullptr);
    EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 0);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 0);
}

// When the second write fails, the first is rolled back and the objects keep their state:
// a new exam, an edited exam and an edited lesson alike.
TEST_F(PruefungKostenDB, AFailedFeeWriteLeavesNothingHalfWritten)
{
    TPruefungstermin *stored = Pruefung(u"T"_s, u"O"_s, EncodeDate(2024, 2, 29));
    A().SaveNewPruefungWithPosten(stored);
    TPraxisfahrstunde *lesson = Fahrstunde(u"F"_s, 90, EncodeDate(2024, 3, 15));
    A().AddFahrstundePosten(lesson)->Save();
    // Comes after the exam, the lesson and their items have been stored, since those writes would
    // be refused too. Updates are blocked as well because an edit rewrites the existing item.
    Forbid("KOSTENPOSTEN", "insert or update");

    TPruefungstermin *neu = Pruefung(u"T"_s, u"D"_s, EncodeDate(2024, 3, 1));
    const int items = A().Kostenposten().Count();
    EXPECT_THROW(A().SaveNewPruefungWithPosten(neu), EDatabaseError);
    EXPECT_EQ(neu->ObjectState(), posCreate);
    EXPECT_EQ(A().Kostenposten().Count(), items);
    EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 1);

    TPruefungstermin edited;
    edited.Assign(*stored);
    edited.SetDatum(EncodeDate(2024, 3, 4));
    EXPECT_THROW(A().SavePruefungWithPosten(stored, edited), EDatabaseError);
    // The values of the copy must not stick to the exam when the save fails, or the next save
    // would write them unasked.
    EXPECT_EQ(stored->Datum(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(stored->ObjectState(), posClean);
    EXPECT_EQ(A().FindKostenpostenByQuellLink(stored->OIDAsString())->ObjectState(), posClean);
    // Month and day are read as numbers, which avoids depending on how the database formats a
    // date.
    EXPECT_EQ(Row(u"select extract(month from DATUM) || '-' || extract(day from DATUM) from PRUEFUNGSTERMIN "
                  u"where OID = :P1"_s,
                  stored->OIDAsString()),
        u"2-29"_s);

    TPraxisfahrstunde changed;
    changed.Assign(*lesson);
    changed.SetDauer(45);
    // At 45 minutes the item would drop from two units to one, from 110 to 55, so its update is
    // due and is refused.
    EXPECT_THROW(A().SaveFahrstundeWithPosten(lesson, changed), EDatabaseError);
    EXPECT_EQ(lesson->Dauer(), 90);
    EXPECT_EQ(lesson->ObjectState(), posClean);
    EXPECT_EQ(Row(u"select DAUER from PRAXISFAHRSTUNDE where OID = :P1"_s, lesson->OIDAsString()), u"90"_s);
    EXPECT_EQ(
        Row(u"select BETRAG from KOSTENPOSTEN where QUELLLINK_OID = :P1"_s, lesson->OIDAsString()).toDouble(),
        110);
}

// Another exam of the class and kind that is passed or open blocks a new one; a failed one,
// another kind or the exam itself do not.
TEST_F(PruefungKostenDB, DuplicateExamsAreThosePassedOrOpen)
{
    TPruefungstermin *first = Pruefung(u"T"_s, u"O"_s, EncodeDate(2024, 2, 29));
    first->Save();
    TPruefungstermin same;
    same.Assign(*first);
    // The copy carries the same OID and therefore counts as the exam itself, not as a second one.
    // Without this an exam could not be edited while it is open.
    EXPECT_FALSE(A().HasPruefungBestandenOderAngemeldet(same));
    const struct
    {
        const char *name;
        QString ergebnisErste;
        QString pruefart;
        int klasse;
        bool doppelt;
    } cases[] = {
        { "open theory exam", u"O"_s, u"T"_s, KlasseB, true },
        { "passed theory exam", u"B"_s, u"T"_s, KlasseB, true },
        { "failed theory exam", u"D"_s, u"T"_s, KlasseB, false },
        { "not attended", u"N"_s, u"T"_s, KlasseB, false },
        { "practical exam", u"O"_s, u"P"_s, KlasseB, false },
        { "other class", u"O"_s, u"T"_s, KlasseBE, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Changed in memory and not saved, yet the answer follows it: the check looks at the
        // training's list and not at the table.
        first->SetErgebnis(c.ergebnisErste);
        TPruefungstermin neu;
        neu.SetAusbildungOID(A().OIDAsString());
        neu.SetKlasse(c.klasse);
        neu.SetPruefart(c.pruefart);
        EXPECT_EQ(A().HasPruefungBestandenOderAngemeldet(neu), c.doppelt);
    }
}

// A new invoice is stored with the items put on it (and only those) in one run: a refused
// item leaves no invoice behind and the items without invoice.
TEST_F(KostenDB, ANewInvoiceAndTheItemsPutOnItAreSavedInOneRun)
{
    for (const char *text : { "Lehrmaterial", "gesperrt", "offen" }) {
        auto *k = new TKostenposten;
        k->SetKategorie(u"K"_s);
        k->SetBuchtext(QString::fromUtf8(text));
        A().Kostenposten().Add(k);
        k->Save();
    }
    // Prepares an invoice as the dialog would hand it over. The OID is drawn before anything is
    // stored because the items need it for their reference, and the changed items are marked so
    // that the run writes them.
    const auto neueRechnung = [this](const QString &nummer) {
        auto r = std::make_unique<TRechnung>();
        r->OID().GetNextValue();
        r->SetRechnungsnummer(nummer);
        for (int i = 0; i < 2; ++i) { // the first two are ticked
            A().Kostenposten().Items(i)->SetRechnungOID(r->OIDAsString());
            A().Kostenposten().Items(i)->SetDirty(true);
        }
        return r;
    };
    // Counts an item only if its invoice is really stored, so a reference to an invoice that was
    // rolled back would not pass for an assigned one.
    const auto zugeordnet = [this] {
        return Scalar(u"select count(*) from KOSTENPOSTEN where AUSBILDUNG_OID = :P1 and RECHNUNG_OID in "
                      "(select OID from RECHNUNG)"_s,
            A().OIDAsString());
    };

    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    Exec(u"create trigger TR_KOSTEN_GESPERRT for KOSTENPOSTEN before update as begin "
         "if (new.BUCHTEXT = 'gesperrt') then exception E_GESPERRT; end"_s);
    Reconnect();
    // The second of the ticked items is the one the trigger refuses; by then the invoice itself
    // may already be written and has to go again.
    EXPECT_THROW(A().SaveNewRechnung(neueRechnung(u"2024-0001"_s), false), EDatabaseError);
    EXPECT_EQ(Scalar(u"select count(*) from RECHNUNG"_s), u"0"_s);
    EXPECT_EQ(zugeordnet(), u"0"_s);
    EXPECT_EQ(A().Rechnungen().Count(), 0);
    // The references are reset in memory too. The next attempt must therefore tick the items
    // again, as neueRechnung does.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsNullOID(A().Kostenposten().Items(i)->RechnungOID())) << i;

    Exec(u"drop trigger TR_KOSTEN_GESPERRT"_s);
    Reconnect();
    TRechnung *r = A().SaveNewRechnung(neueRechnung(u"2024-0002"_s), false);
    ASSERT_TRUE(r);
    EXPECT_EQ(A().Rechnungen().Count(), 1);
    EXPECT_EQ(zugeordnet(), u"2"_s);
    EXPECT_TRUE(IsNullOID(A().Kostenposten().Items(2)->RechnungOID()));
    // The unticked item is checked along with the others: it was not part of the run and must not
    // be left marked as changed.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(A().Kostenposten().Items(i)->ObjectState(), posClean) << i;

    // a stored invoice and its changed items go together too; a refused run keeps the input
    r->SetBemerkung(u"Zahlbar sofort"_s);
    r->SetDirty(true);
    A().Kostenposten().Items(1)->SetRechnungOID(NullOIDString());
    A().Kostenposten().Items(1)->SetDirty(true);
    // The exception from above still exists, since only the trigger was dropped.
    Exec(
        u"create trigger TR_RECHNUNG_GESPERRT for RECHNUNG before update as begin exception E_GESPERRT; end"_s);
    Reconnect();
    EXPECT_THROW(A().SaveRechnungMitPosten(r), EDatabaseError);
    EXPECT_EQ(zugeordnet(), u"2"_s);
    // Unlike a refused new invoice, a refused change keeps its input: the remark and the removed
    // item stay marked for update, so the same call works below without entering them again.
    EXPECT_EQ(r->ObjectState(), posUpdate);
    EXPECT_EQ(A().Kostenposten().Items(1)->ObjectState(), posUpdate);
    Exec(u"drop trigger TR_RECHNUNG_GESPERRT"_s);
    Reconnect();
    A().SaveRechnungMitPosten(r);
    // The second item has been taken off, which leaves the first.
    EXPECT_EQ(zugeordnet(), u"1"_s);
    EXPECT_EQ(
        Scalar(u"select BEMERKUNG from RECHNUNG where OID = :P1"_s, r->OIDAsString()), u"Zahlbar sofort"_s);
    EXPECT_EQ(r->ObjectState(), posClean);
}
