/*
 * Carries the trainings of one learner as flat rows, with references to other records kept as
 * OIDs. The caller sets the learner's OID on an empty list and then runs the read, which adds one
 * row object for each AUSBILDUNG record.
 */
#pragma once
// Every training of one learner as stored, the passive ones included.
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

class TViewFahrschuelerAusbildungen : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(QString AusbildungsartOID READ AusbildungsartOID WRITE SetAusbildungsartOID)
    Q_PROPERTY(int KlassenBeantragt READ KlassenBeantragt WRITE SetKlassenBeantragt)
    Q_PROPERTY(TDateTime Anmeldedatum READ Anmeldedatum WRITE SetAnmeldedatum)
    Q_PROPERTY(TDateTime Abschlussdatum READ Abschlussdatum WRITE SetAbschlussdatum)
public:
    Q_INVOKABLE explicit TViewFahrschuelerAusbildungen(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    bool Aktiv() const { return FAktiv; }
    // The setters of this class assign directly, without SetDirtyField, so setting a value doesn't
    // mark the row as changed.
    void SetAktiv(bool v) { FAktiv = v; }
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &v) { FFahrschuleOID = v; }
    const QString &AusbildungsartOID() const { return FAusbildungsartOID; }
    void SetAusbildungsartOID(const QString &v) { FAusbildungsartOID = v; }
    int KlassenBeantragt() const { return FKlassenBeantragt; }
    void SetKlassenBeantragt(int v) { FKlassenBeantragt = v; }
    TDateTime Anmeldedatum() const { return FAnmeldedatum; }
    void SetAnmeldedatum(TDateTime v) { FAnmeldedatum = v; }
    TDateTime Abschlussdatum() const { return FAbschlussdatum; }
    void SetAbschlussdatum(TDateTime v) { FAbschlussdatum = v; }

private:
    bool FAktiv = false;
    QString FFahrschuleOID;
    QString FAusbildungsartOID;
    int FKlassenBeantragt = 0;
    // 0 is the null date, which stands until a value is set.
    TDateTime FAnmeldedatum = 0;
    TDateTime FAbschlussdatum = 0;
};

class TViewFahrschuelerAusbildungenList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TViewFahrschuelerAusbildungenList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TViewFahrschuelerAusbildungen *Items(int index) const
    {
        return ItemAs<TViewFahrschuelerAusbildungen>(index);
    }
    // Hides the base method, so that through this type only rows of this class can be added. The
    // base has to be named in the call: a plain Add(item) would find this method again and recurse
    // without end.
    void Add(TViewFahrschuelerAusbildungen *item) { TPerObjList::Add(item); }
    /// The learner whose trainings are read; set before the read.
    const QString &FahrschuelerOID() const { return FFahrschuelerOID; }
    // Changing the learner doesn't drop rows already read. The read accepts only a list in state
    // posEmpty, so a second learner needs a list in that state.
    void SetFahrschuelerOID(const QString &v) { FFahrschuelerOID = v; }

private:
    QString FFahrschuelerOID;
};
