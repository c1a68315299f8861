/*
 * Builds the form for one examiner and tells whether it may be accepted. The constructor creates
 * the editors, ties them to properties by name through Bound and stacks them in one frame. The
 * last name is the one entry asked for; the others may stay empty.
 */
#include "Gui/Stammdaten/frm_Fahrpruefer.h"

#include "Gui/Customs/u_LayoutBuilder.h"

using namespace Qt::StringLiterals;

TfrmFahrpruefer::TfrmFahrpruefer(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtVorname(Bound(NewTextEdit(u"edtVorname"_s, 25), u"Vorname"_s))
    , edtNachname(Bound(NewTextEdit(u"edtNachname"_s, 30), u"Nachname"_s))
    , ccbKlassen(NewKlassenCombo(u"ccbKlassen"_s))
{
    setWindowTitle(u"Fahrprüfer"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtVorname, u"Vorname:"_s).ControlWidth(220);
    b->AddItem(edtNachname, u"Nachname:"_s).ControlWidth(220);
    b->AddItem(Bound(NewDateEdit(u"edtGeburtsdatum"_s), u"Geburtsdatum"_s), u"Geburtsdatum:"_s)
        .ControlWidth(110);
    b->AddItem(Bound(NewTextEdit(u"edtTelefon"_s, 25), u"Telefon"_s), u"Telefon:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtMobiltelefon"_s, 25), u"Mobiltelefon"_s), u"Mobiltelefon:"_s)
        .ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtTelefax"_s, 25), u"Telefax"_s), u"Telefax:"_s).ControlWidth(160);
    b->AddItem(Bound(NewTextEdit(u"edtEMail"_s, 80), u"EMail"_s), u"E-Mail:"_s).ControlWidth(220);
    b->AddItem(ccbKlassen, u"Klassen:"_s).ControlWidth(220);
    // The remark is the item that takes up the spare height, 60 being its height from the layout;
    // the single-line editors above keep theirs.
    b->AddItem(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s), u"Bemerkung:"_s)
        .CaptionTop()
        .ControlHeight(60)
        .AlignVertClient();
    FinishLayout(*b);
}

void TfrmFahrpruefer::FormCreate()
{
    StorePlacementIn(u"Fahrpruefer"_s);
}

// Trimmed first, so a name of blanks counts as missing; an empty list reports nothing missing.
bool TfrmFahrpruefer::ValidateInput()
{
    return CheckMandatory(
        edtNachname->Text().trimmed().isEmpty() ? QStringList { u"Nachname"_s } : QStringList());
}
