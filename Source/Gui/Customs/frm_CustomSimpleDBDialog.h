#pragma once
// The edit dialog that edits its object in place: the editors are bound to the fields of a
// one-record dataset over the object; OK posts the record into the object, cancel
// discards the record's pending edit.
//
//     void TfrmFahrzeug::SetDataObject(QObject *value)
//     {
//         TfrmCustomSimpleDBDialog::SetDataObject(value);
//         BindEdit(edtKennzeichen, u"Kennzeichen"_s);
//         BindLookup(lcbFahrlehrer, fahrlehrerList);
//     }
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Widgets/ObjectDataSet.h"

#include <functional>

class TcxLookupComboBox;
class TPerObjList;

class TfrmCustomSimpleDBDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomSimpleDBDialog(QWidget *owner = nullptr);

    /// The object held by the record.
    QObject *GetDataObject() const { return FDataSet->Object(); }
    /// Reads an empty or key-only object, then shows it in the record (a record that held
    /// another object posts that object's pending edit first).
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    /// Discards the record's pending edit with change handlers quiet, then cancel.
    void CancelClick() override;
    /// Posts the editors into the record, validates, posts the record into the object, runs
    /// OnSave, OK.
    virtual void OkClick();
    /// Saves the posted object while the dialog is still open. An Exception it raises (a row
    /// changed elsewhere, a lock conflict, a failed write) is shown and keeps the dialog open
    /// with the input, its record back in edit state.
    std::function<void()> OnSave;
    /// Sets data object and read-only flag of a dialog made with Create, shows it modally and
    /// releases it; the modal result.
    static int Run(TfrmCustomSimpleDBDialog *dialog, QObject *data, bool readOnly)
    {
        return RunModal(dialog, data, readOnly);
    }
    /// Creates a D owned by owner, lets prepare set it up, makes save its OnSave and runs it
    /// on data. True for OK on a dialog that was not read-only.
    template <class D>
    static bool ExecuteSaving(QWidget *owner, QObject *data, bool readOnly, std::function<void()> save,
        const std::function<void(D &)> &prepare = {})
    {
        D *dialog = Create<D>(owner);
        if (prepare)
            prepare(*dialog);
        dialog->OnSave = std::move(save);
        return Run(dialog, data, readOnly) == mrOk && !readOnly;
    }
    /// Shows the input errors "… darf nicht leer sein." of the fields named, in their order;
    /// true when there are none.
    static bool CheckEmptyFields(const QStringList &fields);

    /// Binds an editor to a field (published property) of the record; nullptr is ignored.
    void BindEdit(TcxCustomEdit *edit, const QString &fieldName);
    /// Both names must be given (raises otherwise).
    void BindLookupFields(
        TcxLookupComboBox *box, TPerObjList *listSource, const QString &keyField, const QString &listField);
    /// Key "OIDAsString", shown "Caption": a list of business objects.
    void BindLookup(TcxLookupComboBox *box, TPerObjList *listSource);
    /// Key "InternalKey", shown "Name": the static lookups.
    void BindNameLookup(TcxLookupComboBox *box, TPerObjList *listSource);

    TtiRecordDataSet *RecordDataSet() const { return FDataSet; }
    TDataSource *DataSource() const { return FDataSource; }
    TcxButton *btnOk;

private:
    TtiRecordDataSet *FDataSet;
    TDataSource *FDataSource;
};
