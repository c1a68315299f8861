/*
 * Lets the user edit the name and start number of one booking circle. The constructor builds the
 * fields and their limits, SetDataObject ties them to the edit copy that the base class provides,
 * and ValidateInput later reads that copy, not the controls.
 */
#include "Gui/Buchhaltung/frm_BuchhaltungBuchungskreis.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

TfrmBuchhaltungBuchungskreis::TfrmBuchhaltungBuchungskreis(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtName(new TcxTITextEdit)
    , edtStartnummer(new TcxTISpinEdit)
{
    setWindowTitle(u"Buchungskreis"_s);
    edtName->setObjectName(u"edtName"_s);
    edtStartnummer->setObjectName(u"edtStartnummer"_s);
    edtName->SetMaxLength(25);
    edtStartnummer->SetRange(1, 1000000);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtName, u"Name:"_s).ControlWidth(200);
    b->AddItem(edtStartnummer, u"Startnummer:"_s).ControlWidth(100);
    b->EndGroup();
    b->FormAutoSize();
}

void TfrmBuchhaltungBuchungskreis::FormCreate()
{
    StorePlacementIn(u"Buchungskreis"_s);
}

void TfrmBuchhaltungBuchungskreis::SetDataObject(QObject *value)
{
    // The base call comes first because both bindings below use EditCopy().
    TfrmCustomSimpleDialog::SetDataObject(value);
    edtName->DataBinding()->Bind(EditCopy(), u"Name"_s);
    edtStartnummer->DataBinding()->Bind(EditCopy(), u"Startnummer"_s);
}

bool TfrmBuchhaltungBuchungskreis::ValidateInput()
{
    const auto *kreis = qobject_cast<const TBuchungskreis *>(EditCopy());
    if (!kreis)
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    // The else branch keeps an empty name from being reported twice; CheckName returns the reason
    // for a refusal, or an empty text when the name will do.
    if (kreis->Name().trimmed().isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Name"_s });
    else if (const QString why = TBuchungskreis::CheckName(kreis->Name()); !why.isEmpty())
        msg.AddBullet(why);
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    // Only the name can add a bullet here, so the focus goes there.
    edtName->setFocus();
    return false;
}
