#pragma once
// Per instructor and day: the planned practical lessons and how many are still open.
#include "Models/u_ViewPlanFahrlehrerBase.h"

class TViewPlanFahrlehrerFahrstunden : public TCustomViewPlanFahrlehrer
{
    Q_OBJECT
    Q_PROPERTY(int Offen READ Offen WRITE SetOffen)
public:
    Q_INVOKABLE explicit TViewPlanFahrlehrerFahrstunden(QObject *owner = nullptr)
        : TCustomViewPlanFahrlehrer(owner)
    {
    }
    /// Of Anzahl, the items with status "O".
    int Offen() const { return FOffen; }
    void SetOffen(int value) { SetDirtyField(*this, FOffen, value); }

private:
    int FOffen = 0;
};

class TViewPlanFahrlehrerFahrstundenList : public TCustomViewPlanFahrlehrerList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TViewPlanFahrlehrerFahrstundenList(QObject *owner = nullptr)
        : TCustomViewPlanFahrlehrerList(owner)
    {
    }
    TViewPlanFahrlehrerFahrstunden *GetItems(int index) const
    {
        return ItemAs<TViewPlanFahrlehrerFahrstunden>(index);
    }
    void Add(TViewPlanFahrlehrerFahrstunden *row) { TCustomDBObjectList::Add(row); }

    /// Empty or 16 blanks: every instructor.
    QString FahrlehrerOID;
};
