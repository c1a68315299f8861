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

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Currency Euro(double value)
{
    return Currency::FromDouble(value);
}

class Rechnungsbericht : public ReportModuleFixture
{
protected:
    void SetUp() override
    {
        ReportModuleFixture::SetUp();
        SetClock([] { return EncodeDateTime(2024, 3, 15, 10, 30); });
        FDataBase = std::make_unique<TdmDataBase>();
        InstallStandardBerichte();

        auto *liste = new TPreisliste;
        TFahrstundePreis &b = *liste->PreisDaten().FahrstundePreise().FindByKlasse(fskB);
        b.SetUebungsfahrt(Euro(40));
        b.SetUebungsfahrtMwStSatz(19);
        liste->SetDirty(true);
        liste->Save();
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

        A = new TAusbildung;
        A->SetFahrschuelerOID(schueler->OIDAsString());
        A->SetPreislisteOID(liste->OIDAsString());
        A->SetKlassenBeantragt(KlasseBit(fskB));
        A->SetAnmeldedatum(EncodeDate(2024, 1, 8));
        A->Save();
        auto *ausbildungen = FDataBase->Cached<TAusbildungList>();
        ausbildungen->Add(A);
        ausbildungen->SetObjectState(posClean);
        A->Praxisfahrstunden().SetObjectState(posClean);
        A->Kostenposten().SetObjectState(posClean);
        A->Rechnungen().SetObjectState(posClean);
    }
    void TearDown() override
    {
        FDataBase.reset();
        SetClock({});
        ReportModuleFixture::TearDown();
    }

    TRechnung *Rechnung(const QString &nummer, TDateTime datum, TDateTime druckdatum = 0)
    {
        auto r = std::make_unique<TRechnung>();
        r->SetRechnungsnummer(nummer);
        r->SetRechnungsdatum(datum);
        r->SetDruckdatum(druckdatum);
        return A->SaveNewRechnung(std::move(r), false);
    }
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
        if (rechnung)
            k->SetRechnungOID(rechnung->OIDAsString());
        k->Save();
        A->Kostenposten().Add(k);
        return k;
    }
    /// A lesson of the training with its cost item at the lesson price.
    TKostenposten *Fahrstunde(int klasse, int dauer, const TRechnung *rechnung)
    {
        auto *f = new TPraxisfahrstunde;
        f->SetAusbildungOID(A->OIDAsString());
        f->SetFahrtart(u"F"_s);
        f->SetKlasse(klasse);
        f->SetDauer(dauer);
        f->SetDatum(EncodeDate(2024, 3, 1));
        f->Save();
        A->Praxisfahrstunden().Add(f);
        return Posten(u"F"_s, u"Übungsstunde %1 min"_s.arg(dauer), FahrstundeBetrag(Euro(40), dauer, 45), 19,
            rechnung, 8827, f->OIDAsString());
    }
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
        EXPECT_EQ(FServices->Shown.size(), 1);
        return FServices->Shown.isEmpty() ? QString() : PdfText(PdfOf(FServices->Shown.last().Report));
    }

    std::unique_ptr<TdmDataBase> FDataBase;
    TAusbildung *A = nullptr;
};

} // namespace

// Lessons are summed per kind and class in the short form; every item has its full line; the
// VAT lines come highest rate first.
TEST_F(Rechnungsbericht, NormalInvoiceSumsLessonsAndSplitsVat)
{
    TRechnung *r = Rechnung(u"2403001-01"_s, EncodeDate(2024, 3, 15));
    Posten(u"G"_s, u"Grundbetrag Klasse B"_s, Euro(119), 19, r);
    Fahrstunde(fskB, 45, r);
    Fahrstunde(fskB, 90, r);
    Fahrstunde(fskA, 45, r); // a class the training did not apply for
    Posten(u"P"_s, u"Theorieprüfung"_s, Euro(10.70), 7, r, 8830);

    TBerichtNormalrechnung bericht(r, &A->Kostenposten(), false);
    bericht.BuildLists();
    EXPECT_EQ(Texts(bericht.KurzPosten()),
        (QStringList { u"Grundbetrag Klasse B = 119,00 €"_s,
            u"Übungsstunde, Klasse B: 3 Std. (40,00 €/Std.) = 120,00 €"_s, u"Theorieprüfung = 10,70 €"_s }));
    EXPECT_EQ(bericht.Posten().Count(), 5);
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
    r->CalcBetraege();
    EXPECT_EQ(r->Bruttobetrag(), Euro(129.70));
    EXPECT_EQ(r->Nettobetrag(), Euro(110));

    TBerichtNormalrechnung bericht(r, &A->Kostenposten(), false);
    ASSERT_TRUE(bericht.Prepare());
    TdmReport::Instance()->ShowPreparedReport(false);
    const QString text = ShownText();
    for (const QString &expected : { u"Müller-Lüdenscheidt"_s, u"2403001-01"_s, u"Grundbetrag Klasse B"_s,
             u"Lehrmaterial"_s, u"129,70 €"_s, u"darin enthaltene Mehrwertsteuer 19 %  19,00 €"_s,
             u"darin enthaltene Mehrwertsteuer 7 %  0,70 €"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"Bitte überweisen"_s)); // no bank data asked for
}

