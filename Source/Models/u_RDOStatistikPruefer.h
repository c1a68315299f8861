/*
 * Holds one examiner's counts per row, and the period to count in on the list. DatumVon and
 * DatumBis must be set before the read, since the visitor binds them as they are.
 */
#pragma once
// Statistics of the examiners: exams passed or failed and passed, per examiner.
#include "Models/u_RDOStatistikBase.h"

class TRDOStatistikFahrpruefer : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrprueferOID MEMBER FahrprueferOID)
    Q_PROPERTY(int Gesamtzahl MEMBER Gesamtzahl)
    Q_PROPERTY(int Bestanden MEMBER Bestanden)
public:
    Q_INVOKABLE explicit TRDOStatistikFahrpruefer(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    QString FahrprueferOID;
    /// Exams passed ("B") or failed ("D").
    int Gesamtzahl = 0;
    // A subset of Gesamtzahl, so the failed exams are the difference: 10 in total and 7 passed
    // leave 3.
    int Bestanden = 0;
};

class TRDOStatistikFahrprueferList : public TRDOCustomStatistikList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikFahrprueferList(QObject *owner = nullptr)
        : TRDOCustomStatistikList(owner)
    {
    }
    TRDOStatistikFahrpruefer *Items(int index) const { return RowAt<TRDOStatistikFahrpruefer>(index); }
    void Add(TRDOStatistikFahrpruefer *row) { TPerObjList::Add(row); }

    // Both ends belong to the period, as the query uses between.
    TDateTime DatumVon = 0;
    TDateTime DatumBis = 0;
};
