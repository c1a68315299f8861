#pragma once
// The lessons actually held by an instructor on a day, as the booking dialog shows them:
// those already recorded (Bestand) and those added in the dialog until they are booked.
#include "Models/u_DirtyField.h"
#include "Models/u_MainBOM.h"

class TViewPlanFahrstundeBuchenKladde : public TPraxisfahrstunde
{
    Q_OBJECT
    Q_PROPERTY(bool Bestand READ Bestand WRITE SetBestand)
public:
    Q_INVOKABLE explicit TViewPlanFahrstundeBuchenKladde(QObject *owner = nullptr)
        : TPraxisfahrstunde(owner)
    {
    }
    /// True for a lesson read from the table, i.e. already recorded in its training.
    bool Bestand() const { return FBestand; }
    void SetBestand(bool value) { SetDirtyField(*this, FBestand, value); }

private:
    bool FBestand = false;
};

class TViewPlanFahrstundeBuchenKladdeList : public TPraxisfahrstundeList
{
    Q_OBJECT
public:
    /// The day is today.
    Q_INVOKABLE explicit TViewPlanFahrstundeBuchenKladdeList(QObject *owner = nullptr);
    TViewPlanFahrstundeBuchenKladde *GetItems(int index) const
    {
        return ItemAs<TViewPlanFahrstundeBuchenKladde>(index);
    }
    const QMetaObject *GetItemClass() const override
    {
        return &TViewPlanFahrstundeBuchenKladde::staticMetaObject;
    }

    TDateTime Datum;
    QString FahrlehrerOID;
};
