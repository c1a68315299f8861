#pragma once
// The common shape of the plan views that count per instructor and day.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"
#include "Models/u_FahrlehrerRef.h"

class TCustomViewPlanFahrlehrer : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString FahrlehrerOID READ FahrlehrerOID WRITE SetFahrlehrerOID)
    Q_PROPERTY(int Anzahl READ Anzahl WRITE SetAnzahl)
public:
    Q_INVOKABLE explicit TCustomViewPlanFahrlehrer(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    const QString &FahrlehrerOID() const { return FFahrlehrer.OID(); }
    /// A different OID drops the instructor found so far.
    void SetFahrlehrerOID(const QString &value)
    {
        if (FFahrlehrer.SetOID(value))
            SetDirty(true);
    }
    int Anzahl() const { return FAnzahl; }
    void SetAnzahl(int value) { SetDirtyField(*this, FAnzahl, value); }

    /// The cached instructor, nil when it is not in the cached list.
    TPerObjAbs *Fahrlehrer() const { return FFahrlehrer.Fahrlehrer(); }
    /// The instructor's caption; "---" when it is not in the cached list.
    QString Caption() const override;

protected:
    /// Takes the instructor object itself and its OID; nil only forgets the instructor.
    void SetFahrlehrer(TPerObjAbs *fahrlehrer)
    {
        if (FFahrlehrer.SetFahrlehrer(fahrlehrer))
            SetDirty(true);
    }

private:
    TFahrlehrerRef FFahrlehrer;
    int FAnzahl = 0;
};

class TCustomViewPlanFahrlehrerList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomViewPlanFahrlehrerList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    /// The row of that instructor (exact comparison); nil when none.
    TCustomViewPlanFahrlehrer *FindByFahrlehrerOID(const QString &oid) const;

    /// The day; 0, the null date, until it is set.
    TDateTime Datum = 0;
};
