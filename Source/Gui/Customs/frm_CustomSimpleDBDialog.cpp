/*
 * Edits an object through a dataset holding one record, to which the editors are bound.
 * SetDataObject opens the dataset over the object; OkClick moves the input from editors to record
 * to object and then saves, stopping with the dialog open at the first step that fails.
 */
#include "Gui/Customs/frm_CustomSimpleDBDialog.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"

using namespace Qt::StringLiterals;

TfrmCustomSimpleDBDialog::TfrmCustomSimpleDBDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
    , btnOk(AddStripButton(
          u"btnOk"_s, u"&Ok"_s, [this] { OkClick(); }, true))
    , FDataSet(new TtiRecordDataSet(this))
    , FDataSource(new TDataSource(this))
{
    FDataSource->SetDataSet(FDataSet);
    btnCancel->setText(u"&Abbruch"_s);
}

void TfrmCustomSimpleDBDialog::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    QObject *obj = DataObject();
    if (!obj)
        return;
    // Comes before the dataset is opened, so that the record shows the values read and not those
    // of an object not yet loaded.
    EnsureRead(qobject_cast<TPerObjAbs *>(obj));
    FDataSet->ObjectClassName = QString::fromLatin1(obj->metaObject()->className());
    FDataSet->SetObject(obj);
    FDataSet->Open();
}

void TfrmCustomSimpleDBDialog::SetReadOnly(bool value)
{
    // A repeated call with the same flag changes nothing, so read-only settings made on single
    // editors since then survive it.
    if (value == ReadOnly())
        return;
    TfrmCustomDialog::SetReadOnly(value);
    btnOk->setVisible(!value);
    SetComponentsReadOnly(this, value);
}

void TfrmCustomSimpleDBDialog::CancelClick()
{
    if (DataObject()) {
        BeginUpdate();
        FDataSet->Cancel();
        EndUpdate();
    }
    TfrmCustomDialog::CancelClick();
}

void TfrmCustomSimpleDBDialog::OkClick()
{
    // Clears any earlier result, so each early return below leaves the dialog open.
    SetModalResult(mrNone);
    // Pending editor text is posted before ValidateInput, so the checks see what the user typed
    // last.
    if (TcxCustomEdit *invalid = PostOwnedEditValues(this)) {
        ShowEditorError(invalid);
        return;
    }
    InputAccepted = ValidateInput();
    if (!InputAccepted)
        return;
    // A record that was not changed is in neither state and is not posted; OnSave below runs all
    // the same.
    if (DataObject()
        && (FDataSet->State() == TtiRecordDataSet::dsEdit
            || FDataSet->State() == TtiRecordDataSet::dsInsert)) {
        FDataSet->Post();
    }
    if (OnSave) {
        try {
            OnSave();
        } catch (const Exception &e) {
            // Post has ended the edit state. Going back to it lets the user carry on, and the next
            // OK passes the state test above and posts again.
            if (DataObject())
                FDataSet->Edit();
            ShowMessageDlg(e.Message(), mtError, mbOK);
            return;
        }
    }
    SetModalResult(mrOk);
}

bool TfrmCustomSimpleDBDialog::CheckEmptyFields(const QStringList &fields)
{
    if (fields.isEmpty())
        return true;
    TMessageWindow msg;
    // All fields share one window: two names give one header with two bullets below it.
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    for (const QString &field : fields)
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { field });
    msg.ShowError();
    return false;
}

void TfrmCustomSimpleDBDialog::BindEdit(TcxCustomEdit *edit, const QString &fieldName)
{
    BindDBEdit(edit, FDataSource, fieldName);
}

void TfrmCustomSimpleDBDialog::BindLookupFields(
    TcxLookupComboBox *box, TPerObjList *listSource, const QString &keyField, const QString &listField)
{
    // Tested before the box, so missing names raise even when box is null.
    if (keyField.isEmpty() || listField.isEmpty())
        throw Exception(u"Assertion fehlgeschlagen: Schlüssel- und Anzeigefeld müssen angegeben sein."_s);
    if (!box)
        return;
    box->Properties().ListFieldNames = listField;
    box->Properties().KeyFieldNames = keyField;
    box->SetListSource(listSource);
    FollowDatabaseOnDropDown(box);
}

void TfrmCustomSimpleDBDialog::BindLookup(TcxLookupComboBox *box, TPerObjList *listSource)
{
    BindLookupFields(box, listSource, u"OIDAsString"_s, u"Caption"_s);
}

void TfrmCustomSimpleDBDialog::BindNameLookup(TcxLookupComboBox *box, TPerObjList *listSource)
{
    BindLookupFields(box, listSource, u"InternalKey"_s, u"Name"_s);
}
