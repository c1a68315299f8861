/*
 * Prints the training record of one learner for one class. The dialog keeps its choices in FData,
 * partly through bound editors and partly through change handlers for the lookups and the class
 * box. Preview validates them, reads the stored lessons of the training, fills a head object and
 * lets FRows turn the lessons into four row lists: basic theory, class theory, practical lessons
 * and instructors. These lists are padded with blank rows to the lengths set in the options. The
 * report is prepared first, then the lists, the head and the variables are attached, and only then
 * is it shown.
 */
#include "Gui/Berichte/frm_DruckAusbildungsnachweis.h"

#include "Core/u_Options.h"
#include "Core/u_PatternEngineBerichte.h"
#include "Core/u_StaticLookups.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Gui/Berichte/u_DruckAuswahl.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOAusbildungsnachweis.h"
#include "Models/u_TheoriethemaBOM.h"

#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Sorts its own copy of the pointer list and then adds the rows to list. Lessons of the same date
// keep the order in which they were collected.
template <class R> void addSortedByDatum(TPerObjList &list, QList<R *> rows)
{
    std::stable_sort(
        rows.begin(), rows.end(), [](const R *a, const R *b) { return a->Datum() < b->Datum(); });
    for (R *row : rows)
        list.Add(row);
}

// Appends blank rows until list has count entries; IsDatensatz set to false tells them from real
// ones. It never shortens: with count 10 a list of 7 gets 3 blanks, while a list of 12 stays as it
// is.
template <class R> void padTo(TPerObjList &list, int count)
{
    while (list.Count() < count) {
        auto *row = new R;
        row->SetIsDatensatz(false);
        list.Add(row);
    }
}

// Returns the date of the last row, not the greatest date, so the list must already be sorted
// ascending and must not yet end in blank rows. An empty list gives 0. The date is read as a
// property because the list does not know the row type.
TDateTime lastDatum(const TPerObjList &list)
{
    TDateTime last = 0;
    for (int i = 0; i < list.Count(); ++i)
        last = list.Items(i)->property("Datum").toDouble();
    return last;
}

} // namespace

// --- rows -----------------------------------------------------------------------------------------

void TAusbildungsnachweisRows::Clear()
{
    Grundstoff.Clear();
    Klassenstoff.Clear();
    Praxis.Clear();
    Fahrlehrer.Clear();
    LastGrundstoff = LastKlassenstoff = LastPraxis = 0;
}

// Uses the lessons held by the training object itself. Preview calls the other overload with lists
// it has read separately.
void TAusbildungsnachweisRows::Fill(const TAusbildung &ausbildung, int klasse, bool nurStammdaten)
{
    Fill(ausbildung.Theorieunterricht(), ausbildung.Praxisfahrstunden(), klasse, nurStammdaten);
}

