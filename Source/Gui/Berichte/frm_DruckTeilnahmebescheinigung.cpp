/*
 * Prints certificates of attendance through two dialogs, one for the B96, B196 and B197 courses
 * and one for the EH and LSM courses, where a course leader is named. Both follow the same path:
 * SetDataObject fills the list of trainings, offers date and place and binds editors to FData; the
 * preview button posts the edits, validates, fills the report object of the course and passes it
 * to the report module. The destructors hand date and place on to be remembered. The rules at the
 * top decide which trainings the first dialog offers and when B196 asks for confirmation.
 */
#include "Gui/Berichte/frm_DruckTeilnahmebescheinigung.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Berichte/u_DruckAuswahl.h"
#include "Gui/Berichte/u_PrintBtnPopupMenu.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOTeilnahmebescheinigungEH.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB196.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB197.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB96.h"
#include "Models/u_RDOTeilnahmebescheinigungLSM.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// --- rules ----------------------------------------------------------------------------------------

namespace Teilnahmebescheinigung {

namespace {
// fskB is a bit number, not a mask: shifted like this it can be tested against KlassenBeantragt,
// while FindKlasse further down takes the bare number.
constexpr int KlasseB = 1 << AusbildungKlassen::fskB;
}

// DateOf strips the time on both sides, so the hour of the day has no influence. The comparison is
// strict: with a mindestalter of 25 the 25th birthday itself yields false and the day after it
// true.
bool IsMindestalterErreicht(TDateTime geburtsdatum, int mindestalter, TDateTime heute)
{
    return DateOf(heute) > AusbildungKlassen::IncYearMonth(DateOf(geburtsdatum), mindestalter, 0);
}

// Counts like the age rule: exactly five years after the issue date the result is still false, one
// day later it is true.
bool IsFuenfJahreImBesitz(TDateTime erteiltAm, TDateTime heute)
{
    return DateOf(heute) > AusbildungKlassen::IncYearMonth(DateOf(erteiltAm), 5, 0);
}

// Visibility comes back through the second parameter, which starts as false. Class B must be among
// the classes applied for, and others may stand beside it; a training with an empty mask is
// refused here, unlike in the B196 rule.
bool AcceptsFSB96(const TAusbildung &ausbildung)
{
    bool visible = false;
    TdmDataBase::FilterVisibleAusbildung(&ausbildung, visible);
    return visible && (ausbildung.KlassenBeantragt() & KlasseB);
}

// Decides for B196 and, through accepts, for B197 too. The day is passed in, so the result does
// not depend on the clock read here.
bool AcceptsFSB196(const TAusbildung &ausbildung, TDateTime heute)
{
    bool visible = false;
    TdmDataBase::FilterVisibleAusbildung(&ausbildung, visible);
    if (!visible)
        return false;
    // Learner and kind of training are tested for null ahead of the age check, which reads the
    // birth date from one and the minimum age from the other. A training lacking either is not
    // offered.
    const TFahrschueler *schueler = ausbildung.GetFahrschueler();
    const TAusbildungsart *art = ausbildung.GetAusbildungsart();
    if (!schueler || !art || !IsMindestalterErreicht(schueler->Geburtsdatum(), art->Mindestalter(), heute))
        return false;
    const int klassen = ausbildung.KlassenBeantragt();
    // A mask of 0 passes, as does B alone or B with other classes; a mask that holds other classes
    // but not B fails.
    return klassen == 0 || (klassen & KlasseB);
}

} // namespace Teilnahmebescheinigung

namespace Teilnahmebescheinigung {
namespace {

// Indexed by TKurs, like Placements below: a new course needs an entry in both arrays at the
// position of its enum value, otherwise the window gets the wrong title or reads past the end.
const char *const Captions[] = { "Teilnahmebescheinigung Schulung B96",
    "Teilnahmebescheinigung Schulung B196", "Teilnahmebescheinigung Schulung B197" };
const char *const Placements[] = { "DruckTeilnahmebescheinigungFSB96", "DruckTeilnahmebescheinigungFSB196",
    "DruckTeilnahmebescheinigungFSB197" };

} // namespace
} // namespace Teilnahmebescheinigung

