/*
 * Holds practical minutes per instructor and class for one month, with the month as the list's
 * criterion. An instructor who taught two classes has two rows.
 */
#pragma once
// Statistics of the instructors' practical minutes in one month, per class.
#include "Models/u_RDOStatistikBase.h"

class TRDOStatistikFahrlehrerFahrstunde : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrlehrerOID MEMBER FahrlehrerOID)
    Q_PROPERTY(int Klasse MEMBER Klasse)
    Q_PROPERTY(int Dauer MEMBER Dauer)
public:
    Q_INVOKABLE explicit TRDOStatistikFahrlehrerFahrstunde(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    QString FahrlehrerOID;
    /// The licence-class ordinal.
    int Klasse = 0;
    /// Minutes.
    int Dauer = 0;
};

class TRDOStatistikFahrlehrerFahrstundeList : public TRDOCustomStatistikList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikFahrlehrerFahrstundeList(QObject *owner = nullptr)
        : TRDOCustomStatistikList(owner)
    {
    }
    TRDOStatistikFahrlehrerFahrstunde *Items(int index) const
    {
        return RowAt<TRDOStatistikFahrlehrerFahrstunde>(index);
    }
    void Add(TRDOStatistikFahrlehrerFahrstunde *row) { TPerObjList::Add(row); }

    // Year and month must be set before the read: at 0 no lesson date matches.
    int Jahr = 0;
    // 1 to 12, as the SQL month extraction counts.
    int Monat = 0;
};
