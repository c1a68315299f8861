/*
 * Lets the user pick a training, its licence classes, a day and two times, and prints the school's
 * confirmation from them. The constructor builds and wires the controls; SetDataObject then fills
 * the training list and binds the date and time editors to FData, while training and classes reach
 * FData through change signals. Preview posts the pending edits, validates, copies learner and
 * choices into a report object and hands that to the report module.
 */
#include "Gui/Berichte/frm_DruckBestaetigung.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Berichte/u_DruckAuswahl.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOBestaetigung.h"

#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

TfrmDruckBestaetigung::TfrmDruckBestaetigung(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lcbAusbildung(new TcxLookupComboBox(this))
    , edtDatum(new TcxTIDateEdit(this))
    , edtZeitVon(new TcxTITimeEdit(this))
    , edtZeitBis(new TcxTITimeEdit(this))
    , ccbKlassen(new TcxCheckComboBox(this))
{
    setWindowTitle(u"Bestätigung Fahrschule"_s);
    lcbAusbildung->setObjectName(u"lcbAusbildung"_s);
    edtDatum->setObjectName(u"edtDatum"_s);
    edtZeitVon->setObjectName(u"edtZeitVon"_s);
    edtZeitBis->setObjectName(u"edtZeitBis"_s);
    ccbKlassen->setObjectName(u"ccbKlassen"_s);
    ccbKlassen->EmptyText = u"Keine Auswahl"_s;

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbAusbildung, u"Ausbildung:"_s).ControlWidth(300);
    b->AddItem(ccbKlassen, u"Klasse(n):"_s).ControlWidth(300);
    b->AddItem(edtDatum, u"Datum:"_s).ControlWidth(110);
    b->AddItem(edtZeitVon, u"Zeit von:"_s).ControlWidth(80);
    b->AddItem(edtZeitBis, u"Zeit bis:"_s).ControlWidth(80);
    b->EndGroup();
    b->FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, Guarded([this] { Preview(); }), true);
    MakeCloseButton(btnCancel);
    // Training and classes are not bound to FData but written by these two handlers, which is why
    // Preview posts just the date and time editors.
    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this, [this] { ausbildungChanged(); });
    connect(ccbKlassen, &TcxCustomEdit::EditValueChanged, this,
        [this] { FData.Klassen = GetCheckedKlassen(ccbKlassen, false); });
}

void TfrmDruckBestaetigung::FormCreate()
{
    StorePlacementIn(u"DruckBestaetigung"_s);
}

// The argument is ignored and the base class gets null, since the dialog edits its own FData.
// Today's date is set before the editors are bound, so the binding finds it there.
void TfrmDruckBestaetigung::SetDataObject(QObject *)
{
    TfrmCustomDialog::SetDataObject(nullptr);
    FillFahrausbildungen(FAusbildungen);
    SetupLookupComboBox(lcbAusbildung, &FAusbildungen);
    FData.Datum = Today();
    BeginUpdate();
    lcbAusbildung->SetEditValue(GetOptions().AktuelleAusbildungOID);
    EndUpdate();
    // Called outright so that FData.Ausbildung and the class box are filled even if setting the
    // edit value raised no change signal.
    ausbildungChanged();
    edtDatum->DataBinding()->Bind(&FData, u"Datum"_s);
    edtZeitVon->DataBinding()->Bind(&FData, u"ZeitVon"_s);
    edtZeitBis->DataBinding()->Bind(&FData, u"ZeitBis"_s);
}

void TfrmDruckBestaetigung::ausbildungChanged()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    FData.Ausbildung = dm ? dm->FindAusbildung(lcbAusbildung->EditValue().toString()) : nullptr;
    if (FData.Ausbildung) {
        // A bit mask of licence classes. With one bit set that class is ticked below; with two or
        // more the user has to choose.
        const int klassen = FData.Ausbildung->KlassenBeantragt();
        FillKlassenCheckComboBox(ccbKlassen, klassen, 0);
        // A single class applied for is the one confirmed.
        if (AusbildungKlassen::CountCommonKlassen(klassen, AllKlassen) == 1)
            SetCheckedKlassen(ccbKlassen, klassen);
    }
    // Read back from the box so that the mask in FData follows the refilled items even if filling
    // them raised no signal.
    FData.Klassen = GetCheckedKlassen(ccbKlassen, false);
}

bool TfrmDruckBestaetigung::ValidateInput()
{
    QStringList empty;
    // The class test hangs on the else because it reads the training: with none chosen, the
    // training alone is named.
    if (!FData.Ausbildung)
        empty << u"Ausbildung"_s;
    else if (FData.Ausbildung->KlassenBeantragt() == 0)
        empty << u"Klasse(n)"_s;
    // The whole part of a TDateTime is the day, the fraction the time. A value of 0.75, a time
    // without a day, truncates to 0 and counts as empty, as NoDate does.
    if (FData.Datum == NoDate || std::trunc(FData.Datum) == 0)
        empty << u"Datum"_s;
    return CheckEmptyFields(empty);
}

void TfrmDruckBestaetigung::Preview()
{
    // Text still being typed has to reach FData before ValidateInput reads it. The first editor
    // that refuses its text shows the error and ends the preview.
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> { edtDatum, edtZeitVon, edtZeitBis })
        if (!edit->PostEditValue()) {
            ShowEditorError(edit);
            return;
        }
    if (!ValidateInput())
        return;
    TfrmCustomDialog::UseCachedLists();
    TdmReport *report = TdmReport::Instance();
    // FData.Ausbildung is a QPointer and turns null when the training object is destroyed, so it
    // is tested again here although ValidateInput has passed.
    TFahrschueler *schueler = FData.Ausbildung ? FData.Ausbildung->GetFahrschueler() : nullptr;
    if (!report || !schueler)
        return;
    EnsureRead(schueler); // the address is not among the list columns
    // Lives on the stack, so the pointer given to ShowReportByRID is valid only until Preview
    // returns.
    TRDOBestaetigung bestaetigung;
    bestaetigung.SetAnrede(schueler->Anrede());
    bestaetigung.SetVorname(schueler->Vorname());
    bestaetigung.SetNachname(schueler->Nachname());
    bestaetigung.SetGeburtsname(schueler->Geburtsname());
    bestaetigung.SetStrasse(schueler->Strasse());
    bestaetigung.SetStrasseZusatz(schueler->StrasseZusatz());
    bestaetigung.SetPLZ(schueler->PLZ());
    bestaetigung.SetOrt(schueler->Ort());
    bestaetigung.SetGeburtsdatum(schueler->Geburtsdatum());
    bestaetigung.SetDatum(FData.Datum);
    // Both at 00:00 is no time; once either is given, 00:00 is a time like any other, so
    // both go to the paper with the day, which the print does not take for "no time".
    const bool mitZeit = !IsZeroDateTime(TimeOf(FData.ZeitVon)) || !IsZeroDateTime(TimeOf(FData.ZeitBis));
    // On day 45000, from 00:00 to 09:00 gives 45000 and 45000.375; with both times at 00:00 the
    // two fields get 0.
    bestaetigung.SetZeitVon(mitZeit ? DateOf(FData.Datum) + TimeOf(FData.ZeitVon) : 0);
    bestaetigung.SetZeitBis(mitZeit ? DateOf(FData.Datum) + TimeOf(FData.ZeitBis) : 0);
    bestaetigung.SetKlassen(FData.Klassen);
    FillFahrschule(bestaetigung, AusstellendeFahrschule(FData.Ausbildung));
    report->ShowReportByRID(17600, &bestaetigung);
}