// --- course certificates --------------------------------------------------------------------------

TfrmDruckTeilnahmebescheinigungKurs::TfrmDruckTeilnahmebescheinigungKurs(TKurs kurs, QWidget *owner)
    : TfrmCustomDialog(owner)
    , lcbAusbildung(NamedEdit<TcxLookupComboBox>(u"lcbAusbildung"_s, this))
    , edtDatumVon(NamedEdit<TcxTIDateEdit>(u"edtDatumVon"_s, this))
    , edtDatumBis(NamedEdit<TcxTIDateEdit>(u"edtDatumBis"_s, this))
    , edtTheoriestunden(NamedEdit<TcxTISpinEdit>(u"edtTheoriestunden"_s, this))
    , edtDatumPraxisfahrt(NamedEdit<TcxTIDateEdit>(u"edtDatumPraxisfahrt"_s, this))
    , edtFuehrerscheinNr(NamedEdit<TcxTITextEdit>(u"edtFuehrerscheinNr"_s, this))
    , chkAushaendigungOrtDatum(new TcxTICheckBox(u"Aushändigungsdatum und -ort:"_s, this))
    , edtAushaendigungsdatum(NamedEdit<TcxTIDateEdit>(u"edtAushaendigungsdatum"_s, this))
    , edtAushaendigungsort(NamedEdit<TcxTITextEdit>(u"edtAushaendigungsort"_s, this))
    , FKurs(kurs)
    , FPrintMenu(new TPrintBtnPopupMenu(this))
{
    setWindowTitle(QString::fromUtf8(Teilnahmebescheinigung::Captions[kurs]));
    // The entries belong to the cached training list of the database module. If this list owned
    // them, clearing it in SetDataObject would delete trainings still held there.
    FAusbildungen.SetOwnsObjects(false);
    chkAushaendigungOrtDatum->setObjectName(u"chkAushaendigungOrtDatum"_s);
    edtFuehrerscheinNr->SetMaxLength(40);
    edtAushaendigungsort->SetMaxLength(40);
    edtTheoriestunden->SetRange(0, 999);
    edtTheoriestunden->SetSuffix(u" (a 45 Minuten)"_s);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbAusbildung, u"Ausbildung:"_s).ControlWidth(300);
    b->AddItem(edtDatumVon, u"Datum von:"_s).ControlWidth(110);
    b->AddItem(edtDatumBis, u"Datum bis:"_s).ControlWidth(110);
    // Each course adds just its own fields to the layout: hours and practical drive for B197, the
    // licence number for B196.
    if (kurs == kB197) {
        b->AddItem(edtTheoriestunden, u"Theoriestunden:"_s).ControlWidth(160);
        b->AddItem(edtDatumPraxisfahrt, u"Datum Praxisfahrt:"_s).ControlWidth(110);
    }
    if (kurs == kB196)
        b->AddItem(edtFuehrerscheinNr, u"Führerscheinnummer:"_s).ControlWidth(220);
    b->AddItem(chkAushaendigungOrtDatum, {});
    b->AddItem(edtAushaendigungsdatum, u"Datum:"_s).ControlWidth(110);
    b->AddItem(edtAushaendigungsort, u"Ort:"_s).ControlWidth(220);
    b->EndGroup();
    FitCheckBoxWidth(chkAushaendigungOrtDatum);
    // An editor left out of the layout is still a child of the form and would appear with it, so
    // it is hidden explicitly. PrintBescheinigung relies on this too, as it skips hidden editors
    // when posting.
    if (kurs != kB197) {
        edtTheoriestunden->hide();
        edtDatumPraxisfahrt->hide();
    }
    if (kurs != kB196)
        edtFuehrerscheinNr->hide();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    // The button's own handler is empty because the print menu attached next does the work and
    // tells PrintBescheinigung whether to print with data or a blank form.
    btnPreview = AddStripButton(
        u"btnPreview"_s, u"&Vorschau..."_s, [] {}, true);
    FPrintMenu->AttachToButton(
        btnPreview, u"*Bescheinigung*"_s, [this](bool mitDaten) { PrintBescheinigung(mitDaten); });
    MakeCloseButton(btnCancel);

    // The training is not bound to FData; this handler keeps the OID in step with the box.
    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this,
        [this] { FData.AusbildungOID = lcbAusbildung->EditValue().toString(); });
    connect(
        chkAushaendigungOrtDatum, &TcxCustomEdit::EditValueChanged, this, [this] { aushaendigungChanged(); });
}

