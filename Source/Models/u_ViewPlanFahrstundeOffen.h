/*
 * Carries a date range in and the result out: a reader takes DatumVon and DatumBis from the list
 * and appends one item per day found, holding the day and its count.
 */
#pragma once
// The days of a range that still have practical items not booked, with their number.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

class TViewPlanFahrstundeOffenDatum : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
    Q_PROPERTY(int Anzahl READ Anzahl WRITE SetAnzahl)
public:
    Q_INVOKABLE explicit TViewPlanFahrstundeOffenDatum(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime value) { SetDirtyField(*this, FDatum, value); }
    int Anzahl() const { return FAnzahl; }
    void SetAnzahl(int value) { SetDirtyField(*this, FAnzahl, value); }

private:
    TDateTime FDatum = 0;
    int FAnzahl = 0;
};

class TViewPlanFahrstundeOffenDatumList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    /// The range is today.
    Q_INVOKABLE explicit TViewPlanFahrstundeOffenDatumList(QObject *owner = nullptr);
    TViewPlanFahrstundeOffenDatum *GetItems(int index) const
    {
        return ItemAs<TViewPlanFahrstundeOffenDatum>(index);
    }
    // Hides the base Add, so a call through this class takes only the row type that GetItems casts
    // to.
    void Add(TViewPlanFahrstundeOffenDatum *row) { TCustomDBObjectList::Add(row); }

    // Both ends belong to the range; equal values select a single day. Keep DatumVon ahead of
    // DatumBis, whose initial value is copied from it.
    TDateTime DatumVon;
    TDateTime DatumBis;
};
