#pragma once
// Report data of the training-completion list: one row per training with its classes.
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

class TRDOPruefungAusbildungsabschluss : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrschuelerVorname READ FahrschuelerVorname WRITE SetFahrschuelerVorname)
    Q_PROPERTY(QString FahrschuelerNachname READ FahrschuelerNachname WRITE SetFahrschuelerNachname)
    Q_PROPERTY(QString FahrschuelerSpitzname READ FahrschuelerSpitzname WRITE SetFahrschuelerSpitzname)
    Q_PROPERTY(
        TDateTime FahrschuelerGeburtsdatum READ FahrschuelerGeburtsdatum WRITE SetFahrschuelerGeburtsdatum)
    Q_PROPERTY(TDateTime Abschlussdatum READ Abschlussdatum WRITE SetAbschlussdatum)
    Q_PROPERTY(QString Klassen READ Klassen)
public:
    Q_INVOKABLE explicit TRDOPruefungAusbildungsabschluss(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }

    const QString &FahrschuelerVorname() const { return FFahrschuelerVorname; }
    void SetFahrschuelerVorname(const QString &v) { FFahrschuelerVorname = v; }
    const QString &FahrschuelerNachname() const { return FFahrschuelerNachname; }
    void SetFahrschuelerNachname(const QString &v) { FFahrschuelerNachname = v; }
    const QString &FahrschuelerSpitzname() const { return FFahrschuelerSpitzname; }
    void SetFahrschuelerSpitzname(const QString &v) { FFahrschuelerSpitzname = v; }
    TDateTime FahrschuelerGeburtsdatum() const { return FFahrschuelerGeburtsdatum; }
    void SetFahrschuelerGeburtsdatum(TDateTime v) { FFahrschuelerGeburtsdatum = v; }
    TDateTime Abschlussdatum() const { return FAbschlussdatum; }
    void SetAbschlussdatum(TDateTime v) { FAbschlussdatum = v; }
    /// The names of the row's classes in catalogue order, joined by ", ".
    QString Klassen() const;

    /// The exam's class ordinal.
    quint8 Klasse() const { return FKlasse; }
    void SetKlasse(quint8 v) { FKlasse = v; }
    /// The row's class set; ordinals above 31 are not added.
    quint32 KlassenSet() const { return FKlassenSet; }
    void AddKlasse(int klasse);

private:
    QString FFahrschuelerVorname;
    QString FFahrschuelerNachname;
    QString FFahrschuelerSpitzname;
    TDateTime FFahrschuelerGeburtsdatum = 0;
    TDateTime FAbschlussdatum = 0;
    quint8 FKlasse = 0;
    quint32 FKlassenSet = 0;
};

class TRDOPruefungAusbildungsabschlussList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    /// The exam date starts today, the exam kind at 0.
    Q_INVOKABLE explicit TRDOPruefungAusbildungsabschlussList(QObject *owner = nullptr);
    TRDOPruefungAusbildungsabschluss *Items(int index) const
    {
        return ItemAs<TRDOPruefungAusbildungsabschluss>(index);
    }
    void Add(TRDOPruefungAusbildungsabschluss *item) { TPerObjList::Add(item); }
    /// Runs "RDOPruefungAusbildungsabschluss_Read"; a failed read raises and leaves the list as it was.
    void Read() override;

    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime v) { FDatum = v; }
    /// 1 theory, 2 practical, 3 to 5 the partial exams; 0 matches no exam.
    quint8 Pruefart() const { return FPruefart; }
    void SetPruefart(quint8 v) { FPruefart = v; }

    /// Folds the later rows of a training into the first, collecting their classes.
    void MergeClasses();

private:
    TDateTime FDatum;
    quint8 FPruefart = 0;
};
