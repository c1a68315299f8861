/*
 * Provides two dialogs that edit a user: the full one and one for the rights profile alone. Both
 * work on the edit copy of the inherited dialog, not on the original. Names, remark and active
 * flag are bound to the copy's properties, the profile combo writes its OID through a change
 * handler, and the password reaches the copy only in OkClick. Both need dmBerechtigung to fill the
 * combo and select the profile; without it the combo stays empty.
 */
#include "Gui/Berechtigung/frm_Benutzer.h"

#include "Gui/Berechtigung/dm_Berechtigung.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by both dialogs. The fixed list permits no free text, so the value comes from an item
// that FillBenutzerrechtCombo added.
TcxComboBox *profileCombo(QWidget *parent)
{
    auto *combo = new TcxComboBox(parent);
    combo->setObjectName(u"cbBenutzerrecht"_s);
    combo->SetDropDownListStyle(lsFixedList);
    combo->SetImmediatePost(true);
    return combo;
}

TcxTITextEdit *textEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new TcxTITextEdit(parent);
    edit->setObjectName(name);
    edit->SetMaxLength(maxLength);
    return edit;
}

// Both password editors get the same limit and masking, since OkClick compares their texts with
// each other.
TcxTextEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new TcxTextEdit(parent);
    edit->setObjectName(name);
    edit->SetMaxLength(20);
    edit->SetPasswordMode(true);
    return edit;
}

// The user's profile follows the combo: an item with a profile sets it, the first empties it.
void connectProfileCombo(TfrmCustomSimpleDialog *dialog, TcxComboBox *combo)
{
    QObject::connect(combo, &TcxCustomEdit::EditValueChanged, dialog, [dialog, combo] {
        // The copy is fetched at each change, so the constructor can connect before a user is set.
        // The update check keeps showProfile's own selection from being written back.
        if (auto *benutzer = qobject_cast<TBenutzer *>(dialog->EditCopy()); benutzer && !dialog->IsUpdating())
            benutzer->SetBenutzerrechtOID(ChosenBenutzerrechtOID(combo));
    });
}

// Shows the copy's profile without changing it. SelectBenutzerrecht locks the change events, and
// the update bracket makes the combo's handler ignore one that still arrives. Otherwise a profile
// missing from the combo (index -1) would come back as an empty OID and the user would lose his
// profile.
void showProfile(TfrmCustomSimpleDialog *dialog, TcxComboBox *combo)
{
    const auto *benutzer = qobject_cast<const TBenutzer *>(dialog->EditCopy());
    if (!benutzer || !dmBerechtigung)
        return;
    dialog->BeginUpdate();
    dmBerechtigung->SelectBenutzerrecht(combo, benutzer->BenutzerrechtOID());
    dialog->EndUpdate();
}

} // namespace

// --- user dialog ------------------------------------------------------------------------------

TfrmBenutzer::TfrmBenutzer(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtVorname(textEdit(u"edtVorname"_s, 25, this))
    , edtNachname(textEdit(u"edtNachname"_s, 30, this))
    , edtAnmeldename(textEdit(u"edtAnmeldename"_s, 25, this))
    , memBemerkung(new TcxTIMemo(this))
    , chkAktiv(new TcxTICheckBox(u"Benutzer ist aktiv"_s, this))
    , edtPasswort1(passwordEdit(u"edtPasswort1"_s, this))
    , edtPasswort2(passwordEdit(u"edtPasswort2"_s, this))
    , cbBenutzerrecht(profileCombo(this))
{
    setWindowTitle(u"Benutzer"_s);
    memBemerkung->setObjectName(u"memBemerkung"_s);
    chkAktiv->setObjectName(u"chkAktiv"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtVorname, u"Vorname:"_s).ControlWidth(220);
    b->AddItem(edtNachname, u"Nachname:"_s).ControlWidth(220);
    b->AddItem(edtAnmeldename, u"Anmeldename:"_s).ControlWidth(220);
    b->AddItem(edtPasswort1, u"Passwort:"_s).ControlWidth(220);
    b->AddItem(edtPasswort2, u"Passwort wiederholen"_s).ControlWidth(220);
    b->AddItem(cbBenutzerrecht, u"Benutzerrecht:"_s).ControlWidth(220);
    b->AddItem(chkAktiv, {});
    FitCheckBoxWidth(chkAktiv);
    b->AddItem(memBemerkung, u"Bemerkung:"_s).CaptionTop().ControlHeight(60).AlignVertClient();
    b->EndGroup();
    b->FormSizeable(); // the layout fills the client area
    connectProfileCombo(this, cbBenutzerrecht);
}

void TfrmBenutzer::FormCreate()
{
    StorePlacementIn(u"Benutzer"_s);
}

TBenutzer *TfrmBenutzer::copy() const
{
    return qobject_cast<TBenutzer *>(EditCopy());
}

void TfrmBenutzer::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    TBenutzer *benutzer = copy();
    // With no user, the editors stay unbound.
    if (!benutzer)
        return;
    edtVorname->DataBinding()->Bind(benutzer, u"Vorname"_s);
    edtNachname->DataBinding()->Bind(benutzer, u"Nachname"_s);
    edtAnmeldename->DataBinding()->Bind(benutzer, u"Anmeldename"_s);
    memBemerkung->DataBinding()->Bind(benutzer, u"Bemerkung"_s);
    chkAktiv->DataBinding()->Bind(benutzer, u"Aktiv"_s);
    edtPasswort1->SetEditValue(benutzer->PasswortHash());
    edtPasswort2->SetEditValue(benutzer->PasswortHash());
    // Taken from the editor and not from the digest, so that OkClick compares two texts of the
    // same editor and sees a difference only after typing.
    FShownPasswort = edtPasswort1->Text();
    // The combo must be filled before showProfile, which finds the profile by its item text.
    if (dmBerechtigung)
        dmBerechtigung->FillBenutzerrechtCombo(cbBenutzerrecht);
    showProfile(this, cbBenutzerrecht);
}

