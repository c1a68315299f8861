/*
 * Carries two results: the lessons of chosen instructors and the numbered vehicles those lessons
 * used. Both lists inherit their criteria, which the visitors read from them, so school, period
 * and chosen OIDs must be set before a read. A lesson row refers to its vehicle by FahrzeugIndex,
 * which holds the same database number as IdxNummer in the legend.
 */
#pragma once
// The lesson record of chosen instructors and its legend of the vehicles used.
#include "Models/u_RDOStatistikBase.h"

class TRDOStatistikFahrstundennachweis : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrlehrerOID MEMBER FahrlehrerOID)
    Q_PROPERTY(QString FahrschuelerOID MEMBER FahrschuelerOID)
    Q_PROPERTY(QString Fahrtart MEMBER Fahrtart)
    Q_PROPERTY(int Klasse MEMBER Klasse)
    Q_PROPERTY(TDateTime Datum MEMBER Datum)
    Q_PROPERTY(TDateTime Start MEMBER Start)
    Q_PROPERTY(int Dauer MEMBER Dauer)
    Q_PROPERTY(QString FahrlehrerName MEMBER FahrlehrerName)
    Q_PROPERTY(int FahrlehrerIndex MEMBER FahrlehrerIndex)
    Q_PROPERTY(QString FahrschuelerName MEMBER FahrschuelerName)
    Q_PROPERTY(int FahrzeugIndex MEMBER FahrzeugIndex)
public:
    // Q_INVOKABLE lets Qt's meta object create a row at run time without knowing the class at
    // compile time.
    Q_INVOKABLE explicit TRDOStatistikFahrstundennachweis(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    QString FahrlehrerOID;
    QString FahrschuelerOID;
    /// The short name of the kind of lesson; empty for a key that is not in the lookup.
    QString Fahrtart;
    /// The licence-class ordinal.
    int Klasse = 0;
    TDateTime Datum = 0;
    TDateTime Start = 0;
    /// Minutes.
    int Dauer = 0;
    QString FahrlehrerName;
    // The instructor's own IDXNUMMER, not a position in the list.
    int FahrlehrerIndex = 0;
    QString FahrschuelerName;
    // Look it up in the legend by IdxNummer, not by list position. The legend query leaves out
    // null numbers, so a lesson without a vehicle has no entry there.
    int FahrzeugIndex = 0;
};

class TRDOStatistikFahrstundennachweisList : public TRDOCustomAuswahlList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikFahrstundennachweisList(QObject *owner = nullptr)
        : TRDOCustomAuswahlList(owner)
    {
    }
    TRDOStatistikFahrstundennachweis *Items(int index) const
    {
        return RowAt<TRDOStatistikFahrstundennachweis>(index);
    }
    // Hides the base Add, so a call through this list type accepts only lesson rows.
    void Add(TRDOStatistikFahrstundennachweis *row) { TPerObjList::Add(row); }
};

class TRDOStatistikFahrstundennachweisFahrzeugIdx : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(int IdxNummer MEMBER IdxNummer)
    Q_PROPERTY(QString Bezeichnung MEMBER Bezeichnung)
    Q_PROPERTY(QString Kennzeichen MEMBER Kennzeichen)
public:
    Q_INVOKABLE explicit TRDOStatistikFahrstundennachweisFahrzeugIdx(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    // The legend is distinct over all three fields together: two vehicles sharing a number but
    // differing in plate give two rows.
    int IdxNummer = 0;
    QString Bezeichnung;
    QString Kennzeichen;
};

class TRDOStatistikFahrstundennachweisFahrzeugIdxList : public TRDOCustomAuswahlList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikFahrstundennachweisFahrzeugIdxList(QObject *owner = nullptr)
        : TRDOCustomAuswahlList(owner)
    {
    }
    TRDOStatistikFahrstundennachweisFahrzeugIdx *Items(int index) const
    {
        return RowAt<TRDOStatistikFahrstundennachweisFahrzeugIdx>(index);
    }
    void Add(TRDOStatistikFahrstundennachweisFahrzeugIdx *row) { TPerObjList::Add(row); }
};
