#pragma once
// The manager of the week plan of one instructor: one planner position per day.
#include "Models/u_CustomPlannerManager.h"

#include <deque>

struct TDatumMapItem
{
    TDateTime Datum = 0;
    /// The planner column.
    int Position = 0;
};

/// Days and their planner positions, in the order they were added.
class TDatumMap
{
public:
    int Count() const { return int(FItems.size()); }
    TDatumMapItem *Items(int index) { return &FItems[size_t(index)]; }
    /// Appends an empty item.
    TDatumMapItem *Add();
    void Clear() { FItems.clear(); }
    /// The first item on the same calendar day; nullptr when none.
    TDatumMapItem *FindByDatum(TDateTime datum);
    TDatumMapItem *FindByPosition(int position);

private:
    // A deque keeps the items in place when more are added.
    std::deque<TDatumMapItem> FItems;
};

class TWPlanFahrlehrerManager : public TCustomPlannerManager
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TWPlanFahrlehrerManager(QObject *owner = nullptr)
        : TCustomPlannerManager(owner)
    {
    }
    TDatumMap &DatumMap() { return FDatumMap; }

private:
    TDatumMap FDatumMap;
};
