#pragma once
// The instructors with any planned entry on a day, and how many.
#include "Models/u_ViewPlanFahrlehrerBase.h"

class TViewPlanFahrlehrerEinteilungen : public TCustomViewPlanFahrlehrer
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TViewPlanFahrlehrerEinteilungen(QObject *owner = nullptr)
        : TCustomViewPlanFahrlehrer(owner)
    {
    }
    using TCustomViewPlanFahrlehrer::SetFahrlehrer;
};

/// Read only once its Datum is set.
class TViewPlanFahrlehrerEinteilungenList : public TCustomViewPlanFahrlehrerList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TViewPlanFahrlehrerEinteilungenList(QObject *owner = nullptr)
        : TCustomViewPlanFahrlehrerList(owner)
    {
    }
    TViewPlanFahrlehrerEinteilungen *GetItems(int index) const
    {
        return ItemAs<TViewPlanFahrlehrerEinteilungen>(index);
    }
    void Add(TViewPlanFahrlehrerEinteilungen *row) { TCustomDBObjectList::Add(row); }
};