TfrmDruckTeilnahmebescheinigungKurs::~TfrmDruckTeilnahmebescheinigungKurs()
{
    // B197 keeps date and place only when they were asked for.
    if (FKurs == kB197 && !FData.IsAushaendigungOrtDatum)
        return;
    // FData is still alive here, since members are destroyed after the destructor body. B96 and
    // B196 reach this line whether or not the box for date and place is ticked.
    RememberVorlageDaten(FData.Aushaendigungsdatum, FData.Aushaendigungsort);
}

void TfrmDruckTeilnahmebescheinigungKurs::FormCreate()
{
    StorePlacementIn(QString::fromUtf8(Teilnahmebescheinigung::Placements[FKurs]));
}

// B197 has no rule of its own and shares the one for B196, so a change there alters both lists.
bool TfrmDruckTeilnahmebescheinigungKurs::accepts(const TAusbildung &ausbildung) const
{
    return FKurs == kB96 ? Teilnahmebescheinigung::AcceptsFSB96(ausbildung)
                         : Teilnahmebescheinigung::AcceptsFSB196(ausbildung, Today());
}

void TfrmDruckTeilnahmebescheinigungKurs::SetDataObject(QObject *)
{
    TfrmCustomDialog::SetDataObject(nullptr);
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    // Learners are read before the trainings are filtered, because accepts goes from a training to
    // its learner for the birth date.
    EnsureRead(dm->Cached<TFahrschuelerList>());
    auto *ausbildungen = dm->Cached<TAusbildungList>();
    EnsureRead(ausbildungen);
    // Emptied first, so that a second call does not list the trainings twice.
    FAusbildungen.Clear();
    for (int i = 0; i < ausbildungen->Count(); ++i)
        if (accepts(*ausbildungen->Items(i)))
            FAusbildungen.Add(ausbildungen->Items(i));
    SetupLookupComboBox(lcbAusbildung, &FAusbildungen);

    // Date, place and training are put into FData before the bindings below are made. The theory
    // hours and the date of the practical drive are not bound at all; PrintBescheinigung reads
    // them straight from their editors.
    OfferVorlageDaten(FData.IsAushaendigungOrtDatum, FData.Aushaendigungsdatum, FData.Aushaendigungsort);
    FData.AusbildungOID = PreselectAusbildung(*this, lcbAusbildung);

    edtDatumVon->DataBinding()->Bind(&FData, u"DatumVon"_s);
    edtDatumBis->DataBinding()->Bind(&FData, u"DatumBis"_s);
    edtFuehrerscheinNr->DataBinding()->Bind(&FData, u"FuehrerscheinNr"_s);
    BindVorlageDaten(*this, &FData, chkAushaendigungOrtDatum, u"IsAushaendigungOrtDatum"_s,
        edtAushaendigungsdatum, u"Aushaendigungsdatum"_s, edtAushaendigungsort, u"Aushaendigungsort"_s);
}

