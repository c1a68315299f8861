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

#include <functional>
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
    /// Posts the editors, validates, copies back a changed object and runs OnSave (see the
    /// .cpp).
    virtual void OkClick();
    /// Saves the object while the dialog is still open, after OK copied the input back. An
    /// Exception it raises (a row changed elsewhere, a number taken) is shown; the object gets
    /// back what it held, and the dialog stays open with the input. Empty: the caller saves.
    std::function<void()> OnSave;
    /// Creates a D owned by owner with save as its OnSave and runs it on data. True for OK on
    /// a dialog that was not read-only: the object is then saved.
    template <class D>
    static bool ExecuteSaving(QWidget *owner, QObject *data, bool readOnly, std::function<void()> save)
    {
        D *dialog = Create<D>(owner);
        dialog->OnSave = std::move(save);
        return RunModal(dialog, data, readOnly) == mrOk && !readOnly;
    }

    /// The object the editors are bound to; owned by the dialog.
    TPerObjAbs *EditCopy() const { return FEditCopy.get(); }
    /// The data object differs from EditCopy in a published property.
    bool IsModified() const;
    /// Writes every editor's pending value into its binding. An editor whose text makes
    /// no value gets the focus back, its German message is shown, and the result is false.
    bool PostEditorValues();

    TcxButton *btnOk;

protected:
    /// Copies a changed input into the data object and runs save, the dialog still open. A
    /// save that raises is shown, the object gets back what it held, SaveFailed runs and the
    /// result is false.
    bool StoreInput(const std::function<void()> &save);
    /// After a refused save, with the input still in the dialog.
    virtual void SaveFailed() { }

private:
    std::unique_ptr<TPerObjAbs> FEditCopy;
};

/// Turns a dialog button into a close button: "&Schließen", 100 pixels wide, its right
/// edge where it was. Nothing for nullptr.
void MakeCloseButton(TcxButton *button);

/// Shows the error of an editor whose text is invalid and puts the focus into it.
void ShowEditorError(TcxCustomEdit *edit);
