/*
 * Holds the result rows of the training statistic and the list they are read into. The list
 * inherits its criteria (branch, period and chosen training types) from TRDOCustomAuswahlList, and
 * they are set before the read. A training with lessons in two classes has two rows, which repeat
 * the learner's data and carry their own Klasse and Dauer.
 */
#pragma once
// Statistics of the trainings: practical minutes per training and class in a period.
#include "Models/u_RDOStatistikBase.h"

class TRDOStatistikAusbildung : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID MEMBER AusbildungOID)
    Q_PROPERTY(QString Ausbildungsart MEMBER Ausbildungsart)
    Q_PROPERTY(QString SchuelerVorname MEMBER SchuelerVorname)
    Q_PROPERTY(QString SchuelerNachname MEMBER SchuelerNachname)
    Q_PROPERTY(QString SchuelerAnschrift MEMBER SchuelerAnschrift)
    Q_PROPERTY(TDateTime SchuelerGeburtsdatum MEMBER SchuelerGeburtsdatum)
    Q_PROPERTY(QString SchuelerGeburtsort MEMBER SchuelerGeburtsort)
    Q_PROPERTY(TDateTime Anmeldedatum MEMBER Anmeldedatum)
    Q_PROPERTY(int Klasse MEMBER Klasse)
    Q_PROPERTY(int Dauer MEMBER Dauer)
public:
    Q_INVOKABLE explicit TRDOStatistikAusbildung(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    // The training's OID as plain text, apart from the row's own OID().
    QString AusbildungOID;
    /// The training type's name.
    QString Ausbildungsart;
    QString SchuelerVorname;
    QString SchuelerNachname;
    QString SchuelerAnschrift;
    TDateTime SchuelerGeburtsdatum = 0;
    /// Not filled by this statistic.
    QString SchuelerGeburtsort;
    TDateTime Anmeldedatum = 0;
    /// The licence-class ordinal.
    int Klasse = 0;
    /// Minutes.
    int Dauer = 0;
};

class TRDOStatistikAusbildungList : public TRDOCustomAuswahlList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikAusbildungList(QObject *owner = nullptr)
        : TRDOCustomAuswahlList(owner)
    {
    }
    // Returns nil for an index outside the list.
    TRDOStatistikAusbildung *Items(int index) const { return RowAt<TRDOStatistikAusbildung>(index); }
    void Add(TRDOStatistikAusbildung *row) { TPerObjList::Add(row); }
};
