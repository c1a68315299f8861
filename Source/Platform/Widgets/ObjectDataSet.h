#pragma once
// One object shown as one record: editors bound to its fields (the object's published
// properties) edit a pending record, which Post writes into the object and Cancel
// discards. The edit dialogs that edit their object in place use it.
#include "Platform/Widgets/Edits.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class TtiRecordDataSet : public QObject
{
    Q_OBJECT
public:
    enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
    Q_ENUM(TDataSetState)

    using QObject::QObject;

    QString ObjectClassName;
    QObject *Object() const { return FObject; }
    /// Posts the pending edit of the object held before, then holds obj.
    void SetObject(QObject *obj);

    void Open();
    void Close();
    bool Active() const { return FState != dsInactive; }
    TDataSetState State() const { return FState; }

    /// The pending value of the field when it was edited, else the property's value.
    QVariant FieldValue(const QString &name) const;
    /// Puts the record in edit state and keeps value as the field's pending value.
    void SetFieldValue(const QString &name, const QVariant &value);
    void Edit();
    /// Writes the pending values into the object's properties in the order they were
    /// edited; raises EPropertyError and stays in edit state when one cannot be written.
    void Post();
    /// Discards the pending values.
    void Cancel();

Q_SIGNALS:
    /// The record shows other values: opened, posted, cancelled or another object.
    void DataChanged();
    void StateChanged();

private:
    void setState(TDataSetState state);
    QPointer<QObject> FObject;
    QList<QPair<QString, QVariant>> FPending;
    TDataSetState FState = dsInactive;
};

/// Connects editors to a record dataset.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    TtiRecordDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TtiRecordDataSet *dataSet);

Q_SIGNALS:
    void DataSetChanged();

private:
    QPointer<TtiRecordDataSet> FDataSet;
};

/// An editor bound to a field of a data source's record. Date editors show the field's 0
/// (no date) as empty and store an empty date as 0.
class TcxDBEditDataBinding : public QObject, public TcxEditDataBinding
{
    Q_OBJECT
public:
    TcxDBEditDataBinding(TcxCustomEdit *edit, TDataSource *source, const QString &fieldName);

    TDataSource *DataSource() const { return FSource; }
    const QString &DataField() const { return FField; }

    bool IsConnected() const override;
    void SetModified() override { FModified = true; }
    bool Modified() const override { return IsConnected() && FModified; }
    void RefreshEditor() override;
    void UpdateDataValue() override;
    void UpdateDisplayValue() override;
    bool Reset() override;

private:
    void connectDataSet();
    bool isDateEditor() const;

    QPointer<TDataSource> FSource;
    QString FField;
    QMetaObject::Connection FConnection;
    bool FModified = false;
    bool FWriting = false;
};

/// Binds edit to fieldName of source; nothing for a nullptr editor.
void BindDBEdit(TcxCustomEdit *edit, TDataSource *source, const QString &fieldName);
