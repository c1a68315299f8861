/*
 * Edits the remark of an object in a resizable dialog with a single memo. The memo is bound to the
 * edit copy, so no code here moves the text.
 */
#include "Gui/Planung/frm_AttachementEditor.h"

#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/u_LayoutBuilder.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmAttachementEditor::TfrmAttachementEditor(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , memBemerkung(new TcxTIMemo(this))
{
    setWindowTitle(u"Bemerkung"_s);
    memBemerkung->setObjectName(u"memBemerkung"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(memBemerkung, {}).ControlWidth(320).ControlHeight(140).AlignVertClient().AlignHorzClient();
    b->EndGroup();
    b->FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());
}

void TfrmAttachementEditor::FormCreate()
{
    // The name is the key of the stored window placement; another name would lose the stored one.
    StorePlacementIn(u"Attachement Editor"_s);
}

void TfrmAttachementEditor::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    // Binding needs the copy provided by the inherited call.
    if (EditCopy())
        memBemerkung->DataBinding()->Bind(EditCopy(), u"Bemerkung"_s);
}