// Builds the four lists anew in a fixed order: instructors, theory, practical lessons, last dates,
// optional emptying, padding. Without a database module everything stays empty, and no blank rows
// are added either.
void TAusbildungsnachweisRows::Fill(const TTheorieunterrichtList &theorie,
    const TPraxisfahrstundeList &praxis, int klasse, bool nurStammdaten)
{
    Clear();
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    const auto themaFor
        = [&](const TTheorieunterricht *lesson) { return dm->FindTheoriethema(lesson->TheoriethemaOID()); };
    // klasse is a bit number, while Klassen holds a mask of such bits. Class 3 gives 1 << 3 = 8,
    // so a topic with mask 10 (8 + 2) matches and one with mask 6 (4 + 2) does not. An unknown
    // topic matches no class.
    const auto fuerKlasse
        = [&](const TTheoriethema *thema) { return thema && (thema->Klassen() & (1 << klasse)); };

    // The instructors of the class's practical lessons, then of its basic and class theory.
    QList<TRDOABNachweisFahrlehrer *> fahrlehrer;
    // Adds an instructor once, however many lessons they gave; the rows collected so far are
    // searched by OID. An OID without a known instructor adds no row.
    const auto addFahrlehrer = [&](const QString &oid) {
        if (std::any_of(
                fahrlehrer.begin(), fahrlehrer.end(), [&](auto *r) { return r->OID().AsString() == oid; }))
            return;
        const TFahrlehrer *f = dm->FindFahrlehrer(oid);
        if (!f)
            return;
        auto *row = new TRDOABNachweisFahrlehrer;
        row->OID().SetAsString(oid);
        row->SetName(f->Name());
        row->SetIdxNummer(f->IdxNummer());
        fahrlehrer.append(row);
    };
    for (int i = 0; i < praxis.Count(); ++i) {
        if (praxis.Items(i)->Klasse() == klasse)
            addFahrlehrer(praxis.Items(i)->FahrlehrerOID());
    }
    for (int i = 0; i < theorie.Count(); ++i) {
        const TTheoriethema *thema = themaFor(theorie.Items(i));
        // Basic theory counts for every class, class theory only if its topic covers the chosen
        // one. The same condition selects the theory rows further down; if the two drift apart,
        // lessons can refer to instructors missing from the list.
        if (thema && (thema->IsGrundstoff() || fuerKlasse(thema)))
            addFahrlehrer(theorie.Items(i)->FahrlehrerOID());
    }
    // Stable, so instructors with the same number stay in the order of collection, those from
    // practical lessons first.
    std::stable_sort(fahrlehrer.begin(), fahrlehrer.end(),
        [](const auto *a, const auto *b) { return a->IdxNummer() < b->IdxNummer(); });
    for (auto *row : fahrlehrer)
        Fahrlehrer.Add(row);

    QList<TRDOABNachweisTheorie *> grundstoff, klassenstoff;
    for (int i = 0; i < theorie.Count(); ++i) {
        const TTheorieunterricht *lesson = theorie.Items(i);
        const TTheoriethema *thema = themaFor(lesson);
        // Lessons whose topic cannot be found are left out, since neither their kind nor their
        // class is known.
        if (!thema || !(thema->IsGrundstoff() || fuerKlasse(thema)))
            continue;
        auto *row = new TRDOABNachweisTheorie;
        row->SetDatum(lesson->Datum());
        row->SetDauer(lesson->Dauer());
        row->SetThemaIdx(thema->IdxNummer());
        // A lesson row carries only the instructor's number; the name belonging to it stands in
        // the Fahrlehrer list.
        row->SetFahrlehrerIdx(dm->GetFahrlehrerIdxNummer(lesson->FahrlehrerOID()));
        (thema->IsGrundstoff() ? grundstoff : klassenstoff).append(row);
    }
    addSortedByDatum(Grundstoff, grundstoff);
    addSortedByDatum(Klassenstoff, klassenstoff);

    QList<TRDOABNachweisPraxis *> fahrstunden;
    for (int i = 0; i < praxis.Count(); ++i) {
        const TPraxisfahrstunde *lesson = praxis.Items(i);
        if (lesson->Klasse() != klasse)
            continue;
        auto *row = new TRDOABNachweisPraxis;
        row->SetDatum(lesson->Datum());
        row->SetStart(lesson->Start());
        row->SetDauer(lesson->Dauer());
        QString kurz;
        dm->LkpPraxisFahrtart().GetShortNameByKey(lesson->Fahrtart(), kurz);
        row->SetFahrtart(kurz);
        row->SetFahrlehrerIdx(dm->GetFahrlehrerIdxNummer(lesson->FahrlehrerOID()));
        fahrstunden.append(row);
    }
    addSortedByDatum(Praxis, fahrstunden);
    // The dates have to be taken at this point. After the emptying below the lists would yield 0,
    // and after Pad the last row may be a blank one. A print of the master data only therefore
    // still knows the dates of the last lessons.
    LastGrundstoff = lastDatum(Grundstoff);
    LastKlassenstoff = lastDatum(Klassenstoff);
    LastPraxis = lastDatum(Praxis);

    // Only the real rows go; Pad then fills the emptied lists with blank ones, which gives a form
    // with empty lines up to the configured minimum counts.
    if (nurStammdaten) {
        Grundstoff.Clear();
        Klassenstoff.Clear();
        Praxis.Clear();
        Fahrlehrer.Clear();
    }
    const TBerichteSettings *settings = GetOptions().Berichte();
    Pad(settings->ABN_MinCountFahrlehrerliste(), settings->ABN_MinCountTheorieGrundstoff(),
        settings->ABN_MinCountTheorieKlassenstoff(), settings->ABN_MinCountFahrstunden());
}

