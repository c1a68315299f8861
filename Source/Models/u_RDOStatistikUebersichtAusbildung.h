/*
 * Holds one row per training, with the learner's details already joined in, so that a report needs
 * no further lookup. The list's inherited choice contains training types here, not instructors,
 * and has to be set together with school and period before the read.
 */
#pragma once
// The training overview: trainings registered in a period, by training type.
#include "Models/u_RDOStatistikBase.h"

class TRDOStatistikUebersichtAusbildung : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString Ausbildungsart MEMBER Ausbildungsart)
    Q_PROPERTY(QString SchuelerVorname MEMBER SchuelerVorname)
    Q_PROPERTY(QString SchuelerNachname MEMBER SchuelerNachname)
    Q_PROPERTY(QString SchuelerAnschrift MEMBER SchuelerAnschrift)
    Q_PROPERTY(TDateTime SchuelerGeburtsdatum MEMBER SchuelerGeburtsdatum)
    Q_PROPERTY(QString SchuelerGeburtsort MEMBER SchuelerGeburtsort)
    Q_PROPERTY(TDateTime Anmeldedatum MEMBER Anmeldedatum)
    Q_PROPERTY(TDateTime Abschlussdatum MEMBER Abschlussdatum)
public:
    Q_INVOKABLE explicit TRDOStatistikUebersichtAusbildung(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    // The name of the training type, not its OID.
    QString Ausbildungsart;
    QString SchuelerVorname;
    QString SchuelerNachname;
    // Composed by FormatAnschrift from street, address supplement, postcode and town.
    QString SchuelerAnschrift;
    TDateTime SchuelerGeburtsdatum = 0;
    QString SchuelerGeburtsort;
    // The date that decides whether a training falls into the period; Abschlussdatum plays no part
    // in the selection.
    TDateTime Anmeldedatum = 0;
    TDateTime Abschlussdatum = 0;
    /// The requested classes (class set); not published.
    int KlassenBeantragt = 0;
};

class TRDOStatistikUebersichtAusbildungList : public TRDOCustomAuswahlList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOStatistikUebersichtAusbildungList(QObject *owner = nullptr)
        : TRDOCustomAuswahlList(owner)
    {
    }
    TRDOStatistikUebersichtAusbildung *Items(int index) const
    {
        return RowAt<TRDOStatistikUebersichtAusbildung>(index);
    }
    void Add(TRDOStatistikUebersichtAusbildung *row) { TPerObjList::Add(row); }
};
