/*
 * Edits a postcode and its town in one dialog. Both editors are bound to the edit copy, and
 * ValidateInput checks the values in that copy, gathering its complaints into one message before
 * it refuses the entry.
 */
#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

TfrmLkpPostleitzahl::TfrmLkpPostleitzahl(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtPLZ(new TcxTIMaskEdit)
    , edtOrt(new TcxTITextEdit)
{
    setWindowTitle(u"Eintrag Postleitzahl"_s);
    edtPLZ->setObjectName(u"edtPLZ"_s);
    edtOrt->setObjectName(u"edtOrt"_s);
    edtPLZ->SetMaskKind(emkRegExprEx);
    // Four digits with an optional fifth, so both "1000" and "99999" fit. The mask limits only the
    // form; the value itself is checked in ValidateInput.
    edtPLZ->SetEditMask(u"\\d\\d\\d\\d\\d?"_s);
    edtPLZ->SetBeepOnError(true);
    edtOrt->SetMaxLength(40);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    lblPLZ = b->AddItem(edtPLZ, u"&Postleitzahl:"_s).ControlWidth(80).Item()->CaptionLabel();
    // "O&rt": Alt+O belongs to "&Ok"
    lblOrt = b->AddItem(edtOrt, u"O&rt:"_s).ControlWidth(220).Item()->CaptionLabel();
    b->EndGroup();
    b->FormSizeable();
}

void TfrmLkpPostleitzahl::FormCreate()
{
    StorePlacementIn(u"LkpPostleitzahl"_s);
}

void TfrmLkpPostleitzahl::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    // Bound after the inherited call, since the edit copy comes from there.
    edtPLZ->DataBinding()->Bind(EditCopy(), u"PLZ"_s);
    edtOrt->DataBinding()->Bind(EditCopy(), u"Ort"_s);
}

// Returns true only if no bullet was added. An object lacking either property is accepted
// unchecked.
bool TfrmLkpPostleitzahl::ValidateInput()
{
    // Postcode entries are known by their two properties.
    QObject *item = EditCopy();
    if (!HasPublishedProperty(item, u"PLZ"_s) || !HasPublishedProperty(item, u"Ort"_s))
        return true;
    // Blanks around the values are dropped for the check only; the edit copy is not changed.
    const QString plz = GetPropValue(item, u"PLZ"_s).toString().trimmed();
    const QString ort = GetPropValue(item, u"Ort"_s).toString().trimmed();
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    if (plz.isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Postleitzahl"_s });
    if (!IsValidPLZ(plz))
        msg.AddBulletFmt(
            u"Das Eingabefeld \"%s\" muß einen Wert zwischen 1000 und 99999 haben."_s, { u"Postleitzahl"_s });
    if (ort.isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Ort"_s });
    // The checks above do not stop at the first failure, so a bad postcode and a missing town are
    // reported together.
    if (msg.BulletCount() == 0)
        return true;
    msg.AddEmptyLine();
    msg.AddLine(u"Der Eintrag kann nicht in die Vorschlagsliste aufgenommen werden!"_s);
    msg.ShowError();
    return false;
}

void TfrmLkpPostleitzahl::showEvent(QShowEvent *event)
{
    TfrmCustomSimpleDialog::showEvent(event);
    // The order decides the focus: with both fields empty the postcode, asked last, gets it; with
    // only the town empty the town keeps it. Disabled editors are passed over.
    if (edtOrt->Text().isEmpty() && edtOrt->isEnabled())
        edtOrt->setFocus();
    if (edtPLZ->Text().isEmpty() && edtPLZ->isEnabled())
        edtPLZ->setFocus();
}
