/*
 * Edits a client's name together with the choice of main client, which is not a field of the
 * client but an OID kept in the bookkeeping options. The dialog therefore returns the choice
 * separately: Execute lends it an optional, OkClick fills it, and ApplyHauptmandant writes it to
 * the options, independently of the dialog.
 */
#include "Gui/Stammdaten/frm_Mandant.h"

#include "Core/u_Options.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Labels.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

TfrmMandant::TfrmMandant(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtName(Bound(NewTextEdit(u"edtName"_s, 40), u"Name"_s))
    , chkHauptmandant(new TcxCheckBox(u"Hauptmandant"_s, this))
{
    setWindowTitle(u"Mandant"_s);
    chkHauptmandant->setObjectName(u"chkHauptmandant"_s);
    FitCheckBoxWidth(chkHauptmandant);
    auto *hinweis = new QLabel(u"Es muss für jede Niederlassung (Hauptsitz oder Filliale) in der ein eigenes "
                               u"Kassenbuch geführt wrid, ein Hauptmandant bestimmt werden."_s,
        this);
    hinweis->setObjectName(u"lblHinweis"_s);
    hinweis->setWordWrap(true);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtName, u"Name:"_s).ControlWidth(280);
    b->AddItem(chkHauptmandant, {});
    b->AddItem(hinweis, {}).ControlWidth(340);
    FinishLayout(*b);
}

void TfrmMandant::FormCreate()
{
    StorePlacementIn(u"Mandant"_s);
}

// A client without an OID is never the main client, so a new one cannot match an empty default.
bool TfrmMandant::isHauptmandant() const
{
    const TPerObjAbs *copy = EditCopy();
    return copy && !copy->OID().IsNull()
        && copy->OID().AsString() == GetOptions().Buchhaltung()->DefaultMandantOID();
}

void TfrmMandant::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    // An answer already held by the caller's optional wins over the options, so reopening the
    // dialog shows the earlier choice even if it has not been applied yet.
    const bool eingegeben = FHauptmandant && FHauptmandant->has_value();
    chkHauptmandant->SetChecked(eingegeben ? **FHauptmandant : isHauptmandant());
}

bool TfrmMandant::ValidateInput()
{
    return CheckMandatory(edtName->Text().trimmed().isEmpty() ? QStringList { u"Name"_s } : QStringList());
}

// The inherited step validates and sets the modal result; the choice is handed out only if the
// input was accepted. Example: the name is unchanged, so the result is mrCancel, but the box was
// ticked for a client that is not the default; the result becomes mrOk and Execute reports a
// change.
void TfrmMandant::OkClick()
{
    TfrmStammdatenDialog::OkClick();
    if (!InputAccepted || !FHauptmandant)
        return;
    *FHauptmandant = chkHauptmandant->Checked();
    // a new main client is a change of its own, also when the client's fields stayed
    if (ModalResult() == mrCancel && chkHauptmandant->Checked() != isHauptmandant())
        SetModalResult(mrOk);
}

bool TfrmMandant::Execute(QObject *mandant, bool readOnly, std::optional<bool> &hauptmandant)
{
    TfrmMandant *dialog = Create<TfrmMandant>();
    // Set before the dialog runs, because SetDataObject already reads it. The optional is only
    // borrowed and must outlive the modal run.
    dialog->FHauptmandant = &hauptmandant;
    return RunModal(dialog, mandant, readOnly) == mrOk && !readOnly;
}

// With "A" as default, ("B", true) replaces it, ("A", false) clears it, and ("B", false) returns
// without saving, as unticking another client must not remove A.
void ApplyHauptmandant(const QString &oid, bool hauptmandant)
{
    TBuchhaltungSettings *buchhaltung = GetOptions().Buchhaltung();
    if (hauptmandant)
        buchhaltung->SetDefaultMandantOID(oid);
    else if (buchhaltung->DefaultMandantOID() == oid)
        buchhaltung->SetDefaultMandantOID(QString());
    else
        return;
    // Without a file name the options change in memory only.
    if (GetOptions().FileName().isEmpty())
        return;
    try {
        GetOptions().SaveToFile(GetOptions().FileName());
    } catch (const Exception &e) {
        // The failure is shown but not passed on, and the new default stays in force in memory.
        ShowMessageDlg(e.Message(), mtError, mbOK);
    }
}
