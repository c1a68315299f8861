/*
 * Edits one object as a record: changed values wait in a pending list until Post writes them into
 * the object's properties or Cancel drops them. A binding loads its editor whenever the dataset
 * emits DataChanged, and hands the editor's value back through SetFieldValue, which does not emit
 * that signal. The data source sits between the two so that the dataset can be swapped: its
 * DataSetChanged makes the bindings connect to the new dataset and load again.
 */
#include "Platform/Widgets/ObjectDataSet.h"

#include "Platform/Widgets/PublishedProperties.h"

void TtiRecordDataSet::SetObject(QObject *obj)
{
    if (FObject == obj)
        return;
    // Must run before FObject changes, because Post writes into the object held at that moment. If
    // a write raises, the old object and its pending values stay.
    if (FObject && (FState == dsEdit || FState == dsInsert))
        Post();
    FObject = obj;
    FPending.clear();
    if (Active())
        setState(dsBrowse);
    Q_EMIT DataChanged();
}

void TtiRecordDataSet::Open()
{
    if (!Active()) {
        setState(dsBrowse);
        Q_EMIT DataChanged();
    }
}

void TtiRecordDataSet::Close()
{
    FPending.clear();
    setState(dsInactive);
    Q_EMIT DataChanged();
}

QVariant TtiRecordDataSet::FieldValue(const QString &name) const
{
    for (auto it = FPending.crbegin(); it != FPending.crend(); ++it)
        if (it->first == name)
            return it->second;
    return FObject ? GetPropValue(FObject, name, true) : QVariant();
}

void TtiRecordDataSet::SetFieldValue(const QString &name, const QVariant &value)
{
    Edit();
    for (auto &p : FPending)
        if (p.first == name) {
            p.second = value;
            return;
        }
    FPending.append({ name, value });
}

void TtiRecordDataSet::Edit()
{
    if (FState == dsBrowse)
        setState(dsEdit);
}

void TtiRecordDataSet::Post()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    // An entry leaves the list only after its write succeeded. With A, B and C pending and B
    // raising, A is written while B and C remain for the next Post or for Cancel.
    while (!FPending.isEmpty()) {
        const auto &p = FPending.first();
        if (FObject)
            SetPropValue(FObject, p.first, p.second);
        FPending.removeFirst();
    }
    setState(dsBrowse);
    Q_EMIT DataChanged();
}

void TtiRecordDataSet::Cancel()
{
    FPending.clear();
    if (FState == dsEdit || FState == dsInsert)
        setState(dsBrowse);
    Q_EMIT DataChanged();
}

void TtiRecordDataSet::setState(TDataSetState state)
{
    if (FState == state)
        return;
    FState = state;
    Q_EMIT StateChanged();
}

void TDataSource::SetDataSet(TtiRecordDataSet *dataSet)
{
    if (FDataSet == dataSet)
        return;
    FDataSet = dataSet;
    Q_EMIT DataSetChanged();
}

TcxDBEditDataBinding::TcxDBEditDataBinding(TcxCustomEdit *edit, TDataSource *source, const QString &fieldName)
    : TcxEditDataBinding(edit)
    , FSource(source)
    , FField(fieldName)
{
    if (source)
        connect(source, &TDataSource::DataSetChanged, this, [this] {
            connectDataSet();
            RefreshEditor();
        });
    connectDataSet();
    RefreshEditor();
}

void TcxDBEditDataBinding::connectDataSet()
{
    // Without this, a dataset that was swapped out would go on refreshing the editor.
    disconnect(FConnection);
    if (FSource && FSource->DataSet())
        FConnection
            = connect(FSource->DataSet(), &TtiRecordDataSet::DataChanged, this, [this] { RefreshEditor(); });
}

bool TcxDBEditDataBinding::isDateEditor() const
{
    return qobject_cast<TcxDateEdit *>(Edit()) != nullptr;
}

bool TcxDBEditDataBinding::IsConnected() const
{
    return FSource && FSource->DataSet() && FSource->DataSet()->Active() && FSource->DataSet()->Object()
        && !FField.isEmpty();
}

void TcxDBEditDataBinding::RefreshEditor()
{
    // SetFieldValue can emit StateChanged before the new value is pending; a refresh at that
    // moment would put the old value back into the editor.
    if (FWriting)
        return;
    if (IsConnected()) {
        QVariant value = FSource->DataSet()->FieldValue(FField);
        // A value that is invalid or not numeric also converts to 0 and so shows as an empty date.
        if (isDateEditor() && value.toDouble() == 0)
            value = NoDate;
        Edit()->SetEditValue(value);
    } else {
        Edit()->SetEditValue(isDateEditor() ? QVariant(NoDate) : QVariant());
    }
    FModified = false;
}

void TcxDBEditDataBinding::UpdateDataValue()
{
    if (!IsConnected())
        return;
    QVariant value = Edit()->EditValue();
    // Everything up to one day above NoDate counts as no date, so a time part on the empty date is
    // not stored.
    if (isDateEditor() && (!value.isValid() || value.toDouble() <= NoDate + 1.0))
        value = 0.0;
    FWriting = true;
    FSource->DataSet()->SetFieldValue(FField, value);
    FWriting = false;
}

void TcxDBEditDataBinding::UpdateDisplayValue()
{
    if (!IsConnected())
        return;
    Edit()->LockChangeEvents(true);
    RefreshEditor();
    Edit()->LockChangeEvents(false);
}

bool TcxDBEditDataBinding::Reset()
{
    if (!IsConnected())
        return false;
    RefreshEditor();
    return true;
}

void BindDBEdit(TcxCustomEdit *edit, TDataSource *source, const QString &fieldName)
{
    if (edit)
        edit->SetDataBinding(std::make_unique<TcxDBEditDataBinding>(edit, source, fieldName));
}