void TAusbildungsnachweisRows::Pad(int minFahrlehrer, int minGrundstoff, int minKlassenstoff, int minPraxis)
{
    padTo<TRDOABNachweisFahrlehrer>(Fahrlehrer, minFahrlehrer);
    // Both theory lists reach at least the length of the longer one. It is measured before any
    // padding, so the minimum of one list does not lengthen the other. With 12 basic and 4 class
    // lessons and minimums of 14 and 10, the lists end up with 14 and 12 rows.
    const int theorie = std::max(Grundstoff.Count(), Klassenstoff.Count());
    padTo<TRDOABNachweisTheorie>(Grundstoff, std::max(theorie, minGrundstoff));
    padTo<TRDOABNachweisTheorie>(Klassenstoff, std::max(theorie, minKlassenstoff));
    padTo<TRDOABNachweisPraxis>(Praxis, minPraxis);
}

// --- dialog ---------------------------------------------------------------------------------------

namespace {

TcxTICheckBox *checkBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new TcxTICheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

TcxLookupComboBox *lookup(const QString &name, QWidget *parent)
{
    auto *combo = new TcxLookupComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

} // namespace

TfrmDruckAusbildungsnachweis::TfrmDruckAusbildungsnachweis(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lcbFahrschule(lookup(u"lcbFahrschule"_s, this))
    , lcbAusbildung(lookup(u"lcbAusbildung"_s, this))
    , cbKlasse(new TcxImageComboBox(this))
    , chkIsNurStammdaten(
          checkBox(u"chkIsNurStammdaten"_s, u"Nur die Stammdaten des Fahrschülers drucken"_s, this))
    , chkIsKooperation(checkBox(u"chkIsKooperation"_s, u"Ausbildung erfolgte in Kooperation"_s, this))
    , chkIsKoopAuftragGebend(checkBox(u"chkIsKoopAuftragGebend"_s, u"Auftrag gebend"_s, this))
    , chkIsKoopAuftragNehmend(checkBox(u"chkIsKoopAuftragNehmend"_s, u"Auftrag nehmend"_s, this))
    , memKoopFahrschuleAnschrift(new TcxTIMemo(this))
    , chkIsVorlageDaten(checkBox(u"chkIsVorlageDaten"_s, u"Datum und Ort"_s, this))
    , edtVorlageDatum(new TcxTIDateEdit(this))
    , edtVorlageOrt(new TcxTITextEdit(this))
{
    setWindowTitle(u"Ausbildungsnachweis"_s);
    cbKlasse->setObjectName(u"cbKlasse"_s);
    memKoopFahrschuleAnschrift->setObjectName(u"memKoopFahrschuleAnschrift"_s);
    edtVorlageDatum->setObjectName(u"edtVorlageDatum"_s);
    edtVorlageOrt->setObjectName(u"edtVorlageOrt"_s);
    edtVorlageOrt->SetMaxLength(40);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbFahrschule, u"Fahrschule:"_s).ControlWidth(300);
    b->AddItem(lcbAusbildung, u"Ausbildung:"_s).ControlWidth(300);
    b->AddItem(cbKlasse, u"Klasse:"_s).ControlWidth(120);
    b->AddItem(chkIsNurStammdaten, {});
    b->BeginBox(u" Kooperation "_s);
    b->AddItem(chkIsKooperation, {});
    b->BeginRowGroup();
    b->AddItem(chkIsKoopAuftragGebend, {});
    b->AddItem(chkIsKoopAuftragNehmend, {});
    b->EndGroup();
    b->AddItem(memKoopFahrschuleAnschrift, u"Anschrift Kooperationsfahrschule:"_s)
        .CaptionTop()
        .ControlHeight(60);
    b->EndGroup();
    b->BeginBox(u" Unterschrift "_s);
    b->AddItem(chkIsVorlageDaten, {});
    b->AddItem(edtVorlageDatum, u"Datum:"_s).ControlWidth(110);
    b->AddItem(edtVorlageOrt, u"Ort:"_s).ControlWidth(220);
    b->EndGroup();
    b->EndGroup();
    b->FormSizeable();
    for (TcxTICheckBox *box : { chkIsNurStammdaten, chkIsKooperation, chkIsKoopAuftragGebend,
             chkIsKoopAuftragNehmend, chkIsVorlageDaten })
        FitCheckBoxWidth(box);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, Guarded([this] { Preview(); }), true);
    MakeCloseButton(btnCancel);