// This installation's branch heads the invoice and is the sender above the address; its bank
// data only when asked for. Without a branch nothing of it is left, not even a separator.
TEST_F(Rechnungsbericht, InvoiceCarriesTheBranchLetterhead)
{
    auto *filiale = new TFahrschule;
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
    auto *filialen = FDataBase->Cached<TFahrschuleList>();
    filialen->Add(filiale);
    filialen->SetObjectState(posClean);
    TRechnung *r = Rechnung(u"2403001-02"_s, EncodeDate(2024, 3, 15));
    Posten(u"G"_s, u"Grundbetrag Klasse B"_s, Euro(119), 19, r);

    const QString absender = u"Fahrschule Sonnenschein · Hauptstraße 12 · 89073 Ulm"_s;
    const QString kontakt = u"Telefon 0731 60 20 40 · info@fahrschule-sonnenschein.de"_s;
    const QString bank = u"BLZ 630 500 00, Konto 21 004 711"_s;
    const struct
    {
        const char *name;
        QString filialeOID;
        bool kontodaten;
        QStringList present, absent;
    } cases[] = {
        { "branch with bank data", filiale->OIDAsString(), true, { absender, kontakt, bank }, {} },
        { "branch without bank data", filiale->OIDAsString(), false, { absender, kontakt }, { bank } },
        { "no branch", QString(), true, { u"Grundbetrag Klasse B"_s },
            { u"Sonnenschein"_s, u"·"_s, u"Bitte überweisen"_s, u"BLZ"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GetOptions().SetFahrschuleOID(c.filialeOID);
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
    GetOptions().SetFahrschuleOID(QString());
}

// Earlier printed invoices are part payments, the older first; the rest is what is left.
TEST_F(Rechnungsbericht, FinalInvoiceListsEarlierInvoicesAsPartPayments)
{
    TRechnung *spaet = Rechnung(u"R-2"_s, EncodeDate(2024, 2, 20), EncodeDate(2024, 2, 21));
    TRechnung *frueh = Rechnung(u"R-1"_s, EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 11));
    TRechnung *schluss = Rechnung(u"R-3"_s, EncodeDate(2024, 3, 15));
    Posten(u"G"_s, u"Grundbetrag Klasse B"_s, Euro(119), 19, frueh);
    Posten(u"K"_s, u"Lehrmaterial"_s, Euro(10.70), 7, spaet, 8800);
    Posten(u"K"_s, u"Prüfungsgebühr"_s, Euro(50), 19, schluss, 8830);

    TBerichtAbschlussrechung bericht(schluss, &A->Kostenposten(), false);
    EXPECT_TRUE(bericht.CanCreateReport(false));
    ASSERT_TRUE(bericht.Prepare());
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
        A->Kostenposten().Clear();
        A->Rechnungen().Clear();
        TRechnung *schluss = Rechnung(u"S-"_s + QString::fromLatin1(c.name).left(8), EncodeDate(2024, 3, 15));
        Posten(u"G"_s, u"Grundbetrag"_s, Euro(100), 19, schluss);
        if (c.freierPosten)
            Posten(u"K"_s, u"frei"_s, Euro(5), 19, nullptr);
        if (c.offeneRechnung) {
            TRechnung *offen
                = Rechnung(u"O-"_s + QString::fromLatin1(c.name).left(8), EncodeDate(2024, 3, 1));
            if (c.ignoriert)
                offen->SetIgnoriert();
        }
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TBerichtAbschlussrechung bericht(schluss, &A->Kostenposten(), false);
        EXPECT_EQ(bericht.CanCreateReport(true), c.message.isEmpty());
        if (c.message.isEmpty())
            EXPECT_TRUE(messages.Requests().isEmpty());
        else {
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_TRUE(messages.Requests().first().Text.startsWith(c.message));
        }
    }
}
