/*
 * Builds the branch dialog from edits bound by property name to the object being edited, so no
 * code here copies values. The layout is a page control with general data and bank details. The
 * identity fields are locked by lockIdentity, which runs at the end of construction and again
 * after every change of the read-only state.
 */
#include "Gui/Stammdaten/frm_Fahrschule.h"

#include "Gui/Customs/u_LayoutBuilder.h"

using namespace Qt::StringLiterals;

TfrmFahrschule::TfrmFahrschule(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtName(Bound(NewTextEdit(u"edtName"_s, 40), u"Name"_s))
    , edtStrasse(Bound(NewTextEdit(u"edtStrasse"_s, 40), u"Strasse"_s))
    , edtStrasseZusatz(Bound(NewTextEdit(u"edtStrasseZusatz"_s, 40), u"StrasseZusatz"_s))
    , edtPLZ(Bound(NewTextEdit(u"lcbPLZ"_s, 5), u"PLZ"_s))
    , edtOrt(Bound(NewTextEdit(u"lcbOrt"_s, 40), u"Ort"_s))
    , chkZentrale(Bound(NewCheckBox(u"chkZentrale"_s, u"Zentrale (Hauptsitz)"_s), u"Zentrale"_s))
    , chkAktiv(Bound(NewCheckBox(u"chkAktiv"_s, u"Aktiv"_s), u"Aktiv"_s))
    , edtTelefon1(Bound(NewTextEdit(u"edtTelefon1"_s, 25), u"Telefon1"_s))
    , edtKreditinstitut(Bound(NewTextEdit(u"edtKreditinstitut"_s, 30), u"Kreditinstitut"_s))
{
    setWindowTitle(u"Fahrschule"_s);
    // Begin and end calls must pair up, since each item lands in the group open at that moment.
    // The address box stands in a row with a column that holds communication above administration.
    // The outer frame is still open when FinishLayout is reached.
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->BeginPage({});
    b->BeginPageTab(u"Allgemeine &Daten"_s);
    b->BeginRowGroup();
    b->BeginBox(u" Adresse "_s);
    b->AddItem(edtName, u"Name:"_s).ControlWidth(220);
    b->AddItem(edtStrasse, u"Straße:"_s).ControlWidth(220);
    b->AddItem(edtStrasseZusatz, u"Zusatz:"_s).ControlWidth(220);
    b->AddItem(edtPLZ, u"PLZ:"_s).ControlWidth(60);
    b->AddItem(edtOrt, u"Ort:"_s).ControlWidth(220);
    b->EndGroup();
    b->BeginColGroup();
    b->BeginBox(u" Kommunikation "_s);
    b->AddItem(edtTelefon1, u"Telefon (1):"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtTelefon2"_s, 25), u"Telefon2"_s), u"Telefon (2):"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtMobiltelefon"_s, 25), u"Mobiltelefon"_s), u"Mobiltelefon:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtTelefax"_s, 25), u"Telefax"_s), u"Telefax:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtEMail"_s, 80), u"EMail"_s), u"E-Mail:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtHomepage"_s, 50), u"Homepage"_s), u"Homepage:"_s).ControlWidth(160);
    b->EndGroup();
    b->BeginBox(u" Verwaltung "_s);
    b->AddItem(chkZentrale, {});
    b->AddItem(chkAktiv, {});
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();
    // Has to come after the first tab is closed and before the page control is, so that the bank
    // details become a tab of their own beside it.
    AddBankverbindungPage(*b, edtKreditinstitut);
    b->EndGroup();
    FinishLayout(*b);
    AddPreviewButton(11202);
    // Locks the fields from the start, so they do not depend on SetReadOnly being called first.
    lockIdentity();
}

void TfrmFahrschule::FormCreate()
{
    StorePlacementIn(u"Fahrschule"_s);
}

// The inherited method deals with the dialog's edits as a whole; the lock follows it so that
// SetReadOnly(false) cannot leave the identity editable.
void TfrmFahrschule::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    lockIdentity();
}

// Sets both states: read-only prevents input, disabled also takes the field out of the tab order
// and greys it. A further identity field must be added to this list, as nothing else here locks
// it.
void TfrmFahrschule::lockIdentity()
{
    for (TcxCustomEdit *edit : std::initializer_list<TcxCustomEdit *> {
             edtName, edtStrasse, edtStrasseZusatz, edtPLZ, edtOrt, chkZentrale, chkAktiv }) {
        edit->SetReadOnly(true);
        edit->setEnabled(false);
    }
}
