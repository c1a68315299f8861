#pragma once
// Applications for licence classes handed to the licensing authority.
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

#include <QPointer>

class TAusbildung;

class TLandratsamtsantrag : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(int Klassen READ Klassen WRITE SetKlassen)
    Q_PROPERTY(TDateTime Abgabedatum READ Abgabedatum WRITE SetAbgabedatum)
    Q_PROPERTY(TDateTime Genehmigungsdatum READ Genehmigungsdatum WRITE SetGenehmigungsdatum)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    Q_INVOKABLE explicit TLandratsamtsantrag(QObject *owner = nullptr);

    /// The learner's caption of the training; empty when the training is not cached.
    QString Caption() const override;
    /// The training in the cached training list, kept once found; nil when not found.
    TAusbildung *GetAusbildung() const;

    const QString &AusbildungOID() const { return FAusbildungOID; }
    void SetAusbildungOID(const QString &v);
    int Klassen() const { return FKlassen; }
    void SetKlassen(int v);
    TDateTime Abgabedatum() const { return FAbgabedatum; }
    void SetAbgabedatum(TDateTime v);
    TDateTime Genehmigungsdatum() const { return FGenehmigungsdatum; }
    void SetGenehmigungsdatum(TDateTime v);
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v);

    /// An approval date is set (0 and NoDate mean none).
    bool Genehmigt() const;
    /// Whole days from heute until one calendar year after the approval; negative once the
    /// approval has run out. 0 without approval.
    int Restgueltigkeit(TDateTime heute) const;

private:
    QString FAusbildungOID;
    int FKlassen = 0;
    TDateTime FAbgabedatum;
    TDateTime FGenehmigungsdatum = 0; // not approved
    QString FBemerkung;
    mutable QPointer<TAusbildung> FAusbildung;
};

class TLandratsamtsantragList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLandratsamtsantragList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TLandratsamtsantrag *Items(int index) const { return ItemAs<TLandratsamtsantrag>(index); }
    void Add(TLandratsamtsantrag *item) { TPerObjList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TLandratsamtsantrag::staticMetaObject; }

    /// The submission dates read, both ends included; set before the read.
    TDateTime DatumVon() const { return FDatumVon; }
    void SetDatumVon(TDateTime v) { FDatumVon = v; }
    TDateTime DatumBis() const { return FDatumBis; }
    void SetDatumBis(TDateTime v) { FDatumBis = v; }

private:
    TDateTime FDatumVon = 0;
    TDateTime FDatumBis = 0;
};
