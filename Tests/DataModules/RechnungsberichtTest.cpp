// The invoice report builder: the lines, the short lines, the VAT lines and the part payments
// of a real training, and the standard invoices rendered to PDF and read back.
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/u_Rechnungsbericht.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

Currency Euro(double value)
{
    return Currency::FromDouble(value);
}

// Gives each test a fresh database with one price list, one learner and one training, held in A.
// The helpers add invoices, lessons and cost items to that training; the tests then build a report
// from it and look at its lists or at the text of the PDF.
class Rechnungsbericht : public ReportModuleFixture
{
protected:
    void SetUp() override
    {
        ReportModuleFixture::SetUp();
        // Fixes the program's clock at 15 March 2024, 10:30, so that results do not depend on the
        // day the tests run. TearDown takes it off again.
        SetClock([] { return EncodeDateTime(2024, 3, 15, 10, 30); });
        FDataBase = std::make_unique<TdmDataBase>();
        InstallStandardBerichte();

        auto *liste = new TPreisliste;
        // The reference is to the class B entry inside the new price list, so the changes below go
        // into the list itself. The price is 40 € with 19 % VAT, the same figures the Fahrstunde
        // helper bills.
        TFahrstundePreis &b = *liste->PreisDaten().FahrstundePreise().FindByKlasse(fskB);
        b.SetUebungsfahrt(Euro(40));
        b.SetUebungsfahrtMwStSatz(19);
        // The price was changed in an entry within the list, so the list is marked as changed
        // before it is saved.
        liste->SetDirty(true);
        liste->Save();
        // Saving writes the list to the database; the cached list is filled separately and then
        // marked clean. Learner and training below go through the same steps.
        auto *cache = FDataBase->Cached<TPreislisteList>();
        cache->Add(liste);
        cache->SetObjectState(posClean);

        auto *schueler = new TFahrschueler;
        schueler->SetAnrede(u"Frau"_s);
        schueler->SetVorname(u"Zoë"_s);
        schueler->SetNachname(u"Müller-Lüdenscheidt"_s);
        schueler->SetStrasse(u"Hauptstraße 1"_s);
        schueler->SetPLZ(u"50667"_s);
        schueler->SetOrt(u"Köln"_s);
        schueler->Save();
        auto *schuelerCache = FDataBase->Cached<TFahrschuelerList>();
        schuelerCache->Add(schueler);
        schuelerCache->SetObjectState(posClean);
        // The OIDs are taken as text once both objects are saved. NeueAusbildung reads these two
        // fields, so it has to be called after them.
        FSchuelerOID = schueler->OIDAsString();
        FPreislisteOID = liste->OIDAsString();
        NeueAusbildung();
    }
    /// A new training of class B of the learner becomes A.
    void NeueAusbildung()
    {
        // Only the pointer is replaced: an earlier training stays in the cached list with its
        // invoices and items. A test can therefore call this once per case and begin with empty
        // lists each time.
        A = new TAusbildung;
        A->SetFahrschuelerOID(FSchuelerOID);
        A->SetPreislisteOID(FPreislisteOID);
        A->SetKlassenBeantragt(KlasseBit(fskB));
        A->SetAnmeldedatum(EncodeDate(2024, 1, 8));
        A->Save();
        auto *ausbildungen = FDataBase->Cached<TAusbildungList>();
        ausbildungen->Add(A);
        ausbildungen->SetObjectState(posClean);
        // The three lists of a new training are empty and are marked clean here, before the
        // helpers add to them.
        A->Praxisfahrstunden().SetObjectState(posClean);
        A->Kostenposten().SetObjectState(posClean);
        A->Rechnungen().SetObjectState(posClean);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the database goes first, then the clock, then the base fixture.
        // A must not be used after this.
        FDataBase.reset();
        SetClock({});
        ReportModuleFixture::TearDown();
    }

