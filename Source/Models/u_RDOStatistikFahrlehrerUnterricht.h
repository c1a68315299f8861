#pragma once
// Statistics of the instructors' theory minutes in one month.
#include "Models/u_RDOStatistikBase.h"

class TRDOStatistikFahrlehrerUnterricht : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrlehrerOID MEMBER FahrlehrerOID)
    Q_PROPERTY(int Dauer MEMBER Dauer)
    Q_PROPERTY(int DauerGrundstoff MEMBER DauerGrundstoff)
    Q_PROPERTY(int DauerKlassenstoff MEMBER DauerKlassenstoff)
public:
    Q_INVOKABLE explicit TRDOStatistikFahrlehrerUnterricht(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    QString FahrlehrerOID;
    /// All theory minutes; lessons whose topic is gone count only here.
    int Dauer = 0;
    /// Minutes on topics for no particular class.
    int DauerGrundstoff = 0;
    /// Minutes on class-specific topics.
    int DauerKlassenstoff = 0;
};

class TRDOStatistikFahrlehrerUnterrichtList : public TRDOCustomStatistikList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikFahrlehrerUnterrichtList(QObject *owner = nullptr)
        : TRDOCustomStatistikList(owner)
    {
    }
    TRDOStatistikFahrlehrerUnterricht *Items(int index) const
    {
        return RowAt<TRDOStatistikFahrlehrerUnterricht>(index);
    }
    void Add(TRDOStatistikFahrlehrerUnterricht *row) { TPerObjList::Add(row); }
    /// By the instructor's name in the cached instructor list, letter case ignored.
    void SortByFahrlehrerName();

    int Jahr = 0;
    int Monat = 0;
};