    // The lookups and the class box are not bound to FData, so these handlers carry their values
    // over.
    connect(lcbFahrschule, &TcxCustomEdit::EditValueChanged, this,
        [this] { FData.FahrschuleOID = lcbFahrschule->EditValue().toString(); });
    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this, [this] { ausbildungChanged(); });
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        // A result of 0 means no class is selected and is not taken over here; ausbildungChanged
        // resets the class itself when the training changes.
        if (const int klasse = GetSelectedKlasse(cbKlasse))
            FData.Klasse = klasse;
    });
    // These ticks only influence which editors are open, so refreshing the enabled states is
    // enough. The two boxes connected below also change data.
    for (TcxTICheckBox *box : { chkIsNurStammdaten, chkIsKoopAuftragGebend, chkIsKoopAuftragNehmend })
        connect(box, &TcxCustomEdit::EditValueChanged, this, [this] { UpdateActions(); });
    connect(chkIsKooperation, &TcxCustomEdit::EditValueChanged, this, [this] { kooperationChanged(); });
    connect(chkIsVorlageDaten, &TcxCustomEdit::EditValueChanged, this, [this] { vorlageDatenChanged(); });
}

TfrmDruckAusbildungsnachweis::~TfrmDruckAusbildungsnachweis()
{
    // The signature date and place are offered again at the next opening.
    RememberVorlageDaten(FData.VorlageDatum, FData.VorlageOrt);
}

void TfrmDruckAusbildungsnachweis::FormCreate()
{
    StorePlacementIn(u"DruckAusbildungsnachweis"_s);
}

// The passed object is ignored, because the dialog edits its own FData. The lookups are filled
// first, then the defaults and the preselected training are written to FData, and the editors are
// bound last so that they start from these values.
void TfrmDruckAusbildungsnachweis::SetDataObject(QObject *)
{
    TfrmCustomDialog::SetDataObject(nullptr);
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    FillFahrausbildungen(FAusbildungen);
    SetupFahrschuleLookup(lcbFahrschule);
    SetupLookupComboBox(lcbAusbildung, &FAusbildungen);

    OfferVorlageDaten(FData.IsVorlageDaten, FData.VorlageDatum, FData.VorlageOrt);
    FData.IsNurStammdaten = false;
    FData.IsKooperation = false;
    PreselectAusbildung(*this, lcbAusbildung, lcbFahrschule);
    // School and training are taken over explicitly, so FData is complete even if the preselection
    // raised no change event.
    FData.FahrschuleOID = lcbFahrschule->EditValue().toString();
    ausbildungChanged();

    chkIsNurStammdaten->DataBinding()->Bind(&FData, u"IsNurStammdaten"_s);
    chkIsKooperation->DataBinding()->Bind(&FData, u"IsKooperation"_s);
    chkIsKoopAuftragGebend->DataBinding()->Bind(&FData, u"IsKoopAuftragGebend"_s);
    chkIsKoopAuftragNehmend->DataBinding()->Bind(&FData, u"IsKoopAuftragNehmend"_s);
    memKoopFahrschuleAnschrift->DataBinding()->Bind(&FData, u"KoopFahrschuleAnschrift"_s);
    BindVorlageDaten(*this, &FData, chkIsVorlageDaten, u"IsVorlageDaten"_s, edtVorlageDatum,
        u"VorlageDatum"_s, edtVorlageOrt, u"VorlageOrt"_s);
    // Runs after the binding because the enabled states are derived from the ticks shown in the
    // boxes.
    UpdateActions();
}

void TfrmDruckAusbildungsnachweis::ausbildungChanged()
{
    FData.AusbildungOID = lcbAusbildung->EditValue().toString();
    TdmDataBase *dm = TdmDataBase::Instance();
    const TAusbildung *ausbildung = dm ? dm->FindAusbildung(FData.AusbildungOID) : nullptr;
    if (!ausbildung)
        return;
    // The class of the previous training may not be among those requested for the new one, so it
    // is dropped before the box is refilled.
    FData.Klasse = 0;
    FillKlassenComboBox(cbKlasse, ausbildung->KlassenBeantragt());
    // A single requested class leaves nothing to choose and is selected at once. With several the
    // class may stay 0, which ValidateInput reports as missing.
    if (cbKlasse->ItemCount() == 1)
        cbKlasse->SetItemIndex(0);
    FData.Klasse = GetSelectedKlasse(cbKlasse);
}