    // Creates an invoice on the current training. Without a print date it counts as not yet
    // printed, which decides whether a final invoice may be made beside it.
    TRechnung *Rechnung(const QString &nummer, TDateTime datum, TDateTime druckdatum = 0)
    {
        auto r = std::make_unique<TRechnung>();
        r->SetRechnungsnummer(nummer);
        r->SetRechnungsdatum(datum);
        r->SetDruckdatum(druckdatum);
        // Ownership passes to the training; the pointer returned is what the tests go on using. It
        // belongs to the training A points to at this moment.
        return A->SaveNewRechnung(std::move(r), false);
    }
    // Creates a cost item, saves it and adds it to the training's list, from which the reports are
    // built. The last argument links the item to the lesson it bills and stays empty for other
    // items.
    TKostenposten *Posten(const QString &kategorie, const QString &text, Currency betrag, double satz,
        const TRechnung *rechnung, int posIndex = 0, const QString &quelle = {})
    {
        auto *k = new TKostenposten;
        k->SetAusbildungOID(A->OIDAsString());
        k->SetKategorie(kategorie);
        k->SetBuchtext(text);
        k->SetBetrag(betrag);
        k->SetSteuersatz(satz);
        k->SetPosIndex(posIndex);
        k->SetQuellLinkOID(quelle);
        // With a null invoice the item belongs to none, the state in which a final invoice is
        // refused.
        if (rechnung)
            k->SetRechnungOID(rechnung->OIDAsString());
        k->Save();
        A->Kostenposten().Add(k);
        return k;
    }
    /// A practical lesson of the training; its OID.
    QString Lektion(int klasse, int dauer)
    {
        // The lesson is both saved and added to the training's list, and its OID is returned so
        // that a cost item can refer to it. The date is always 1 March 2024, whatever date an
        // item's text names.
        auto *f = new TPraxisfahrstunde;
        f->SetAusbildungOID(A->OIDAsString());
        f->SetFahrtart(u"F"_s);
        f->SetKlasse(klasse);
        f->SetDauer(dauer);
        f->SetDatum(EncodeDate(2024, 3, 1));
        f->Save();
        A->Praxisfahrstunden().Add(f);
        return f->OIDAsString();
    }
    /// A lesson of the training with its cost item at the lesson price.
    TKostenposten *Fahrstunde(int klasse, int dauer, const TRechnung *rechnung)
    {
        // The price holds for 45 minutes: a lesson of 45 minutes costs 40 €, one of 90 minutes 80
        // €.
        return Posten(u"F"_s, u"Übungsstunde %1 min"_s.arg(dauer), FahrstundeBetrag(Euro(40), dauer, 45), 19,
            rechnung, 8827, Lektion(klasse, dauer));
    }
    // Turns a list into comparable lines such as "Grundbetrag Klasse B = 119,00 €", so that one
    // comparison checks texts, amounts, order and count.
    static QStringList Texts(TRDORechnungspostenList &list)
    {
        QStringList texts;
        for (int i = 0; i < list.Count(); ++i)
            texts << list.Items(i)->Buchtext() + u" = "_s + FormatMoney(list.Items(i)->Betrag());
        return texts;
    }
    /// The PDF text of the one report shown.
    QString ShownText()
    {
        // Exactly one report must have been shown since the list was last cleared; tests that
        // print several times clear it before each. If nothing was shown, the check fails and an
        // empty text is returned, as last() must not be called on an empty list.
        EXPECT_EQ(FServices->Shown.size(), 1);
        return FServices->Shown.isEmpty() ? QString() : PdfText(PdfOf(FServices->Shown.last().Report));
    }

    std::unique_ptr<TdmDataBase> FDataBase;
    QString FSchuelerOID, FPreislisteOID;
    // Not an owner: the training was handed to the cached list of the database. NeueAusbildung
    // points this at the newest one.
    TAusbildung *A = nullptr;
};

} // namespace

