#pragma once
// A dataset over a list of persistent objects: one record per object of the list (objects
// marked deleted left out), its fields the objects' published properties of the same
// names. Lookup editors take the records of an open dataset as their list, so a record
// filter installed here narrows what they offer.
#include "Platform/Persistence/PerObj.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <functional>

enum class TFieldType { ftString, ftInteger, ftDateTime };

struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0; // characters of a text field; 0: unbounded
};

class TtiDataSet : public QObject
{
    Q_OBJECT
public:
    /// Decides whether the object the dataset stands on (CurrentObject) is a record.
    using TFilterRecordEvent = std::function<void(TtiDataSet &dataSet, bool &accept)>;

    explicit TtiDataSet(QObject *owner = nullptr);
    ~TtiDataSet() override;

    const QString &ObjectClassName() const { return FObjectClassName; }
    void SetObjectClassName(const QString &className) { FObjectClassName = className; }
    TPerObjList *ObjectList() const { return FList; }
    /// An open dataset shows the objects of the new list at once.
    void SetObjectList(TPerObjList *list);

    const QList<TFieldDef> &FieldDefs() const { return FFieldDefs; }
    void ClearFieldDefs() { FFieldDefs.clear(); }
    void AddFieldDef(const QString &name, TFieldType dataType, int size = 0);
    bool HasField(const QString &name) const;

    /// Raises EDatabaseError when no list is bound.
    void Open();
    void Close();
    bool Active() const { return FActive; }
    /// Takes the records again from the list (after it changed); nothing while closed.
    void Refresh();

    void SetOnFilterRecord(TFilterRecordEvent handler);
    bool HasOnFilterRecord() const { return static_cast<bool>(FOnFilterRecord); }
    bool Filtered() const { return FFiltered; }
    /// Applies or removes the record filter; an open dataset takes its records again.
    void SetFiltered(bool value);

    int RecordCount() const { return FRecords.Count(); }
    TPerObjAbs *Objects(int index) const { return FRecords.Items(index); }
    /// The records as a list that does not own its objects: the list source of lookup editors.
    TPerObjList &Records() { return FRecords; }
    /// The record the dataset stands on (the first after opening); while the record
    /// filter runs, the object it tests. nullptr when there is none.
    TPerObjAbs *CurrentObject() const;
    int RecNo() const { return FRecNo; }
    /// Stands on the record at index (0-based); −1 or an index out of range: on none.
    void SetRecNo(int index);
    /// Stands on the record with that key value ("OIDAsString" as a rule); false when none.
    bool Locate(const QString &keyField, const QVariant &value);

    /// The value of a defined field of the current record; invalid without a record.
    /// Raises EDatabaseError for a field that is not defined.
    QVariant FieldValue(const QString &name) const;
    QVariant FieldValue(int index, const QString &name) const;

Q_SIGNALS:
    /// The records changed: opened, refreshed, filtered or closed.
    void DataChanged();

private:
    void takeRecords();
    QVariant valueOf(const TPerObjAbs *obj, const QString &name) const;

    QString FObjectClassName;
    QPointer<TPerObjList> FList;
    QList<TFieldDef> FFieldDefs;
    TPerObjList FRecords;
    QObject *FRecordGuard = nullptr; // holds the connections that drop freed objects
    TFilterRecordEvent FOnFilterRecord;
    TPerObjAbs *FFilterObject = nullptr;
    bool FFiltered = false;
    bool FActive = false;
    int FRecNo = -1;
};

/// What editors bind to: a dataset, and whether typing puts it into edit mode (never for
/// the lookup sources, which only offer records).
class TtiDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TtiDataSource(TtiDataSet *dataSet, QObject *owner = nullptr)
        : QObject(owner)
        , FDataSet(dataSet)
    {
    }
    TtiDataSet *DataSet() const { return FDataSet; }
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }

private:
    QPointer<TtiDataSet> FDataSet;
    bool FAutoEdit = true;
};