// FData's fields are plain members that change without notifying the bound editors, so after a
// change in code the editors have to be told to show the new values.
void TfrmDruckAusbildungsnachweis::refreshEditors()
{
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> { chkIsKoopAuftragGebend,
             chkIsKoopAuftragNehmend, memKoopFahrschuleAnschrift, edtVorlageDatum, edtVorlageOrt })
        TIDataBinding(edit)->RefreshEditor();
}

void TfrmDruckAusbildungsnachweis::kooperationChanged()
{
    // The change event can arrive before the tick has reached FData. Posting it first makes the
    // test below see the new state.
    chkIsKooperation->PostEditValue();
    // Without cooperation its details are cleared, so a role or address entered earlier cannot
    // reach the print. Ticking the box again starts with empty details.
    if (!FData.IsKooperation) {
        FData.IsKoopAuftragGebend = false;
        FData.IsKoopAuftragNehmend = false;
        FData.KoopFahrschuleAnschrift.clear();
        refreshEditors();
    }
    UpdateActions();
}

void TfrmDruckAusbildungsnachweis::vorlageDatenChanged()
{
    VorlageDatenToggled(*this, chkIsVorlageDaten, FData.IsVorlageDaten, FData.VorlageDatum, FData.VorlageOrt,
        edtVorlageDatum, edtVorlageOrt);
}

void TfrmDruckAusbildungsnachweis::UpdateActions()
{
    // Has to come first, since k below reads the enabled state set here. Printing the master data
    // only closes the whole cooperation block but leaves its ticks in place, so they apply again
    // once that choice is withdrawn.
    chkIsKooperation->setEnabled(!chkIsNurStammdaten->Checked());
    const bool k = chkIsKooperation->isEnabled() && chkIsKooperation->Checked();
    // The two roles exclude each other by locking: ticking one closes the other, and it must be
    // unticked before the other can be chosen. With neither ticked both are open.
    chkIsKoopAuftragGebend->setEnabled(k && !chkIsKoopAuftragNehmend->Checked());
    chkIsKoopAuftragNehmend->setEnabled(k && !chkIsKoopAuftragGebend->Checked());
    memKoopFahrschuleAnschrift->setEnabled(k);
}

bool TfrmDruckAusbildungsnachweis::ValidateInput()
{
    // The missing fields are collected first, so that one call can deal with all of them instead
    // of stopping at the first.
    QStringList empty;
    if (IsNullOID(FData.FahrschuleOID))
        empty << u"Fahrschule"_s;
    if (lcbAusbildung->Text().isEmpty())
        empty << u"Ausbildung"_s;
    if (FData.Klasse == 0)
        empty << u"Klasse"_s;
    return CheckEmptyFields(empty);
}

