/*
 * Turns an invoice's cost items into the rows and variables of a printed report, and records the
 * print date in the database. Prepare builds the row lists first, then has the report set up by
 * its id, binds the lists to the datasets and fills the variables. The final invoice extends each
 * of these steps with the partial payments from the other invoices of the same training. Apart
 * from that, TGespeichertesKonto holds an account as stored; SetGedruckt compares two readings of
 * it, so that the date is only committed if the printed rows are still the stored ones.
 */
#include "DataModules/u_Rechnungsbericht.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The kinds of practical drive that get a summary line, with the base of their sort index.
const struct
{
    // Compared with a lesson's Fahrtart without regard to case. The bases lie 100 apart, more than
    // KlasseCount, so base plus class never reaches the next kind: F ends at 118, A starts at 200.
    const char16_t *Kind;
    int BaseIndex;
} LessonKinds[] = { { u"F", 100 }, { u"A", 200 }, { u"U", 300 }, { u"N", 400 }, { u"W", 500 } };

// Classes run from 0 to 18, and each is one bit of the KlassenBeantragt mask, so the count must
// stay below the width of an int.
constexpr int KlasseCount = 19;

// Copies one cost item into a new report line. The caller takes the line over and puts it into one
// of the report lists; later changes to the item do not reach it.
TRDORechnungsposten *lineOf(const TKostenposten &k)
{
    auto *line = new TRDORechnungsposten;
    line->SetKategorie(k.Kategorie());
    line->SetBuchtext(k.Buchtext());
    line->SetBetrag(k.Betrag());
    line->SetMwStSatz(k.Steuersatz());
    line->SetPosIndex(k.PosIndex());
    return line;
}

// Whole seconds since 1 January 1970, less those up to 31 December 1999 23:59:59.
int teilzahlungIndex(TDateTime datum)
{
    // 25569 is the day number of 1 January 1970 in TDateTime. Rounding absorbs the error of the
    // fractional day, which could otherwise cost a second.
    const qint64 sekunden = std::llround((datum - 25569.0) * 86400.0);
    // Midnight of 1 January 2000 gives 1, earlier times give 0 or less. The clamp keeps dates
    // decades away from overflowing the int index.
    return static_cast<int>(std::clamp<qint64>(sekunden - 946684799, INT_MIN, INT_MAX));
}

bool isNotOnInvoice(const TKostenposten &k)
{
    return IsNullOID(k.RechnungOID());
}

} // namespace

// --- the stored account ----------------------------------------------------------------------

QString RechnungWaehrendDruckGeaendertMessage()
{
    return u"Die Rechnung oder ihre Kostenposten wurden an einem anderen Arbeitsplatz geändert oder "
           u"gelöscht, während die Rechnung gedruckt wurde. Der Ausdruck zeigt nicht, was jetzt "
           u"gespeichert ist; das Druckdatum wurde nicht gesetzt. Bitte drucken Sie die Rechnung erneut."_s;
}

QString RechnungGeloeschtMessage()
{
    return u"Die Rechnung wurde inzwischen an einem anderen Arbeitsplatz gelöscht."_s;
}

// Takes over the row of the training only and marks the object clean. The invoices, cost items and
// lessons come with Read.
TGespeichertesKonto::TGespeichertesKonto(const TAusbildung &ausbildung)
{
    AssignRow(ausbildung);
    SetObjectState(posClean);
}

// Loads invoices, cost items and lessons in one visitor group. The lists are emptied beforehand,
// and again when reading fails, so a caller sees either the complete account or three empty lists
// along with the exception.
void TGespeichertesKonto::Read()
{
    static const QString group = CombinedVisitorGroup(u"TGespeichertesKonto_Read"_s,
        { u"TRechnungList_Read"_s, u"TKostenpostenList_Read"_s, u"TPraxisfahrstundeList_Read"_s });
    Rechnungen().Clear();
    Kostenposten().Clear();
    Praxisfahrstunden().Clear();
    try {
        ExecuteVisitorGroup(group, this);
    } catch (...) {
        Rechnungen().Clear();
        Kostenposten().Clear();
        Praxisfahrstunden().Clear();
        throw;
    }
}

