#pragma once
// Statistics of the instructors' trainings: trainings counted per instructor and class.
#include "Models/u_RDOStatistikBase.h"

class TRDOStatistikFahrlehrerSchulung : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrlehrerOID MEMBER FahrlehrerOID)
    Q_PROPERTY(int Klasse MEMBER Klasse)
    Q_PROPERTY(int Anzahl MEMBER Anzahl)
public:
    Q_INVOKABLE explicit TRDOStatistikFahrlehrerSchulung(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    /// Empty: the trainings that no single instructor carried.
    QString FahrlehrerOID;
    /// The licence-class ordinal.
    int Klasse = 0;
    int Anzahl = 0;
};

class TRDOStatistikFahrlehrerSchulungList : public TRDOCustomStatistikList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikFahrlehrerSchulungList(QObject *owner = nullptr)
        : TRDOCustomStatistikList(owner)
    {
    }
    TRDOStatistikFahrlehrerSchulung *Items(int index) const
    {
        return RowAt<TRDOStatistikFahrlehrerSchulung>(index);
    }
    void Add(TRDOStatistikFahrlehrerSchulung *row) { TPerObjList::Add(row); }
    /// The row of that instructor and class, added with Anzahl 0 when there is none.
    TRDOStatistikFahrlehrerSchulung *FindOrAdd(const QString &fahrlehrerOID, int klasse);

    TDateTime DatumVon = 0;
    TDateTime DatumBis = 0;
    /// Percent of a training's minutes in a class that one instructor must exceed.
    int Zurechnungsschwelle = 0;
};