void TfrmDruckTeilnahmebescheinigungKurs::aushaendigungChanged()
{
    // The other dialog uses the same helper for its course date and place, so a change in
    // VorlageDatenToggled affects both.
    VorlageDatenToggled(*this, chkAushaendigungOrtDatum, FData.IsAushaendigungOrtDatum,
        FData.Aushaendigungsdatum, FData.Aushaendigungsort, edtAushaendigungsdatum, edtAushaendigungsort);
}

bool TfrmDruckTeilnahmebescheinigungKurs::ValidateInput()
{
    // B197 judges by the stored OID, the other two courses by the text shown in the box.
    const bool ausbildungFehlt
        = FKurs == kB197 ? !IsValidOID(FData.AusbildungOID) : lcbAusbildung->Text().isEmpty();
    if (!CheckEmptyFields(ausbildungFehlt ? QStringList { u"Ausbildung"_s } : QStringList()))
        return false;
    // From here on it is about how long the learner has held class B, which matters for B196
    // alone.
    if (FKurs != kB196)
        return true;
    TdmDataBase *dm = TdmDataBase::Instance();
    TAusbildung *ausbildung = dm ? dm->FindAusbildung(FData.AusbildungOID) : nullptr;
    TFahrschueler *schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    // Without a learner there is nothing to check. The print does not go through all the same,
    // because PrintBescheinigung looks the learner up again and returns when there is none.
    if (!schueler)
        return true;
    schueler->LoadKlassenVorhanden(); // from the row as read last, not as first loaded
    // Three outcomes: an entry older than five years passes silently, a younger one leaves the
    // decision to the user, and no entry for B leads to a notice after which printing goes on.
    if (const TKlasseVorhanden *b = schueler->GetKlassenVorhandenList().FindKlasse(AusbildungKlassen::fskB)) {
        if (Teilnahmebescheinigung::IsFuenfJahreImBesitz(b->ErteiltAm(), Today()))
            return true;
        TMessageWindow msg;
        msg.AddLine(u"Der Fahrschüler ist noch nicht die gesetzlich geforderte Mindestzeit"_s);
        msg.AddLine(u"von 5 Jahren im Besitz der Führerscheinklasse B."_s);
        msg.AddEmptyLine();
        msg.AddLine(u"Wollen Sie trotzdem die Teilnahmebescheinigung drucken?"_s);
        // The answer becomes the result of the validation, so a No ends the print in
        // PrintBescheinigung.
        return msg.AskWarningYesNo();
    }
    TMessageWindow msg;
    msg.AddLine(u"In den Stammdaten des Fahrschülers findet sich keine Eintragung"_s);
    msg.AddLine(u"für vorhandene Führerscheine zur Führerscheinklasse B."_s);
    msg.ShowInformation();
    return true;
}

