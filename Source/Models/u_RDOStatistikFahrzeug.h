#pragma once
// Statistics of the vehicles: practical minutes per month, vehicle and kind of lesson.
#include "Models/u_RDOStatistikBase.h"

class TRDOStatistikFahrzeug : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(quint16 DatumJahr MEMBER DatumJahr)
    Q_PROPERTY(quint16 DatumMonat MEMBER DatumMonat)
    Q_PROPERTY(QString FahrzeugOID MEMBER FahrzeugOID)
    Q_PROPERTY(QString Fahrtart MEMBER Fahrtart)
    Q_PROPERTY(int Dauer MEMBER Dauer)
public:
    Q_INVOKABLE explicit TRDOStatistikFahrzeug(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    quint16 DatumJahr = 0;
    quint16 DatumMonat = 0;
    QString FahrzeugOID;
    /// The key of the kind of practical lesson.
    QString Fahrtart;
    /// Minutes.
    int Dauer = 0;
};

class TRDOStatistikFahrzeugList : public TRDOCustomStatistikList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikFahrzeugList(QObject *owner = nullptr)
        : TRDOCustomStatistikList(owner)
    {
    }
    TRDOStatistikFahrzeug *Items(int index) const { return RowAt<TRDOStatistikFahrzeug>(index); }
    void Add(TRDOStatistikFahrzeug *row) { TPerObjList::Add(row); }

    TDateTime DatumVon = 0;
    TDateTime DatumBis = 0;
};