// Gives null both for a null OID and for an item that is not in the account.
TKostenposten *TGespeichertesKonto::FindKostenposten(const QString &oid) const
{
    return IsNullOID(oid) ? nullptr : qobject_cast<TKostenposten *>(Kostenposten().Find(oid));
}

// Fingerprint of the rows a printout rests on: prefix and OID mapped to the record version, so
// item 12 in version 3 becomes K12 with 3. A changed row alters a value, an added or deleted one
// alters the keys; comparing two maps thus finds all three cases. With abschluss it covers the
// cost items of the whole account and the other invoices too.
QMap<QString, qint64> TGespeichertesKonto::Fassung(const QString &rechnungOID, bool abschluss) const
{
    QMap<QString, qint64> fassung;
    for (int i = 0; i < Kostenposten().Count(); ++i) {
        const TKostenposten *k = Kostenposten().Items(i);
        if (!abschluss && !EqualStr(k->RechnungOID(), rechnungOID))
            continue;
        fassung.insert(u"K"_s + k->OIDAsString().trimmed(), k->RecordVersion());
        // a lesson's class, kind and duration make the short lines
        if (const TPerObjAbs *lesson = Praxisfahrstunden().Find(k->QuellLinkOID()))
            fassung.insert(u"F"_s + lesson->OID().AsString().trimmed(), lesson->RecordVersion());
    }
    // The printed invoice itself is left out: SetGedruckt saves that row between its two
    // fingerprints, and Save does its own check for it.
    if (abschluss)
        for (int i = 0; i < Rechnungen().Count(); ++i) {
            const TRechnung *r = Rechnungen().Items(i);
            if (!EqualStr(r->OIDAsString(), rechnungOID))
                fassung.insert(u"R"_s + r->OIDAsString().trimmed(), r->RecordVersion());
        }
    return fassung;
}

// Sets today's print date, provided nothing the printout shows has changed since this account was
// read. On any failure the date and object state in memory go back to their former values and the
// exception goes on to the caller.
void TGespeichertesKonto::SetGedruckt(const QString &rechnungOID, bool abschluss)
{
    TRechnung *r = FindRechnung(rechnungOID);
    if (!r)
        throw Exception(RechnungGeloeschtMessage());
    // Has to be taken from the lists as they were read for printing, before the second reading
    // below.
    const QMap<QString, qint64> gedruckt = Fassung(rechnungOID, abschluss);
    const TDateTime vorher = r->Druckdatum();
    const TPerObjectState state = r->ObjectState();
    try {
        TVisitorBatch batch;
        r->SetDruckdatum(Today());
        r->SetDirty(true);
        r->Save(); // refused when the invoice's row changed since the read
        // The cast selects the constructor that takes a TAusbildung, giving a second account with
        // the same row and lists of its own. It is read after the save but before the commit, so a
        // difference can still stop the batch.
        TGespeichertesKonto jetzt(static_cast<const TAusbildung &>(*this));
        jetzt.Read();
        if (jetzt.Fassung(rechnungOID, abschluss) != gedruckt)
            throw Exception(RechnungWaehrendDruckGeaendertMessage());
        batch.Commit();
    } catch (const ERecordChanged &) {
        // A refused save means the invoice row itself was changed elsewhere; the user gets the
        // same message as for changed cost items.
        r->SetDruckdatum(vorher);
        r->SetObjectState(state);
        throw Exception(RechnungWaehrendDruckGeaendertMessage());
    } catch (...) {
        r->SetDruckdatum(vorher);
        r->SetObjectState(state);
        throw;
    }
}

// --- the reports -----------------------------------------------------------------------------