void TfrmDruckTeilnahmebescheinigungKurs::PrintBescheinigung(bool mitDaten)
{
    // Moves typed text into FData before validation reads it, for blank forms as well. isVisibleTo
    // leaves out the editors hidden for this course, so a field the user cannot see does not block
    // the print.
    for (TcxCustomEdit *edit :
        std::initializer_list<TcxCustomEdit *> { edtDatumVon, edtDatumBis, edtTheoriestunden,
            edtDatumPraxisfahrt, edtFuehrerscheinNr, edtAushaendigungsdatum, edtAushaendigungsort })
        if (edit->isVisibleTo(this) && !edit->PostEditValue()) {
            ShowEditorError(edit);
            return;
        }
    TfrmCustomDialog::UseCachedLists(); // the checks and the paper take the learner as stored
    // A blank form needs no training, so its checks are skipped.
    if (mitDaten && !ValidateInput())
        return;
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // Both stay null for a blank form. The lambda below therefore has to return before it touches
    // schueler.
    TFahrschueler *schueler = nullptr;
    const TAusbildung *ausbildung = nullptr;
    if (mitDaten) {
        TdmDataBase *dm = TdmDataBase::Instance();
        ausbildung = dm ? dm->FindAusbildung(FData.AusbildungOID) : nullptr;
        schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
        if (!schueler)
            return;
        // The birthplace is no part of the cached list.
        EnsureRead(schueler);
    }
    const bool ortDatum = mitDaten && FData.IsAushaendigungOrtDatum;
    // The issuer also heads a blank certificate.
    const TFahrschule *fahrschule = AusstellendeFahrschule(ausbildung);
    // Generic because it serves three report classes: each must offer these setters under the same
    // names, or the call for that class does not compile. What is not set keeps the default of the
    // report object.
    const auto fill = [&](auto &rdo) {
        FillFahrschule(rdo, fahrschule);
        if (!mitDaten)
            return;
        rdo.SetSchuelerName(FormatNameCaption(schueler->Vorname(), schueler->Nachname(), {}));
        rdo.SetSchuelerVorname(schueler->Vorname());
        rdo.SetSchuelerNachname(schueler->Nachname());
        rdo.SetSchuelerGeburtsdatum(schueler->Geburtsdatum());
        rdo.SetSchuelerGeburtsort(schueler->Geburtsort());
        if (ortDatum) {
            rdo.SetAushaendigungsdatum(FData.Aushaendigungsdatum);
            rdo.SetAushaendigungsort(FData.Aushaendigungsort);
        }
    };
    // Each case creates its report object on the stack, so it exists only until the case is left.
    // Fields that not every course has are set here rather than in the shared lambda.
    switch (FKurs) {
    case kB96: {
        TRDOTeilnahmebescheinigungFSB96 rdo;
        fill(rdo);
        if (mitDaten) {
            rdo.SetDatumVon(FData.DatumVon);
            rdo.SetDatumBis(FData.DatumBis);
        }
        report->ShowReportByRID(17804, &rdo);
        break;
    }
    case kB196: {
        TRDOTeilnahmebescheinigungFSB196 rdo;
        fill(rdo);
        if (mitDaten) {
            rdo.SetDatumVon(FData.DatumVon);
            rdo.SetDatumBis(FData.DatumBis);
            rdo.SetFuehrerscheinNr(FData.FuehrerscheinNr);
        }
        report->ShowReportByRID(17806, &rdo);
        break;
    }
    case kB197: {
        TRDOTeilnahmebescheinigungFSB197 rdo;
        fill(rdo);
        if (mitDaten) {
            // For B197 the dates pass through ValidDateOrNull, while the two other courses hand
            // them on as they stand in FData.
            rdo.SetDatumAusbildungVon(ValidDateOrNull(FData.DatumVon));
            rdo.SetDatumAusbildungBis(ValidDateOrNull(FData.DatumBis));
            // Taken from the editor, as SetDataObject binds no field to it. The spin range of 0 to
            // 999 keeps the value well inside an int.
            rdo.SetTheoriestunden(static_cast<int>(edtTheoriestunden->Value()));
            rdo.SetDatumPraxisfahrt(ValidDateOrNull(edtDatumPraxisfahrt->Date()));
        }
        report->ShowReportByRID(17807, &rdo);
        break;
    }
    }
}

// --- course leader certificates (EH, LSM) ---------------------------------------------------------

