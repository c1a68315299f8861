/*
 * Holds the exam proposals of one day as rows whose fields are also Qt properties, readable by
 * name. The list carries the day as its criterion: set Datum, call Read, then MergeDuplicates if
 * the exams of one training and class should share a row. Until that merge, a row that was read
 * stands for one exam and has at most one exam-kind flag set.
 */
#pragma once
// Report data of the exam proposal list: one row per open exam of a day.
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

// A plain value holder: the setters store without checks and do not touch the object state, so
// code that fills a row sets the state itself.
class TRDOPruefungsvorschlag : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrschuelerName READ FahrschuelerName)
    Q_PROPERTY(QString FahrschuelerVorname READ FahrschuelerVorname WRITE SetFahrschuelerVorname)
    Q_PROPERTY(QString FahrschuelerNachname READ FahrschuelerNachname WRITE SetFahrschuelerNachname)
    Q_PROPERTY(QString FahrschuelerSpitzname READ FahrschuelerSpitzname WRITE SetFahrschuelerSpitzname)
    Q_PROPERTY(
        TDateTime FahrschuelerGeburtsdatum READ FahrschuelerGeburtsdatum WRITE SetFahrschuelerGeburtsdatum)
    Q_PROPERTY(QString Klasse READ Klasse WRITE SetKlasse)
    Q_PROPERTY(bool IsTheoriepruefung READ IsTheoriepruefung WRITE SetIsTheoriepruefung)
    Q_PROPERTY(bool IsPraxispruefung READ IsPraxispruefung WRITE SetIsPraxispruefung)
    Q_PROPERTY(bool IsTeilpruefungPF READ IsTeilpruefungPF WRITE SetIsTeilpruefungPF)
    Q_PROPERTY(bool IsTeilpruefungAH READ IsTeilpruefungAH WRITE SetIsTeilpruefungAH)
    Q_PROPERTY(bool IsTeilpruefungVT READ IsTeilpruefungVT WRITE SetIsTeilpruefungVT)
    Q_PROPERTY(QString Ergebnis READ Ergebnis WRITE SetErgebnis)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    Q_INVOKABLE explicit TRDOPruefungsvorschlag(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }

    /// "Nachname, Vorname (Spitzname)".
    QString FahrschuelerName() const;
    // The text getters return references into the row, so a caller that needs a text beyond the
    // row's life, or across MergeDuplicates, must copy it.
    const QString &FahrschuelerVorname() const { return FFahrschuelerVorname; }
    void SetFahrschuelerVorname(const QString &v) { FFahrschuelerVorname = v; }
    const QString &FahrschuelerNachname() const { return FFahrschuelerNachname; }
    void SetFahrschuelerNachname(const QString &v) { FFahrschuelerNachname = v; }
    const QString &FahrschuelerSpitzname() const { return FFahrschuelerSpitzname; }
    void SetFahrschuelerSpitzname(const QString &v) { FFahrschuelerSpitzname = v; }
    TDateTime FahrschuelerGeburtsdatum() const { return FFahrschuelerGeburtsdatum; }
    void SetFahrschuelerGeburtsdatum(TDateTime v) { FFahrschuelerGeburtsdatum = v; }
    const QString &Klasse() const { return FKlasse; }
    void SetKlasse(const QString &v) { FKlasse = v; }
    bool IsTheoriepruefung() const { return FIsTheoriepruefung; }
    void SetIsTheoriepruefung(bool v) { FIsTheoriepruefung = v; }
    bool IsPraxispruefung() const { return FIsPraxispruefung; }
    void SetIsPraxispruefung(bool v) { FIsPraxispruefung = v; }
    bool IsTeilpruefungPF() const { return FIsTeilpruefungPF; }
    void SetIsTeilpruefungPF(bool v) { FIsTeilpruefungPF = v; }
    bool IsTeilpruefungAH() const { return FIsTeilpruefungAH; }
    void SetIsTeilpruefungAH(bool v) { FIsTeilpruefungAH = v; }
    bool IsTeilpruefungVT() const { return FIsTeilpruefungVT; }
    void SetIsTeilpruefungVT(bool v) { FIsTeilpruefungVT = v; }
    const QString &Ergebnis() const { return FErgebnis; }
    void SetErgebnis(const QString &v) { FErgebnis = v; }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v) { FBemerkung = v; }

private:
    QString FFahrschuelerVorname;
    QString FFahrschuelerNachname;
    QString FFahrschuelerSpitzname;
    TDateTime FFahrschuelerGeburtsdatum = 0;
    // The class as its name, not the number stored in the database; MergeDuplicates compares it
    // without regard to letter case.
    QString FKlasse;
    // The five exam kinds are separate flags because a merged row can hold several: a theory row
    // and a practical row of one class become one row with both set.
    bool FIsTheoriepruefung = false;
    bool FIsPraxispruefung = false;
    bool FIsTeilpruefungPF = false;
    bool FIsTeilpruefungAH = false;
    bool FIsTeilpruefungVT = false;
    // MergeDuplicates keeps the first row's result; the read selects a single result value, so
    // merged rows agree on it.
    QString FErgebnis;
    QString FBemerkung;
};

class TRDOPruefungsvorschlagList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    /// The exam date starts today.
    Q_INVOKABLE explicit TRDOPruefungsvorschlagList(QObject *owner = nullptr);
    TRDOPruefungsvorschlag *Items(int index) const { return ItemAs<TRDOPruefungsvorschlag>(index); }
    void Add(TRDOPruefungsvorschlag *item) { TPerObjList::Add(item); }
    /// Runs "RDOPruefungsvorschlag_Read"; a failed read raises and leaves the list as it was.
    void Read() override;

    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime v) { FDatum = v; }

    /// Folds the later rows of one training and class into the first: the exam kinds
    /// combined, the remarks joined by "  ::  ".
    void MergeDuplicates();

private:
    // Bound as the DATUM parameter of the read; changing it later does not alter rows already
    // loaded.
    TDateTime FDatum;
};