TCustomRechnungsbericht::TCustomRechnungsbericht(
    TRechnung *rechnung, TKostenpostenList *kostenposten, bool druckKontodatenFiliale)
    : FRechnung(rechnung)
    , FKostenposten(kostenposten)
    , FDruckKontodatenFiliale(druckKontodatenFiliale)
{
    // Both pointers are kept as passed and used later without another check, so the objects must
    // live as long as the report.
    Q_ASSERT_X(rechnung && kostenposten, "TCustomRechnungsbericht", "invoice and cost items must be given");
}

TCustomRechnungsbericht::~TCustomRechnungsbericht() = default;

// A training set explicitly wins, then the invoice's owner, then the invoice's own lookup. The
// result can be null, and callers have to allow for that.
TAusbildung *TCustomRechnungsbericht::GetAusbildung() const
{
    if (FAusbildung)
        return FAusbildung;
    if (auto *a = qobject_cast<TAusbildung *>(FRechnung->Owner()))
        return a;
    return FRechnung->GetAusbildung();
}

// Starts from empty lists, so a repeated Prepare does not double the lines.
void TCustomRechnungsbericht::BuildLists()
{
    FPosten.Clear();
    FKurzPosten.Clear();
    FMwSteuer.Clear();
    CopyAllPosten();
    BuildKurzPosten();
    BuildMwSteuer();
}

// False when there is no report module or the report id cannot be prepared. The lists are members
// of this object and the datasets refer to their items, so it must outlive the printing.
bool TCustomRechnungsbericht::Prepare()
{
    BuildLists();
    TdmReport *report = TdmReport::Instance();
    if (!report || !report->PrepareReportByRID(ReportID(), nullptr))
        return false;
    BindLists(*report);
    SetReportVariables(*report);
    return true;
}

void TCustomRechnungsbericht::BindLists(TdmReport &)
{
    TdmReportData *data = TdmReportData::Instance();
    data->BindList(data->xdsMain(), &FPosten);
    data->BindList(data->xdsSub1(), &FKurzPosten);
    data->BindList(data->xdsSub2(), &FMwSteuer);
}

void TCustomRechnungsbericht::CopyAllPosten()
{
    for (int i = 0; i < FKostenposten->Count(); ++i)
        FPosten.Add(lineOf(*FKostenposten->Items(i)));
    FPosten.Sort();
}

void TCustomRechnungsbericht::BuildKurzPosten()
{
    // Every item is on one short line: a lesson of an applied-for class and a summed kind on
    // the summary of its kind and class, every other item on a line of its own. The short
    // lines thus add up to the invoice's items.
    TAusbildung *ausbildung = GetAusbildung();
    // SummarisedLesson looks lessons up in this list, so it has to be loaded before the first item
    // is tested.
    if (ausbildung)
        EnsureRead(&ausbildung->Praxisfahrstunden());
    for (int i = 0; i < FKostenposten->Count(); ++i) {
        const TKostenposten &k = *FKostenposten->Items(i);
        if (!ausbildung || !SummarisedLesson(*ausbildung, k))
            FKurzPosten.Add(lineOf(k));
    }
    if (ausbildung)
        for (const auto &kind : LessonKinds)
            AddLessonSummary(*ausbildung, QString::fromUtf16(kind.Kind), kind.BaseIndex);
    FKurzPosten.Sort();
}

// Decides whether an item goes into a summary, and returns its lesson if so. BuildKurzPosten and
// AddLessonSummary both ask here, which keeps an item from appearing twice or not at all. Null
// means a line of its own.
const TPraxisfahrstunde *TCustomRechnungsbericht::SummarisedLesson(
    TAusbildung &ausbildung, const TKostenposten &k) const
{
    if (k.Kategorie().compare(u"F"_s, Qt::CaseInsensitive) != 0)
        return nullptr;
    const auto *lesson
        = qobject_cast<const TPraxisfahrstunde *>(ausbildung.Praxisfahrstunden().Find(k.QuellLinkOID()));
    // The range is tested before the shift, since shifting by a negative or too large class is
    // undefined. Class 3, for example, counts as applied for when the bit with value 8 is set.
    if (!lesson || lesson->Klasse() < 0 || lesson->Klasse() >= KlasseCount
        || !(ausbildung.KlassenBeantragt() & (1 << lesson->Klasse())))
        return nullptr;
    for (const auto &kind : LessonKinds)
        if (lesson->Fahrtart().compare(QString::fromUtf16(kind.Kind), Qt::CaseInsensitive) == 0)
            return lesson;
    return nullptr;
}

