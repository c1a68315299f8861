/*
 * Keeps the undeleted objects of a bound list as a snapshot of records and reads their fields by
 * name from the objects themselves. Opening, closing, refreshing and, while open, a new list or
 * filter all end in takeRecords, which rebuilds the snapshot, moves to the first record and emits
 * DataChanged. The records are borrowed: a guard object carries one connection per record, so that
 * an object freed elsewhere drops out of the snapshot.
 */
#include "Platform/Widgets/tiDataSet.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

TtiDataSet::TtiDataSet(QObject *owner)
    : QObject(owner)
{
    FRecords.SetOwnsObjects(false);
}

TtiDataSet::~TtiDataSet()
{
    // The guard is a child of this object, so ~QObject would delete it only after the member
    // FRecords is already gone.
    delete FRecordGuard; // no drop notifications while the record list goes
    FRecordGuard = nullptr;
}

void TtiDataSet::SetObjectList(TPerObjList *list)
{
    FList = list;
    Refresh();
}

void TtiDataSet::AddFieldDef(const QString &name, TFieldType dataType, int size)
{
    FFieldDefs.append({ name, dataType, size });
}

bool TtiDataSet::HasField(const QString &name) const
{
    for (const TFieldDef &def : FFieldDefs)
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TtiDataSet::Open()
{
    if (FActive)
        return;
    // FList is a QPointer, so a list destroyed since it was bound counts as none.
    if (!FList)
        throw EDatabaseError(u"Der Datenmenge \"%1\" ist keine Objektliste zugewiesen."_s.arg(objectName()));
    FActive = true;
    takeRecords();
}

void TtiDataSet::Close()
{
    if (!FActive)
        return;
    FActive = false;
    takeRecords();
}

void TtiDataSet::Refresh()
{
    if (FActive)
        takeRecords();
}

void TtiDataSet::SetOnFilterRecord(TFilterRecordEvent handler)
{
    FOnFilterRecord = std::move(handler);
    if (FFiltered)
        Refresh();
}

void TtiDataSet::SetFiltered(bool value)
{
    if (FFiltered == value)
        return;
    FFiltered = value;
    Refresh();
}

void TtiDataSet::takeRecords()
{
    // Deleting the guard cuts the connections of the previous snapshot; otherwise an object taken
    // again would be connected twice.
    delete FRecordGuard;
    FRecordGuard = nullptr;
    FRecords.Clear();
    if (FActive && FList) {
        FRecordGuard = new QObject(this);
        const bool filter = FFiltered && FOnFilterRecord;
        for (TPerObjAbs *obj : FList->ItemList()) {
            if (obj->Deleted())
                continue;
            if (filter) {
                bool accept = true;
                FFilterObject = obj;
                {
                    // Resets the tested object even when the handler throws; a pointer left behind
                    // would keep overriding the current record in CurrentObject.
                    const auto forget = qScopeGuard([this] { FFilterObject = nullptr; });
                    FOnFilterRecord(*this, accept);
                }
                if (!accept)
                    continue;
            }
            FRecords.Add(obj);
            // A list that frees its objects (cleared, read again) must not leave dangling records.
            connect(obj, &QObject::destroyed, FRecordGuard, [this, obj] {
                FRecords.Remove(obj);
                // Keeps the position within the list: standing on 2 of three records, a loss
                // leaves two and moves it to 1; losing the last one gives -1, no record.
                if (FRecNo >= FRecords.Count())
                    FRecNo = FRecords.Count() - 1;
            });
        }
    }
    FRecNo = FRecords.IsEmpty() ? -1 : 0;
    Q_EMIT DataChanged();
}

TPerObjAbs *TtiDataSet::CurrentObject() const
{
    if (FFilterObject)
        return FFilterObject;
    return FRecNo >= 0 && FRecNo < FRecords.Count() ? FRecords.Items(FRecNo) : nullptr;
}

void TtiDataSet::SetRecNo(int index)
{
    FRecNo = index >= 0 && index < FRecords.Count() ? index : -1;
}

bool TtiDataSet::Locate(const QString &keyField, const QVariant &value)
{
    // The first match wins, and without one the position stays where it was. The key goes straight
    // to valueOf, so it needs no field definition.
    for (int i = 0; i < FRecords.Count(); ++i)
        if (valueOf(FRecords.Items(i), keyField) == value) {
            FRecNo = i;
            return true;
        }
    return false;
}

QVariant TtiDataSet::FieldValue(const QString &name) const
{
    if (!HasField(name))
        throw EDatabaseError(u"Feld \"%1\" nicht gefunden."_s.arg(name));
    const TPerObjAbs *obj = CurrentObject();
    return obj ? valueOf(obj, name) : QVariant();
}

QVariant TtiDataSet::FieldValue(int index, const QString &name) const
{
    if (!HasField(name))
        throw EDatabaseError(u"Feld \"%1\" nicht gefunden."_s.arg(name));
    return valueOf(FRecords.Items(index), name);
}

QVariant TtiDataSet::valueOf(const TPerObjAbs *obj, const QString &name) const
{
    if (HasPublishedProperty(obj, name))
        return GetPropValue(obj, name, true);
    // The object's own key, also for classes that do not publish it.
    if (name == u"OIDAsString"_s || name == u"SelfOID"_s)
        return obj->OID().AsString();
    return {};
}