TfrmDruckTeilnahmebescheinigungLehrgang::TfrmDruckTeilnahmebescheinigungLehrgang(bool isEH, QWidget *owner)
    : TfrmCustomDialog(owner)
    , lcbAusbildung(NamedEdit<TcxLookupComboBox>(u"lcbAusbildung"_s, this))
    , cbAusbildungsleiter(NamedEdit<TcxTIComboBox>(u"cbAusbildungsleiter"_s, this))
    , edtDatumVon(NamedEdit<TcxTIDateEdit>(u"edtDatumVon"_s, this))
    , edtDatumBis(NamedEdit<TcxTIDateEdit>(u"edtDatumBis"_s, this))
    , chkLehrgangDatumOrt(new TcxTICheckBox(u"Lehrgangsdatum und -ort:"_s, this))
    , edtLehrgangsdatum(NamedEdit<TcxTIDateEdit>(u"edtLehrgangsdatum"_s, this))
    , edtLehrgangsort(NamedEdit<TcxTITextEdit>(u"edtLehrgangsort"_s, this))
    , FIsEH(isEH)
{
    setWindowTitle(isEH ? u"Teilnahmebescheinigung EH"_s : u"Teilnahmebescheinigung LSM"_s);
    // As in the other dialog, the list only refers to trainings and must not delete them.
    FAusbildungen.SetOwnsObjects(false);
    chkLehrgangDatumOrt->setObjectName(u"chkLehrgangDatumOrt"_s);
    edtLehrgangsort->SetMaxLength(40);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbAusbildung, u"Ausbildung:"_s).ControlWidth(300);
    b->AddItem(cbAusbildungsleiter, u"Ausbildungsleiter:"_s).ControlWidth(300);
    // Only EH has a period from and to. For LSM both editors are hidden, which also takes them out
    // of the posting loop in Preview.
    if (isEH) {
        b->AddItem(edtDatumVon, u"Datum von:"_s).ControlWidth(110);
        b->AddItem(edtDatumBis, u"Datum bis:"_s).ControlWidth(110);
    } else {
        edtDatumVon->hide();
        edtDatumBis->hide();
    }
    b->AddItem(chkLehrgangDatumOrt, {});
    b->AddItem(edtLehrgangsdatum, u"Datum:"_s).ControlWidth(110);
    b->AddItem(edtLehrgangsort, u"Ort:"_s).ControlWidth(220);
    b->EndGroup();
    FitCheckBoxWidth(chkLehrgangDatumOrt);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, Guarded([this] { Preview(); }), true);
    MakeCloseButton(btnCancel);

    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this,
        [this] { FData.AusbildungOID = lcbAusbildung->EditValue().toString(); });
    connect(
        chkLehrgangDatumOrt, &TcxCustomEdit::EditValueChanged, this, [this] { lehrgangDatumOrtChanged(); });
}

TfrmDruckTeilnahmebescheinigungLehrgang::~TfrmDruckTeilnahmebescheinigungLehrgang()
{
    // Goes back to the option from which SetDataObject takes the name, so the next dialog starts
    // with the same course leader.
    GetOptions().Ausbildungsleiter = FData.Ausbildungsleiter;
    RememberVorlageDaten(FData.Lehrgangsdatum, FData.Lehrgangsort);
}

void TfrmDruckTeilnahmebescheinigungLehrgang::FormCreate()
{
    StorePlacementIn(FIsEH ? u"DruckTeilnahmebescheinigungEH"_s : u"DruckTeilnahmebescheinigungLSM"_s);
}

void TfrmDruckTeilnahmebescheinigungLehrgang::SetDataObject(QObject *)
{
    TfrmCustomDialog::SetDataObject(nullptr);
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    FillFahrausbildungen(FAusbildungen);
    SetupLookupComboBox(lcbAusbildung, &FAusbildungen);
    auto *fahrlehrer = dm->Cached<TFahrlehrerList>();
    EnsureRead(fahrlehrer);
    QStringList namen;
    for (int i = 0; i < fahrlehrer->Count(); ++i)
        namen << fahrlehrer->ItemAs<TFahrlehrer>(i)->Name();
    cbAusbildungsleiter->SetItems(namen);
    // The first name is just a starting choice: the binding further down ties the box to
    // FData.Ausbildungsleiter, which by then holds the name from the options.
    if (!namen.isEmpty())
        cbAusbildungsleiter->SetItemIndex(0);

    FData.Ausbildungsleiter = GetOptions().Ausbildungsleiter;
    OfferVorlageDaten(FData.IsLehrgangDatumOrt, FData.Lehrgangsdatum, FData.Lehrgangsort);
    FData.AusbildungOID = PreselectAusbildung(*this, lcbAusbildung);

    cbAusbildungsleiter->DataBinding()->Bind(&FData, u"Ausbildungsleiter"_s);
    edtDatumVon->DataBinding()->Bind(&FData, u"DatumVon"_s);
    edtDatumBis->DataBinding()->Bind(&FData, u"DatumBis"_s);
    BindVorlageDaten(*this, &FData, chkLehrgangDatumOrt, u"IsLehrgangDatumOrt"_s, edtLehrgangsdatum,
        u"Lehrgangsdatum"_s, edtLehrgangsort, u"Lehrgangsort"_s);
}