// Adds the lines for one kind of lesson, class by class. Two lessons of 45 and 90 minutes at the
// same rate give one line with 135 minutes; a third at another rate gives a second line with the
// same sort index.
void TCustomRechnungsbericht::AddLessonSummary(TAusbildung &ausbildung, const QString &kind, int baseIndex)
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    for (int klasse = 0; klasse < KlasseCount; ++klasse) {
        if (!(ausbildung.KlassenBeantragt() & (1 << klasse)))
            continue;
        // One line per VAT rate of the items, so that each line is taxed as its items are.
        struct Summe
        {
            double MwStSatz;
            int Minuten = 0;
            Currency Betrag;
        };
        QList<Summe> summen;
        for (int i = 0; i < FKostenposten->Count(); ++i) {
            const TKostenposten *k = FKostenposten->Items(i);
            const TPraxisfahrstunde *lesson = SummarisedLesson(ausbildung, *k);
            if (!lesson || lesson->Klasse() != klasse
                || lesson->Fahrtart().compare(kind, Qt::CaseInsensitive) != 0)
                continue;
            auto summe = std::find_if(summen.begin(), summen.end(),
                [&](const Summe &s) { return SameMwStSatz(s.MwStSatz, k->Steuersatz()); });
            // The iterator points to the new entry after the insert, so the two additions below
            // serve both the first item of a rate and later ones.
            if (summe == summen.end())
                summe = summen.insert(summen.end(), Summe { k->Steuersatz(), 0, Currency() });
            summe->Minuten += lesson->Dauer();
            summe->Betrag += k->Betrag();
        }
        if (summen.isEmpty())
            continue;
        // Without a price for the class and kind the text shows 0.
        TPreisWert preis;
        // The price is only printed in the text. The line's amount is the sum of its items, so
        // hours times price need not equal it.
        if (!dm || !dm->GetFahrstundePreis(ausbildung.PreislisteOID(), klasse, kind, preis))
            preis = TPreisWert();
        QString kindName;
        if (dm)
            dm->GetPraxisFahrtartName(kind, kindName);
        for (const Summe &summe : summen) {
            auto *line = new TRDORechnungsposten;
            line->SetKategorie(u"F"_s);
            line->SetBuchtext(Format(u"%s, Klasse %s: %s Std. (%m/Std.)"_s,
                { kindName, KlassenManager().GetKlasseName(static_cast<TFSKlasse>(klasse)),
                    FormatPraxisStunden(summe.Minuten), QVariant::fromValue(preis.Betrag) }));
            line->SetBetrag(summe.Betrag);
            line->SetMwStSatz(summe.MwStSatz);
            // Sorts by kind first and class second: kind A with class 3 gets 203.
            line->SetPosIndex(klasse + baseIndex);
            FKurzPosten.Add(line);
        }
    }
}

