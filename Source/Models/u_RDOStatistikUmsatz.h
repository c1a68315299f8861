/*
 * Holds one booking month per row, and on the list the client and period to evaluate. All three
 * criteria must be set before the read, because the visitor passes them on unchanged.
 */
#pragma once
// Statistics of the turnover: one client's income and profit per booking month.
#include "Models/u_RDOStatistikBase.h"
#include "Platform/Rtl/Currency.h"

class TRDOStatistikUmsatz : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(quint16 Buchungsjahr MEMBER Buchungsjahr)
    Q_PROPERTY(quint16 Buchungsmonat MEMBER Buchungsmonat)
    Q_PROPERTY(Currency Einnahmen MEMBER Einnahmen)
    Q_PROPERTY(Currency Gewinn MEMBER Gewinn)
public:
    Q_INVOKABLE explicit TRDOStatistikUmsatz(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    quint16 Buchungsjahr = 0;
    quint16 Buchungsmonat = 0;
    Currency Einnahmen;
    /// Income minus expenses.
    Currency Gewinn;
};

class TRDOStatistikUmsatzList : public TRDOCustomStatistikList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikUmsatzList(QObject *owner = nullptr)
        : TRDOCustomStatistikList(owner)
    {
    }
    TRDOStatistikUmsatz *Items(int index) const { return RowAt<TRDOStatistikUmsatz>(index); }
    void Add(TRDOStatistikUmsatz *row) { TPerObjList::Add(row); }

    // Exactly one client per read; the rows do not repeat it.
    QString MandantOID;
    // The period selects by date, yet the rows are totals per month.
    TDateTime DatumVon = 0;
    TDateTime DatumBis = 0;
};
