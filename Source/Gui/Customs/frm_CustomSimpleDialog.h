#pragma once
// The edit dialog for one business object: the editors are bound to a copy of the object
// (EditCopy), and OK copies the copy back only when something changed. A dialog binds its
// editors in its SetDataObject after calling this one:
//
//     void TfrmLkpBeruf::SetDataObject(QObject *value)
//     {
//         TfrmCustomSimpleDialog::SetDataObject(value);
//         edtName->DataBinding()->Bind(EditCopy(), u"Name"_s);
//     }
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Persistence/PerObj.h"

#include <memory>

class TcxCustomEdit;

class TfrmCustomSimpleDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomSimpleDialog(QWidget *owner = nullptr);
    ~TfrmCustomSimpleDialog() override;

    /// Reads an object that is empty or key-only, then replaces EditCopy by a clone of it;
    /// nullptr keeps the previous copy.
    void SetDataObject(QObject *value) override;
    /// Nothing when unchanged; else hides OK while read-only and switches every editor.
    void SetReadOnly(bool value) override;
    void CancelClick() override;
    /// Posts the editors, validates, copies back a changed object (see the .cpp).
    virtual void OkClick();

    /// The object the editors are bound to; owned by the dialog.
    TPerObjAbs *EditCopy() const { return FEditCopy.get(); }
    /// The data object differs from EditCopy in a published property.
    bool IsModified() const;
    /// Writes every editor's pending value into its binding. An editor whose text makes
    /// no value gets the focus back, its German message is shown, and the result is false.
    bool PostEditorValues();

    TcxButton *btnOk;

private:
    std::unique_ptr<TPerObjAbs> FEditCopy;
};

/// Turns a dialog button into a close button: "&Schließen", 100 pixels wide, its right
/// edge where it was. Nothing for nullptr.
void MakeCloseButton(TcxButton *button);

/// Shows the error of an editor whose text is invalid and puts the focus into it.
void ShowEditorError(TcxCustomEdit *edit);