void TfrmBenutzer::showEvent(QShowEvent *event)
{
    TfrmCustomSimpleDialog::showEvent(event);
    // Identity is checked on the original, not on the copy. A null OID never counts as the
    // logged-in user, so both fields stay enabled for a user without an OID. Otherwise two empty
    // OIDs could match when nobody is logged in.
    const auto *original = qobject_cast<const TBenutzer *>(DataObject());
    const bool self
        = original && !original->OID().IsNull() && original->OIDAsString() == AngemeldeterBenutzerOID();
    cbBenutzerrecht->setEnabled(!self);
    chkAktiv->setEnabled(!self);
}

void TfrmBenutzer::OkClick()
{
    // Cleared first, so that each early return leaves the dialog open.
    SetModalResult(mrNone);
    // Moves values still in the editors to the copy; ValidateInput reads the copy and not the
    // editors.
    if (!PostEditorValues())
        return;
    // Compared before any hashing, so a mismatch leaves the copy's digest as it was.
    if (edtPasswort1->Text() != edtPasswort2->Text()) {
        ShowMessageDlg(u"Die Eingabe in den Passwort-Feldern ist nicht identisch!"_s, mtError, mbOK);
        return;
    }
    // A password typed anew: the editor no longer shows the stored digest. Both fields
    // emptied leave no password, which the validation names.
    if (edtPasswort1->Text() != FShownPasswort) {
        QString hash;
        TBenutzer::CalcPasswortHash(edtPasswort1->Text(), hash);
        copy()->SetPasswortHash(hash);
    }
    // Comes last, since the inherited step must find the new digest in the copy.
    TfrmCustomSimpleDialog::OkClick();
}

// Checks the copy and collects the problems as bullets, so the user sees them all in one message.
// The header line is no bullet, so a bullet count of 0 means valid input.
bool TfrmBenutzer::ValidateInput()
{
    const TBenutzer *benutzer = copy();
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    const QString format = QString::fromUtf16(MsgFieldEmpty);
    // One of the two names is enough: "Anna" without a surname passes, and only when both are
    // empty are both named.
    if (benutzer->Vorname().isEmpty() && benutzer->Nachname().isEmpty()) {
        msg.AddBulletFmt(format, { u"Vorname"_s });
        msg.AddBulletFmt(format, { u"Nachname"_s });
    }
    if (benutzer->Anmeldename().isEmpty()) {
        msg.AddBulletFmt(format, { u"Anmeldename"_s });
    } else {
        // the login list names each user once: read anew, other workstations add users too
        TBenutzerList alle;
        alle.Read();
        if (alle.FindAnmeldename(benutzer->Anmeldename(), benutzer->OIDAsString()))
            msg.AddBulletFmt(
                u"Der Anmeldename \"%s\" ist bereits vergeben."_s, { benutzer->Anmeldename().trimmed() });
    }
    if (benutzer->PasswortHash().isEmpty())
        msg.AddBulletFmt(format, { u"Passwort"_s });
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    return false;
}

// --- profile link -------------------------------------------------------------------------------

TfrmBVLinkBenutzerrecht::TfrmBVLinkBenutzerrecht(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtName(new TcxTextEdit(this))
    , cbBenutzerrecht(profileCombo(this))
{
    setWindowTitle(u"Link Benutzerrecht"_s);
    edtName->setObjectName(u"edtName"_s);
    // The name only shows whose profile is being chosen.
    edtName->SetReadOnly(true);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtName, u"Benutzer:"_s).ControlWidth(220);
    b->AddItem(cbBenutzerrecht, u"Benutzerrecht:"_s).ControlWidth(220);
    b->EndGroup();
    b->FormSizeable(); // the layout fills the client area
    connectProfileCombo(this, cbBenutzerrecht);
}

void TfrmBVLinkBenutzerrecht::FormCreate()
{
    StorePlacementIn(u"Link Benutzerrecht"_s);
    // Filled once here, unlike in the user dialog, which refills the combo with each user. This
    // must happen before SetDataObject, or showProfile has no items to find the profile in.
    if (dmBerechtigung)
        dmBerechtigung->FillBenutzerrechtCombo(cbBenutzerrecht);
}

void TfrmBVLinkBenutzerrecht::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    // The caption is set as a plain value and not bound, so nothing flows back to the user.
    if (const auto *benutzer = qobject_cast<const TBenutzer *>(EditCopy()))
        edtName->SetEditValue(benutzer->Caption());
    showProfile(this, cbBenutzerrecht);
}
