#pragma once
// The manager of the day plan: one planner position per instructor.
#include "Models/u_CustomPlannerManager.h"

#include <memory>
#include <vector>

class TFahrlehrer;

struct TFahrlehrerMapItem
{
    /// A cached instructor; not owned.
    TFahrlehrer *Fahrlehrer = nullptr;
    /// The planner column.
    int Position = 0;
    /// Chosen for printing the day plan.
    bool Drucken = false;
};

/// Instructors and their planner positions, in the order they were added.
class TFahrlehrerMap
{
public:
    int Count() const { return int(FItems.size()); }
    TFahrlehrerMapItem *Items(int index) const { return FItems[size_t(index)].get(); }
    /// Appends an empty item.
    TFahrlehrerMapItem *Add();
    /// The first item holding that very instructor; nullptr for nullptr or none.
    TFahrlehrerMapItem *FindByFahrlehrer(const TFahrlehrer *fahrlehrer) const;
    /// The first item whose instructor's OID text equals the OID exactly; nullptr for an
    /// empty or blank OID or none.
    TFahrlehrerMapItem *FindByFahrlehrerOID(const QString &oid) const;
    TFahrlehrerMapItem *FindByPosition(int position) const;

private:
    std::vector<std::unique_ptr<TFahrlehrerMapItem>> FItems;
};

class TTPlanFahrlehrerManager : public TCustomPlannerManager
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTPlanFahrlehrerManager(QObject *owner = nullptr)
        : TCustomPlannerManager(owner)
    {
    }
    TFahrlehrerMap &FahrlehrerMap() { return FFahrlehrerMap; }
    const TFahrlehrerMap &FahrlehrerMap() const { return FFahrlehrerMap; }

private:
    TFahrlehrerMap FFahrlehrerMap;
};