// Adds up gross amounts per VAT rate. Items of 100 at 19 %, 50 at 7 % and 20 at 19 % give two
// lines, 120 at 19 % and 50 at 7 %.
void TCustomRechnungsbericht::BuildMwSteuer()
{
    for (int i = 0; i < FKostenposten->Count(); ++i) {
        const TKostenposten *k = FKostenposten->Items(i);
        if (TRDOMwSteuer *line = FMwSteuer.FindByMwStSatz(k->Steuersatz())) {
            line->SetBruttobetrag(line->Bruttobetrag() + k->Betrag());
            continue;
        }
        auto *line = new TRDOMwSteuer;
        line->SetMwStSatz(k->Steuersatz());
        line->SetBruttobetrag(k->Betrag());
        FMwSteuer.Add(line);
    }
    // highest rate first
    QList<TRDOMwSteuer *> lines;
    // The lines are taken out of the list, not deleted, because the same objects go back in sorted
    // order.
    while (!FMwSteuer.IsEmpty())
        lines.append(static_cast<TRDOMwSteuer *>(FMwSteuer.Extract(FMwSteuer.Items(0))));
    std::stable_sort(lines.begin(), lines.end(),
        [](const TRDOMwSteuer *a, const TRDOMwSteuer *b) { return a->MwStSatz() > b->MwStSatz(); });
    for (TRDOMwSteuer *line : lines)
        FMwSteuer.Add(line);
}

void TCustomRechnungsbericht::SetReportVariables(TdmReport &report)
{
    const TAusbildung *ausbildung = GetAusbildung();
    const TFahrschueler *schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    // Without a student no variable is set at all, not even the letterhead.
    if (!schueler)
        return;
    // Each name is both the property read from the student and the variable in the template. A
    // property that does not exist yields an empty text, not an error, so renames must be made on
    // both sides.
    for (const char *name :
        { "Anrede", "Vorname", "Nachname", "Geburtsname", "Strasse", "StrasseZusatz", "PLZ", "Ort" })
        report.SetStringVariable(QString::fromLatin1(name), schueler->property(name).toString());
    report.SetStringVariable(u"Caption"_s, schueler->Caption());
    report.SetVariable(u"Anmeldedatum"_s, TReportValue::FromDateTime(ausbildung->Anmeldedatum()));
    report.SetVariable(u"Rechnungsdatum"_s, TReportValue::FromDateTime(FRechnung->Rechnungsdatum()));
    report.SetStringVariable(u"Rechnungsnummer"_s, FRechnung->Rechnungsnummer());
    report.SetStringVariable(u"Bemerkung"_s, FRechnung->Bemerkung());
    report.SetVariable(u"DruckKontodatenFiliale"_s, TReportValue::FromBoolean(FDruckKontodatenFiliale));
    const TFahrschule *filiale = nullptr;
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        // The search below works on the cached list of schools, so that is loaded first.
        EnsureRead(dm->Cached<TFahrschuleList>());
        filiale = dm->FindFahrschule(GetOptions().FahrschuleOID());
    }
    // The branch's letterhead and the sender line above the address.
    report.SetFilialeVariables(filiale);
    if (!FDruckKontodatenFiliale || !filiale)
        return;
    report.SetStringVariable(u"FilialeBV_Institut"_s, filiale->Kreditinstitut());
    report.SetStringVariable(u"FilialeBV_Zeigstelle"_s, filiale->Zweigstelle());
    report.SetStringVariable(u"FilialeBV_Bankleitzahl"_s, filiale->Bankleitzahl());
    report.SetStringVariable(u"FilialeBV_Kontonummer"_s, filiale->Kontonummer());
}

// --- final invoice ---------------------------------------------------------------------------

void TBerichtAbschlussrechung::BuildLists()
{
    // Cleared here because the base class knows only its own three lists.
    FTeilzahlungen.Clear();
    TCustomRechnungsbericht::BuildLists();
    BuildTeilzahlungen();
}

void TBerichtAbschlussrechung::BindLists(TdmReport &report)
{
    TCustomRechnungsbericht::BindLists(report);
    TdmReportData *data = TdmReportData::Instance();
    data->BindList(data->xdsSub3(), &FTeilzahlungen);
}

