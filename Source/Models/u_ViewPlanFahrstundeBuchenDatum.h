#pragma once
// The days of a range with planned practical lessons, of one instructor or of all.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

class TViewPlanFahrstundeBuchenDatum : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
public:
    Q_INVOKABLE explicit TViewPlanFahrstundeBuchenDatum(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime value) { SetDirtyField(*this, FDatum, value); }

private:
    TDateTime FDatum = 0;
};

class TViewPlanFahrstundeBuchenDatumList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    /// The range is today.
    Q_INVOKABLE explicit TViewPlanFahrstundeBuchenDatumList(QObject *owner = nullptr);
    TViewPlanFahrstundeBuchenDatum *GetItems(int index) const
    {
        return ItemAs<TViewPlanFahrstundeBuchenDatum>(index);
    }
    void Add(TViewPlanFahrstundeBuchenDatum *row) { TCustomDBObjectList::Add(row); }

    TDateTime DatumVon;
    TDateTime DatumBis;
    /// Empty or 16 blanks: every instructor.
    QString FahrlehrerOID;
};