// Lessons are summed per kind and class in the short form; a lesson of a class not applied for
// keeps a short line of its own, so that the short lines add up to the items; every item has
// its full line; the VAT lines come highest rate first.
TEST_F(Rechnungsbericht, NormalInvoiceSumsLessonsAndSplitsVat)
{
    TRechnung *r = Rechnung(u"2403001-01"_s, EncodeDate(2024, 3, 15));
    Posten(u"G"_s, u"Grundbetrag Klasse B"_s, Euro(119), 19, r);
    Fahrstunde(fskB, 45, r);
    Fahrstunde(fskB, 90, r);
    // This lesson must not join the class B sum. The two B lessons make 45 + 90 = 135 minutes, or
    // 3 units of 45 at 40 €, which is 120 €; the A lesson stays beside them with its own 40 €.
    Fahrstunde(fskA, 45, r); // a class the training did not apply for
    Posten(u"P"_s, u"Theorieprüfung"_s, Euro(10.70), 7, r, 8830);

    TBerichtNormalrechnung bericht(r, &A->Kostenposten(), false);
    // Builds the lists without preparing a page, which is enough to check lines and sums.
    bericht.BuildLists();
    EXPECT_EQ(Texts(bericht.KurzPosten()),
        (QStringList { u"Grundbetrag Klasse B = 119,00 €"_s,
            u"Übungsstunde, Klasse B: 3 Std. (40,00 €/Std.) = 120,00 €"_s, u"Übungsstunde 45 min = 40,00 €"_s,
            u"Theorieprüfung = 10,70 €"_s }));
    // Both forms come to 289,70 €: 119 + 120 + 40 + 10,70 in the short lines, 119 + 40 + 80 + 40 +
    // 10,70 in the items.
    EXPECT_EQ(bericht.KurzPosten().SummeBetrag(), bericht.Posten().SummeBetrag());
    EXPECT_EQ(bericht.Posten().Count(), 5);
    // The count is asserted because the entries are accessed by index below. VAT is taken out of
    // the gross sum of a rate: 279,00 × 19 / 119 gives 44,55 and 10,70 × 7 / 107 gives 0,70.
    ASSERT_EQ(bericht.MwSteuer().Count(), 2);
    EXPECT_EQ(bericht.MwSteuer().Items(0)->MwStSatz(), 19.0);
    EXPECT_EQ(bericht.MwSteuer().Items(0)->MwStBetrag(), Euro(44.55)); // of 279,00 gross
    EXPECT_EQ(bericht.MwSteuer().Items(1)->MwStSatz(), 7.0);
    EXPECT_EQ(bericht.MwSteuer().Items(1)->MwStBetrag(), Euro(0.70));
}

// The totals: 119,00 at 19 % and 10,70 at 7 % give 129,70 gross and 110,00 net; the
// printed invoice shows the lines, each VAT rate and the total.
TEST_F(Rechnungsbericht, NormalInvoicePrintsLinesVatAndTotal)
{
    TRechnung *r = Rechnung(u"2403001-01"_s, EncodeDate(2024, 3, 15));
    Posten(u"G"_s, u"Grundbetrag Klasse B"_s, Euro(119), 19, r);
    Posten(u"K"_s, u"Lehrmaterial"_s, Euro(10.70), 7, r, 8830);
    // The invoice was created before its items, so its amounts are calculated here, once both
    // exist, and then read.
    r->CalcBetraege();
    EXPECT_EQ(r->Bruttobetrag(), Euro(129.70));
    EXPECT_EQ(r->Nettobetrag(), Euro(110));

    TBerichtNormalrechnung bericht(r, &A->Kostenposten(), false);
    // Prepare comes first, as ShowPreparedReport shows what was prepared last. In the tests the
    // shown report ends up in FServices->Shown, where ShownText reads it.
    ASSERT_TRUE(bericht.Prepare());
    TdmReport::Instance()->ShowPreparedReport(false);
    const QString text = ShownText();
    for (const QString &expected :
        { u"Müller-Lüdenscheidt"_s, u"2403001-01"_s, u"Grundbetrag Klasse B"_s, u"Lehrmaterial"_s,
            u"129,70 €"_s, u"darin enthaltene Mehrwertsteuer 19 % auf 100,00 € netto  19,00 €"_s,
            u"darin enthaltene Mehrwertsteuer 7 % auf 10,00 € netto  0,70 €"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"Bitte überweisen"_s)); // no bank data asked for
}