// One line for each other invoice of the training that is printed, booked or ignored, ordered by
// invoice date.
void TBerichtAbschlussrechung::BuildTeilzahlungen()
{
    TAusbildung *ausbildung = GetAusbildung();
    if (!ausbildung)
        return;
    const TRechnungList &rechnungen = ausbildung->Rechnungen();
    for (int i = 0; i < rechnungen.Count(); ++i) {
        TRechnung *r = rechnungen.Items(i);
        if (EqualStr(r->OIDAsString(), Rechnung()->OIDAsString())
            || !(r->IsGedruckt() || r->IsGebuchtOderIgnoriert()))
            continue;
        // Must come before the gross and net amounts are read. Their difference is the tax in the
        // text: 119 gross and 100 net show 19.
        r->CalcBetraege();
        auto *line = new TRDORechnungsposten;
        line->SetKategorie(u"Teilzahlung"_s);
        line->SetBuchtext(Format(u"Rechnung Nr.: %s vom %s (MwSt. %m)"_s,
            { r->Rechnungsnummer(), FormatDateTime(u"dd/mm/yyyy"_s, r->Rechnungsdatum()),
                QVariant::fromValue(r->Bruttobetrag() - r->Nettobetrag()) }));
        line->SetBetrag(r->Bruttobetrag());
        // The tax is already named in the text, and these lines do not enter the VAT list.
        line->SetMwStSatz(0);
        line->SetPosIndex(teilzahlungIndex(r->Rechnungsdatum()));
        FTeilzahlungen.Add(line);
    }
    FTeilzahlungen.Sort();
}

void TBerichtAbschlussrechung::SetReportVariables(TdmReport &report)
{
    TCustomRechnungsbericht::SetReportVariables(report);
    const TAusbildung *ausbildung = GetAusbildung();
    if (!ausbildung || !ausbildung->GetFahrschueler())
        return;
    // The short lines add up to the cost items, so their sum stands for the whole invoice. The
    // three sums need the lists from BuildLists.
    report.SetVariable(u"SummeGesamtrechnung"_s, TReportValue::FromCurrency(KurzPosten().SummeBetrag()));
    report.SetVariable(u"SummeTeilzahlungen"_s, TReportValue::FromCurrency(FTeilzahlungen.SummeBetrag()));
    report.SetVariable(u"SummeMwSteuer"_s, TReportValue::FromCurrency(MwSteuer().SummeMwStBetrag()));
}

// Tests whether a final invoice is possible: no cost item without an invoice, and no other invoice
// still unprinted and unbooked. Prepare does not call it, so callers ask first. With showMessage
// false it answers silently; a missing training gives false without a message in either case.
bool TBerichtAbschlussrechung::CanCreateReport(bool showMessage) const
{
    for (int i = 0; i < Kostenposten()->Count(); ++i)
        if (isNotOnInvoice(*Kostenposten()->Items(i))) {
            if (showMessage)
                ShowMessageDlg(u"Alle Kostenposten müssen zu einer Rechnung gehören!\r\n\r\n"
                               u"Wenn freien Kostenposten, ohne Zuweisung zu einer Rechnung,\r\n"
                               u"vorhanden sind, kann keine Abschlussrechnung gedruckt werden."_s,
                    mtError, mbOK);
            return false;
        }
    const TAusbildung *ausbildung = GetAusbildung();
    if (!ausbildung)
        return false;
    const TRechnungList &rechnungen = ausbildung->Rechnungen();
    for (int i = 0; i < rechnungen.Count(); ++i) {
        const TRechnung *r = rechnungen.Items(i);
        // The current invoice is exempt, as it is the one about to be printed.
        if (EqualStr(r->OIDAsString(), Rechnung()->OIDAsString()))
            continue;
        if (!r->IsGedruckt() && !r->IsGebuchtOderIgnoriert()) {
            if (showMessage)
                ShowMessageDlg(u"Außer der aktuellen Rechnung, müssen alle anderen gedruckt\r\n"
                               u"oder gebucht sein, ansonsten kann keine Abschlussrechnung\r\n"
                               u"erstellt werden."_s,
                    mtError, mbOK);
            return false;
        }
    }
    return true;
}