void TfrmDruckAusbildungsnachweis::Preview()
{
    // Text still being edited is not yet in FData. Each editor is posted before validation, and
    // the first rejected value is reported and ends the preview.
    for (TcxCustomEdit *edit :
        std::initializer_list<TcxCustomEdit *> { memKoopFahrschuleAnschrift, edtVorlageDatum, edtVorlageOrt })
        if (!edit->PostEditValue()) {
            ShowEditorError(edit);
            return;
        }
    if (!ValidateInput())
        return;
    TdmDataBase *dm = TdmDataBase::Instance();
    TdmReport *report = TdmReport::Instance();
    TdmReportData *reportData = TdmReportData::Instance();
    if (!dm || !report || !reportData)
        return;
    TfrmCustomDialog::UseCachedLists();
    const TFahrschule *fahrschule = dm->FindFahrschule(FData.FahrschuleOID);
    TAusbildung *ausbildung = dm->FindAusbildung(FData.AusbildungOID);
    TFahrschueler *schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    if (!fahrschule || !schueler)
        return;
    EnsureRead(schueler); // the address is not among the list columns
    // Fill looks up instructors and topics by OID through the database module, so both lists must
    // be read before it runs.
    EnsureRead(dm->Cached<TFahrlehrerList>());
    EnsureRead(dm->Cached<TTheoriethemaList>());
    // The lessons are read into local lists, separate from those held by the training. Fill copies
    // the values into its own rows, so nothing refers to these lists later.
    TTheorieunterrichtList theorie;
    ReadStoredDetails(*ausbildung, theorie);
    TPraxisfahrstundeList praxis;
    ReadStoredDetails(*ausbildung, praxis);

    TRDOAusbildungsnachweis kopf;
    FillFahrschule(kopf, fahrschule);
    kopf.SetSchuelerVorname(schueler->Vorname());
    kopf.SetSchuelerNachname(schueler->Nachname());
    kopf.SetSchuelerAnschrift(schueler->GetAnschrift());
    kopf.SetSchuelerGeburtsdatum(schueler->Geburtsdatum());
    kopf.SetSchuelerKlassenBeantragt(AusbildungKlassen::KlassenAsText(ausbildung->KlassenBeantragt()));
    // The classes already held are loaded separately, and this has to happen before the list is
    // turned into text below.
    schueler->LoadKlassenVorhanden();
    kopf.SetSchuelerKlassenVorhanden(
        AusbildungKlassen::KlassenAsText(schueler->GetKlassenVorhandenList().GetKlassen()));
    // The cooperation ticks can still be set in FData while their editors are closed, so the
    // choice of master data only has to be checked again here.
    if (!FData.IsNurStammdaten) {
        kopf.SetIsKooperation(FData.IsKooperation);
        kopf.SetIsKoopAuftragGebend(FData.IsKoopAuftragGebend);
        kopf.SetIsKoopAuftragNehmend(FData.IsKoopAuftragNehmend);
        kopf.SetKoopFahrschuleAnschrift(FData.KoopFahrschuleAnschrift);
    }
    // Date and place reach the head only if their box is ticked, whatever FData still holds in the
    // two fields.
    if (FData.IsVorlageDaten) {
        kopf.SetVorlageDatum(FData.VorlageDatum);
        kopf.SetVorlageOrt(FData.VorlageOrt);
    }
    FRows.Fill(theorie, praxis, FData.Klasse, FData.IsNurStammdaten);

    // Prepared without a list of its own, because this report draws on several data sets. They are
    // bound only after the preparation has succeeded.
    if (!report->PrepareReportByRID(17500, nullptr))
        return;
    // The data sets receive addresses. FRows is a member and outlives this call, while kopf is
    // local and has to last until the preview at the end returns.
    reportData->BindList(reportData->xdsSub1(), &FRows.Grundstoff);
    reportData->BindList(reportData->xdsSub2(), &FRows.Klassenstoff);
    reportData->BindList(reportData->xdsSub3(), &FRows.Praxis);
    reportData->BindList(reportData->xdsSub4(), &FRows.Fahrlehrer);
    reportData->BindObject(reportData->xdsMain(), &kopf);
    report->SetStringVariable(u"Fahrerlaubnisklasse"_s, AusbildungKlassen::GetKlasseName(FData.Klasse));
    report->SetStringVariable(u"Fahrschuelernummer"_s, FData.Fahrschuelernummer);
    // The later of the two theory dates counts. If one kind has no lessons its date is 0 and the
    // other wins; if both are missing, 0 is passed on.
    report->SetVariable(u"DatumLetzteStundeTheorie"_s,
        TReportValue::FromDateTime(std::max(FRows.LastGrundstoff, FRows.LastKlassenstoff)));
    report->SetVariable(u"DatumLetzteStundePraxis"_s, TReportValue::FromDateTime(FRows.LastPraxis));
    QString printCopy;
    // The file name is built from the learner's name and birth date only if the option for saving
    // print copies is on; otherwise the name is passed on empty.
    if (GetOptions().Druckkopien()->SavePrintCopyAusbildungsnachweis())
        printCopy = TFileNameBuilderAusbildungsnachweis::BuildPrintCopyFileName(
            schueler->Vorname(), schueler->Nachname(), schueler->Geburtsdatum());
    report->ShowPreparedReportWithPrintCopy(printCopy);
}
