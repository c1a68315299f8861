/*
 * Finds entries of the day-to-column map by searching from the front, so the first match wins.
 */
#include "Models/u_WPlanFahrlehrerManager.h"

#include "Core/u_Utilities.h"

TDatumMapItem *TDatumMap::Add()
{
    // The pointer stays valid while more items are added, but not after Clear.
    return &FItems.emplace_back();
}

TDatumMapItem *TDatumMap::FindByDatum(TDateTime datum)
{
    for (auto &item : FItems) {
        if (IsSameCalendarDay(item.Datum, datum))
            return &item;
    }
    return nullptr;
}

// An item whose Position was not yet set is found under 0.
TDatumMapItem *TDatumMap::FindByPosition(int position)
{
    for (auto &item : FItems) {
        if (item.Position == position)
            return &item;
    }
    return nullptr;
}