void TfrmDruckTeilnahmebescheinigungLehrgang::lehrgangDatumOrtChanged()
{
    VorlageDatenToggled(*this, chkLehrgangDatumOrt, FData.IsLehrgangDatumOrt, FData.Lehrgangsdatum,
        FData.Lehrgangsort, edtLehrgangsdatum, edtLehrgangsort);
}

bool TfrmDruckTeilnahmebescheinigungLehrgang::ValidateInput()
{
    // Gathers the names of the empty fields first, so that one message can list both.
    QStringList empty;
    if (lcbAusbildung->Text().isEmpty())
        empty << u"Ausbildung"_s;
    // The name is trimmed for the test, so one made of blanks counts as empty. It is read from
    // FData, which is why Preview posts the box beforehand.
    if (FData.Ausbildungsleiter.trimmed().isEmpty())
        empty << u"Ausbildungsleiter"_s;
    return CheckEmptyFields(empty);
}

void TfrmDruckTeilnahmebescheinigungLehrgang::Preview()
{
    // Posting comes before validation, and the first visible editor that refuses its text ends the
    // preview with its error.
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> {
             cbAusbildungsleiter, edtDatumVon, edtDatumBis, edtLehrgangsdatum, edtLehrgangsort })
        if (edit->isVisibleTo(this) && !edit->PostEditValue()) {
            ShowEditorError(edit);
            return;
        }
    if (!ValidateInput())
        return;
    TfrmCustomDialog::UseCachedLists();
    TdmDataBase *dm = TdmDataBase::Instance();
    TdmReport *report = TdmReport::Instance();
    // Each step of the chain passes null on, so the single test below covers a lost database
    // module, training or learner.
    const TAusbildung *ausbildung = dm ? dm->FindAusbildung(FData.AusbildungOID) : nullptr;
    const TFahrschueler *schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    if (!schueler || !report)
        return;
    // Shared by the EH and LSM report classes, which must both have these setters. Course date and
    // place are filled in only with the box ticked; otherwise the report object keeps its
    // defaults.
    const auto fill = [&](auto &rdo) {
        rdo.SetSchuelerAnrede(schueler->Anrede());
        rdo.SetSchuelerVorname(schueler->Vorname());
        rdo.SetSchuelerNachname(schueler->Nachname());
        rdo.SetSchuelerGeburtsdatum(schueler->Geburtsdatum());
        rdo.SetAusbildungsleiter(FData.Ausbildungsleiter);
        FillFahrschule(rdo, AusstellendeFahrschule(ausbildung));
        if (FData.IsLehrgangDatumOrt) {
            rdo.SetLehrgangsdatum(FData.Lehrgangsdatum);
            rdo.SetLehrgangsort(FData.Lehrgangsort);
        }
    };
    // The period exists for EH alone; the LSM report gets nothing beyond the shared fields.
    if (FIsEH) {
        TRDOTeilnahmebescheinigungEH rdo;
        fill(rdo);
        rdo.SetDatumVon(FData.DatumVon);
        rdo.SetDatumBis(FData.DatumBis);
        report->ShowReportByRID(17800, &rdo);
    } else {
        TRDOTeilnahmebescheinigungLSM rdo;
        fill(rdo);
        report->ShowReportByRID(17802, &rdo);
    }
}
