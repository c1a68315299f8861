#include "Gui/Customs/frm_CustomSimpleDialog.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QLayout>

using namespace Qt::StringLiterals;

TfrmCustomSimpleDialog::TfrmCustomSimpleDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
    , btnOk(AddStripButton(
          u"btnOk"_s, u"&Ok"_s, [this] { OkClick(); }, true))
{
    btnCancel->setText(u"&Abbruch"_s);
}

TfrmCustomSimpleDialog::~TfrmCustomSimpleDialog() = default;

void TfrmCustomSimpleDialog::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    auto *obj = qobject_cast<TPerObjAbs *>(DataObject());
    if (!obj)
        return;
    EnsureRead(obj);
    FEditCopy.reset();
    FEditCopy.reset(ClonePerObj(*obj));
}

void TfrmCustomSimpleDialog::SetReadOnly(bool value)
{
    if (value == ReadOnly())
        return;
    TfrmCustomDialog::SetReadOnly(value);
    btnOk->setVisible(!value);
    SetComponentsReadOnly(this, value);
}

void TfrmCustomSimpleDialog::CancelClick()
{
    TfrmCustomDialog::CancelClick();
}

bool TfrmCustomSimpleDialog::IsModified() const
{
    const QObject *data = DataObject();
    if (!data || !FEditCopy)
        return false;
    return !SamePublishedValues(*data, *FEditCopy);
}

bool TfrmCustomSimpleDialog::PostEditorValues()
{
    if (TcxCustomEdit *invalid = PostOwnedEditValues(this)) {
        ShowEditorError(invalid);
        return false;
    }
    return true;
}

void TfrmCustomSimpleDialog::OkClick()
{
    // 1. The dialog stays open unless a later step sets a result.
    SetModalResult(mrNone);
    // 2. The editors' pending values go into the copy; text that makes no value keeps the
    //    dialog open with the editor's message.
    if (!PostEditorValues())
        return;
    // 3. The descendant's checks; it has shown its errors when it refuses.
    InputAccepted = ValidateInput();
    if (!InputAccepted)
        return;
    auto *data = qobject_cast<TPerObjAbs *>(DataObject());
    // 4. Nothing changed: a new object, or one whose earlier change is not stored yet (a
    //    refused save), is still to be stored; a clean one is not.
    if (!data || (!IsModified() && data->ObjectState() != posCreate && !data->Dirty())) {
        SetModalResult(mrCancel);
        return;
    }
    // 5. A change is copied back and the object marked for saving, and saved by OnSave; a
    //    refused save keeps the dialog open.
    if (StoreInput(OnSave))
        SetModalResult(mrOk);
}

bool TfrmCustomSimpleDialog::StoreInput(const std::function<void()> &save)
{
    auto *data = qobject_cast<TPerObjAbs *>(DataObject());
    if (!data || !FEditCopy)
        return false;
    const std::unique_ptr<TPerObjAbs> before(ClonePerObj(*data));
    const TPerObjectState state = data->ObjectState();
    if (IsModified()) {
        data->Assign(*FEditCopy);
        data->SetDirty(true);
    }
    if (!save)
        return true;
    try {
        save();
        return true;
    } catch (const Exception &e) {
        data->Assign(*before);
        data->SetObjectState(state);
        ShowMessageDlg(e.Message(), mtError, mbOK);
        SaveFailed();
        return false;
    }
}

void MakeCloseButton(TcxButton *button)
{
    if (!button)
        return;
    const QWidget *parent = button->parentWidget();
    const bool laidOut = parent && parent->layout();
    if (!laidOut) // a layout keeps the right edge itself; a placed button is moved
        button->move(button->x() + button->width() - 100, button->y());
    button->setFixedWidth(100);
    button->setText(u"&Schließen"_s);
}

void ShowEditorError(TcxCustomEdit *edit)
{
    if (!edit)
        return;
    ShowMessageDlg(edit->ValidationError(), mtError, mbOK);
    edit->setFocus();
    edit->SelectAll();
}
