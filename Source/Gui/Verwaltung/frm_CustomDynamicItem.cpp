/*
 * Edits and checks the single name of a lookup item. SetDataObject binds the editor to the
 * dialog's edit copy, and ValidateInput reads that copy rather than the editor's text. The two
 * derived dialogs differ only in their window title.
 */
#include "Gui/Verwaltung/frm_CustomDynamicItem.h"

#include "Core/u_FileUtils.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

TfrmCustomDynamicItem::TfrmCustomDynamicItem(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtName(new TcxTIMaskEdit)
{
    edtName->setObjectName(u"edtName"_s);
    edtName->SetMaxLength(30);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    lblName = b->AddItem(edtName, u"&Name:"_s).ControlWidth(220).Item()->CaptionLabel();
    b->EndGroup();
    b->FormSizeable();
}

void TfrmCustomDynamicItem::FormCreate()
{
    // The key is derived from the actual dialog, as this class serves several of them.
    StorePlacementIn(GetFormIdent(this));
}

void TfrmCustomDynamicItem::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    // Must follow the inherited call, which provides the edit copy.
    edtName->DataBinding()->Bind(EditCopy(), u"Name"_s);
}

bool TfrmCustomDynamicItem::ValidateInput()
{
    // The entry dialogs edit the dynamic lookup items, known by their name property.
    QObject *item = EditCopy();
    if (!HasPublishedProperty(item, u"Name"_s))
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    // Trimmed first, so a name of blanks only is refused as empty.
    if (GetPropValue(item, u"Name"_s).toString().trimmed().isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Name"_s });
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    // Puts the user back into the field to be corrected after the message is closed.
    edtName->setFocus();
    return false;
}

void TfrmCustomDynamicItem::showEvent(QShowEvent *event)
{
    TfrmCustomSimpleDialog::showEvent(event);
    edtName->setFocus();
}

TfrmLkpBeruf::TfrmLkpBeruf(QWidget *owner)
    : TfrmCustomDynamicItem(owner)
{
    setWindowTitle(u"Dialog Beruf"_s);
}

TfrmLkpStaatsangehoerigkeit::TfrmLkpStaatsangehoerigkeit(QWidget *owner)
    : TfrmCustomDynamicItem(owner)
{
    setWindowTitle(u"Dialog Staatsangehörigkeit"_s);
}