// This installation's branch heads the invoice and is the sender above the address; its bank
// data only when asked for. Without a branch nothing of it is left, not even a separator.
TEST_F(Rechnungsbericht, InvoiceCarriesTheBranchLetterhead)
{
    // the invoice reads the branch list from the database, as after a start
    auto filiale = std::make_unique<TFahrschule>();
    filiale->SetName(u"Fahrschule Sonnenschein"_s);
    filiale->SetStrasse(u"Hauptstraße 12"_s);
    filiale->SetPLZ(u"89073"_s);
    filiale->SetOrt(u"Ulm"_s);
    filiale->SetTelefon1(u"0731 60 20 40"_s);
    filiale->SetEMail(u"info@fahrschule-sonnenschein.de"_s);
    filiale->SetKreditinstitut(u"Sparkasse Ulm"_s);
    filiale->SetBankleitzahl(u"630 500 00"_s);
    filiale->SetKontonummer(u"21 004 711"_s);
    filiale->Save();
    // The branch is saved but not made the current one; each case does that through the option,
    // using this OID.
    const QString filialeOID = filiale->OIDAsString();
    TRechnung *r = Rechnung(u"2403001-02"_s, EncodeDate(2024, 3, 15));
    Posten(u"G"_s, u"Grundbetrag Klasse B"_s, Euro(119), 19, r);

    const QString absender = u"Fahrschule Sonnenschein · Hauptstraße 12 · 89073 Ulm"_s;
    const QString kontakt = u"Telefon 0731 60 20 40 · info@fahrschule-sonnenschein.de"_s;
    const QString bank = u"BLZ 630 500 00, Konto 21 004 711"_s;
    // The last case asks for bank data although no branch is set, so the request alone must not
    // print the payment line. Its "·" stands for separators left over from the sender or contact
    // line.
    const struct
    {
        const char *name;
        QString filialeOID;
        bool kontodaten;
        QStringList present, absent;
    } cases[] = {
        { "branch with bank data", filialeOID, true, { absender, kontakt, bank }, {} },
        { "branch without bank data", filialeOID, false, { absender, kontakt }, { bank } },
        { "no branch", QString(), true, { u"Grundbetrag Klasse B"_s },
            { u"Sonnenschein"_s, u"·"_s, u"Bitte überweisen"_s, u"BLZ"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty OID means that no branch is set. The option must be in place before the report
        // is built and prepared.
        GetOptions().SetFahrschuleOID(c.filialeOID);
        // ShownText insists on a single report, so the one from the previous case has to go.
        FServices->Shown.clear();
        TBerichtNormalrechnung bericht(r, &A->Kostenposten(), c.kontodaten);
        ASSERT_TRUE(bericht.Prepare());
        TdmReport::Instance()->ShowPreparedReport(false);
        const QString text = ShownText();
        for (const QString &expected : c.present)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString &unexpected : c.absent)
            EXPECT_FALSE(text.contains(unexpected)) << unexpected.toStdString() << "\n" << text.toStdString();
    }
    // The option is not part of the training or the database, so it is emptied again once the
    // cases are through.
    GetOptions().SetFahrschuleOID(QString());
}

// Earlier printed invoices are part payments, the older first; the rest is what is left.
TEST_F(Rechnungsbericht, FinalInvoiceListsEarlierInvoicesAsPartPayments)
{
    // The later invoice is created first. The expected order, R-1 before R-2, can then only come
    // from sorting and not from the order of creation.
    TRechnung *spaet = Rechnung(u"R-2"_s, EncodeDate(2024, 2, 20), EncodeDate(2024, 2, 21));
    TRechnung *frueh = Rechnung(u"R-1"_s, EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 11));
    TRechnung *schluss = Rechnung(u"R-3"_s, EncodeDate(2024, 3, 15));
    Posten(u"G"_s, u"Grundbetrag Klasse B"_s, Euro(119), 19, frueh);
    Posten(u"K"_s, u"Lehrmaterial"_s, Euro(10.70), 7, spaet, 8800);
    Posten(u"K"_s, u"Prüfungsgebühr"_s, Euro(50), 19, schluss, 8830);

    TBerichtAbschlussrechung bericht(schluss, &A->Kostenposten(), false);
    EXPECT_TRUE(bericht.CanCreateReport(false));
    ASSERT_TRUE(bericht.Prepare());
    // Each part payment shows the gross sum of its invoice and the VAT within it: 19,00 of 119,00
    // and 0,70 of 10,70. The total of 179,70 covers the items of all three invoices; less 129,70
    // already billed, 50,00 is left.
    EXPECT_EQ(Texts(bericht.Teilzahlungen()),
        (QStringList { u"Rechnung Nr.: R-1 vom 10.01.2024 (MwSt. 19,00 €) = 119,00 €"_s,
            u"Rechnung Nr.: R-2 vom 20.02.2024 (MwSt. 0,70 €) = 10,70 €"_s }));
    TdmReport::Instance()->ShowPreparedReport(false);
    const QString text = ShownText();
    for (const QString &expected : { u"Abschlussrechnung"_s, u"Gesamtbetrag  179,70 €"_s,
             u"abzüglich bereits berechneter Teilzahlungen"_s, u"Rechnung Nr.: R-1 vom 10.01.2024"_s,
             u"Restbetrag  50,00 €"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

// A final invoice needs every item on an invoice and every other invoice printed or booked.
TEST_F(Rechnungsbericht, FinalInvoiceIsRefusedWhileSomethingIsOpen)
{
    const struct
    {
        const char *name;
        bool freierPosten, offeneRechnung, ignoriert;
        QString message;
    } cases[] = {
        { "an item without invoice", true, false, false,
            u"Alle Kostenposten müssen zu einer Rechnung gehören!"_s },
        { "another invoice neither printed nor booked", false, true, false,
            u"Außer der aktuellen Rechnung, müssen alle anderen gedruckt"_s },
        { "an ignored invoice counts as booked", false, true, true, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one training, so items and invoices of the previous case are removed. An
        // item left over would change the answer.
        A->Kostenposten().Clear();
        A->Rechnungen().Clear();
        // The first eight characters of the case name differ in all three cases, which keeps the
        // invoice numbers apart.
        TRechnung *schluss = Rechnung(u"S-"_s + QString::fromLatin1(c.name).left(8), EncodeDate(2024, 3, 15));
        Posten(u"G"_s, u"Grundbetrag"_s, Euro(100), 19, schluss);
        if (c.freierPosten)
            Posten(u"K"_s, u"frei"_s, Euro(5), 19, nullptr);
        if (c.offeneRechnung) {
            TRechnung *offen
                = Rechnung(u"O-"_s + QString::fromLatin1(c.name).left(8), EncodeDate(2024, 3, 1));
            // Same open invoice as in the case before; the mark alone turns the refusal into
            // consent.
            if (c.ignoriert)
                offen->SetIgnoriert();
        }
        // Catches the messages and answers each with OK. It has to exist before CanCreateReport is
        // called, which would otherwise have no one to answer it.
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TBerichtAbschlussrechung bericht(schluss, &A->Kostenposten(), false);
        // An empty message in the case table means that the report is allowed, and then nothing
        // may have been shown either. Otherwise exactly one message is due, of which only the
        // beginning is compared.
        EXPECT_EQ(bericht.CanCreateReport(true), c.message.isEmpty());
        if (c.message.isEmpty())
            EXPECT_TRUE(messages.Requests().isEmpty());
        else {
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_TRUE(messages.Requests().first().Text.startsWith(c.message));
        }
    }
}

namespace {

// Matches an amount only at the end of a line and captures it without the currency sign, for
// instance "-1.234,56".
const QRegularExpression BetragAmEnde(u"(-?[0-9.]+,[0-9]{2}) €$"_s);

Currency Betrag(const QString &text)
{
    Currency c;
    EXPECT_TRUE(Currency::TryParse(text, c)) << text.toStdString();
    return c;
}

/// The amounts at the ends of the lines after the line starting with von, up to the line
/// starting with bis (pages' headers and footers carry none).
QList<Currency> BetraegeZwischen(const QString &text, const QString &von, const QString &bis)
{
    // Collects the amounts between two captions of the PDF text. The order inside the loop
    // matters: the end is tested first, and drin is set last, so that an amount on the opening
    // line itself is not counted. If no line starts with von, the list stays empty.
    QList<Currency> betraege;
    bool drin = false;
    for (const QString &zeile : text.split(u'\n')) {
        if (zeile.startsWith(bis))
            break;
        if (drin)
            if (const auto m = BetragAmEnde.match(zeile); m.hasMatch())
                betraege << Betrag(m.captured(1));
        drin = drin || zeile.startsWith(von);
    }
    return betraege;
}

Currency Summe(const QList<Currency> &betraege)
{
    // Starts from a default Currency, which is also the result for an empty list.
    Currency summe;
    for (Currency b : betraege)
        summe += b;
    return summe;
}

/// The amount after caption on its line.
Currency BetragNach(const QString &text, const QString &caption)
{
    // The caption must fill the line up to the two blanks before the amount, so a longer line that
    // merely begins with it does not match. It is escaped, since captions may hold characters with
    // a meaning in patterns.
    const QRegularExpression zeile(
        u"^"_s + QRegularExpression::escape(caption) + u"  (-?[0-9.]+,[0-9]{2}) €$"_s,
        QRegularExpression::MultilineOption);
    const auto m = zeile.match(text);
    // A missing line is reported with the whole text, and a default Currency is returned so that
    // the remaining checks of the case still run.
    EXPECT_TRUE(m.hasMatch()) << caption.toStdString() << "\n" << text.toStdString();
    return m.hasMatch() ? Betrag(m.captured(1)) : Currency();
}

} // namespace

// What a reader can add up on both invoices: the total is the sum of the short lines, of the
// single items, and of net and VAT over the rates; the final invoice's rest is its total less
// the earlier invoices. Lessons of a class not applied for, lessons that are gone, credits and
// items without VAT are all billed.
TEST_F(Rechnungsbericht, InvoicesAddUpFromLinesItemsAndVat)
{
    // Says what an item's lesson link points to: nothing, an existing lesson of class B or A, or,
    // for StundeWeg, an OID for which no lesson is created.
    enum TStunde { KeineStunde, StundeB, StundeA, StundeWeg };
    struct TPostenFall
    {
        const char16_t *Kategorie;
        const char16_t *Text;
        // Whole cents, so 11900 is 119,00 € and a credit is negative.
        qint64 Cent;
        double Satz;
        int Rechnung; // 0 the printed invoice, 1 an earlier printed one, 2 an earlier booked one
        TStunde Stunde;
        // Used only when a lesson is created; items without one, or whose lesson is gone, ignore
        // it.
        int Dauer;
    };
    // The expected figures can be worked out by hand. In the second case 119 + 10,70 − 20 + 40 +
    // 22,49 gives 172,19. Its 19 % items come to 139,00, split into 116,81 net and 22,19 VAT, so
    // the credit lowers the VAT as well.
    const struct
    {
        const char *name;
        bool abschluss;
        QList<TPostenFall> posten;
        QString gesamt;
        QStringList mwst; // "19 % auf 167,23 € netto  31,77 €"
        // Read for final invoices only; it stays empty for the others.
        QString rest;
    } cases[] = {
        { "a lesson of a class not applied for", false,
            { { u"G", u"Grundbetrag für die Klasse(n) B", 11900, 19, 0, KeineStunde, 0 },
                { u"F", u"Übungsstunde für Klasse B am 01.03.2024", 4000, 19, 0, StundeB, 45 },
                { u"F", u"Übungsstunde für Klasse A am 01.03.2024", 4000, 19, 0, StundeA, 45 } },
            u"199,00 €"_s, { u"19 % auf 167,23 € netto  31,77 €"_s }, {} },
        { "mixed rates, a credit, a lesson that is gone, an item without VAT", false,
            { { u"G", u"Grundbetrag für die Klasse(n) B", 11900, 19, 0, KeineStunde, 0 },
                { u"K", u"Lehrbuch „Fahren lernen Klasse B“", 1070, 7, 0, KeineStunde, 0 },
                { u"K", u"Gutschrift Treuerabatt", -2000, 19, 0, KeineStunde, 0 },
                { u"F", u"Übungsstunde für Klasse B am 28.02.2024", 4000, 19, 0, StundeWeg, 45 },
                { u"P", u"Prüfungsgebühr theoretische Prüfung", 2249, 0, 0, KeineStunde, 0 } },
            u"172,19 €"_s,
            { u"19 % auf 116,81 € netto  22,19 €"_s, u"7 % auf 10,00 € netto  0,70 €"_s,
                u"0 % auf 22,49 € netto  0,00 €"_s },
            {} },
        { "lessons of one class at two rates", false,
            { { u"F", u"Übungsstunde für Klasse B am 01.03.2024", 4000, 19, 0, StundeB, 45 },
                { u"F", u"Übungsstunde für Klasse B am 02.03.2024", 8000, 7, 0, StundeB, 90 },
                { u"F", u"Übungsstunde für Klasse B am 03.03.2024", 4000, 19, 0, StundeB, 45 } },
            u"160,00 €"_s, { u"19 % auf 67,23 € netto  12,77 €"_s, u"7 % auf 74,77 € netto  5,23 €"_s }, {} },
        { "final invoice: the class-A lesson on an earlier invoice", true,
            { { u"G", u"Grundbetrag für die Klasse(n) B", 11900, 19, 1, KeineStunde, 0 },
                { u"F", u"Übungsstunde für Klasse A am 01.03.2024", 4000, 19, 1, StundeA, 45 },
                { u"F", u"Übungsstunde für Klasse B am 02.03.2024", 4000, 19, 0, StundeB, 45 },
                { u"K", u"Lehrmaterial", 1000, 19, 0, KeineStunde, 0 } },
            u"209,00 €"_s, { u"19 % auf 175,63 € netto  33,37 €"_s }, u"50,00 €"_s },
        { "final invoice: two part payments, mixed rates and a credit", true,
            { { u"G", u"Grundbetrag für die Klasse(n) B", 11900, 19, 1, KeineStunde, 0 },
                { u"K", u"Lehrbuch „Fahren lernen Klasse B“", 1070, 7, 1, KeineStunde, 0 },
                { u"F", u"Übungsstunde für Klasse B am 01.03.2024", 8000, 19, 2, StundeB, 90 },
                { u"K", u"Gutschrift Treuerabatt", -1500, 19, 2, KeineStunde, 0 },
                { u"P", u"Prüfungsgebühr theoretische Prüfung", 2249, 0, 0, KeineStunde, 0 } },
            u"217,19 €"_s,
            { u"19 % auf 154,62 € netto  29,38 €"_s, u"7 % auf 10,00 € netto  0,70 €"_s,
                u"0 % auf 22,49 € netto  0,00 €"_s },
            u"22,49 €"_s },
    };
    int fall = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new training per case keeps items and invoices of earlier cases out of the sums.
        NeueAusbildung();
        const QString nummer = u"R%1-"_s.arg(++fall);
        // The position in this array is what the Rechnung field of an item refers to. The invoice
        // to be printed comes first but has the latest date; the second has a print date, and the
        // third only gets a booking date below. Both ways of closing an earlier invoice are thus
        // covered.
        TRechnung *rechnungen[] = { Rechnung(nummer + u'3', EncodeDate(2024, 3, 15)),
            Rechnung(nummer + u'1', EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 11)),
            Rechnung(nummer + u'2', EncodeDate(2024, 2, 20)) };
        rechnungen[2]->SetBuchdatum(EncodeDate(2024, 2, 25));
        for (const TPostenFall &p : c.posten) {
            QString lektion;
            if (p.Stunde == StundeB || p.Stunde == StundeA)
                lektion = Lektion(p.Stunde == StundeB ? fskB : fskA, p.Dauer);
            else if (p.Stunde == StundeWeg)
                lektion = u"PF-GELOESCHT-001"_s;
            // The raw value of a Currency has four decimals, hence cents times 100: 11900 becomes
            // 1190000, which is 119,0000.
            Posten(QString::fromUtf16(p.Kategorie), QString::fromUtf16(p.Text),
                Currency::FromRaw(p.Cent * 100), p.Satz, rechnungen[p.Rechnung], 8800, lektion);
        }
        FServices->Shown.clear();
        std::unique_ptr<TCustomRechnungsbericht> bericht;
        if (c.abschluss) {
            // Kept under its own type until CanCreateReport has been asked, then moved to the
            // common base pointer, so that both kinds of invoice share the code below.
            auto abschluss
                = std::make_unique<TBerichtAbschlussrechung>(rechnungen[0], &A->Kostenposten(), false);
            ASSERT_TRUE(abschluss->CanCreateReport(false));
            bericht = std::move(abschluss);
        } else {
            bericht = std::make_unique<TBerichtNormalrechnung>(rechnungen[0], &A->Kostenposten(), false);
        }
        ASSERT_TRUE(bericht->Prepare());
        TdmReport::Instance()->ShowPreparedReport(false);
        const QString text = ShownText();
        // The two invoices name their total differently. The caption also marks where the short
        // lines end, so it is used twice.
        const QString summenzeile = c.abschluss ? u"Gesamtbetrag"_s : u"Rechnungsbetrag"_s;
        const Currency gesamt = BetragNach(text, summenzeile);
        EXPECT_EQ(FormatMoney(gesamt), c.gesamt) << text.toStdString();

        const QList<Currency> kurz = BetraegeZwischen(text, u"Leistung"_s, summenzeile);
        const QList<Currency> einzeln
            = BetraegeZwischen(text, u"Einzelaufstellung"_s, u"Summe der Einzelposten"_s);
        EXPECT_EQ(Summe(kurz), gesamt) << text.toStdString();
        // The count is checked beside the sum: two items merged into one line would still add up
        // correctly.
        EXPECT_EQ(einzeln.size(), c.posten.size()) << "every item on a line of its own";
        EXPECT_EQ(Summe(einzeln), gesamt);
        EXPECT_EQ(BetragNach(text, u"Summe der Einzelposten"_s), gesamt);

        // Captures rate, net and VAT of each VAT line. The prefix is cut off below, leaving
        // strings such as "19 % auf 167,23 € netto  31,77 €" for the comparison.
        static const QRegularExpression mwstZeile(
            u"^darin enthaltene Mehrwertsteuer (.*) auf (-?[0-9.]+,[0-9]{2}) € netto  (-?[0-9.]+,[0-9]{2}) €$"_s,
            QRegularExpression::MultilineOption);
        QStringList mwst;
        Currency nettoUndSteuer;
        for (auto it = mwstZeile.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            mwst << m.captured(0).mid(QStringView(u"darin enthaltene Mehrwertsteuer ").size());
            nettoUndSteuer += Betrag(m.captured(2)) + Betrag(m.captured(3));
        }
        // Comparing the lists as a whole also checks the order, highest rate first, and that no
        // further rate is printed.
        EXPECT_EQ(mwst, c.mwst) << text.toStdString();
        // Net and VAT are rounded to cents for each rate, yet must add up to the total exactly:
        // 67,23 + 12,77 + 74,77 + 5,23 = 160,00.
        EXPECT_EQ(nettoUndSteuer, gesamt);

        if (c.abschluss) {
            const QList<Currency> teilzahlungen
                = BetraegeZwischen(text, u"abzüglich bereits berechneter Teilzahlungen"_s, u"Restbetrag"_s);
            const Currency rest = BetragNach(text, u"Restbetrag"_s);
            // The amounts already carry their minus sign, so they are added: 209,00 + (−159,00) =
            // 50,00 in the first final invoice.
            EXPECT_EQ(rest, gesamt + Summe(teilzahlungen)) << "the part payments print negative";
            EXPECT_EQ(FormatMoney(rest), c.rest) << text.toStdString();
        }
    }
}
