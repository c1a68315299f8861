#pragma once
// Training vehicles. Like instructors they are read in two stages: the list read (posPK)
// and a vehicle's own read of the remaining columns (posClean).
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

class TFahrzeug : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Bezeichnung READ Bezeichnung WRITE SetBezeichnung)
    Q_PROPERTY(QString Hersteller READ Hersteller WRITE SetHersteller)
    Q_PROPERTY(QString Fahrzeugtyp READ Fahrzeugtyp WRITE SetFahrzeugtyp)
    Q_PROPERTY(QString Kennzeichen READ Kennzeichen WRITE SetKennzeichen)
    Q_PROPERTY(QString SchluesselNr READ SchluesselNr WRITE SetSchluesselNr)
    Q_PROPERTY(QString FahrgestellNr READ FahrgestellNr WRITE SetFahrgestellNr)
    Q_PROPERTY(TDateTime Erstzulassung READ Erstzulassung WRITE SetErstzulassung)
    Q_PROPERTY(int Klassen READ Klassen WRITE SetKlassen)
    Q_PROPERTY(int IdxNummer READ IdxNummer WRITE SetIdxNummer)
public:
    Q_INVOKABLE explicit TFahrzeug(QObject *owner = nullptr);

    /// The designation, then the plate in parentheses when set.
    QString Caption() const override;

    /// One more than the highest index number (1 for none); 0 when it cannot be read.
    static int GetNextIdxNummer();
    /// Index numbers may repeat.
    bool IsIdxNummerUnique() const { return true; }
    /// False while practical lessons or planned lessons name the vehicle, or when that cannot be counted.
    bool CanDelete(bool showMessage) const;

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v) { SetDirtyField(*this, FAktiv, v); }
    const QString &Bezeichnung() const { return FBezeichnung; }
    void SetBezeichnung(const QString &v) { SetDirtyField(*this, FBezeichnung, v); }
    const QString &Hersteller() const { return FHersteller; }
    void SetHersteller(const QString &v) { SetDirtyField(*this, FHersteller, v); }
    const QString &Fahrzeugtyp() const { return FFahrzeugtyp; }
    void SetFahrzeugtyp(const QString &v) { SetDirtyField(*this, FFahrzeugtyp, v); }
    const QString &Kennzeichen() const { return FKennzeichen; }
    void SetKennzeichen(const QString &v) { SetDirtyField(*this, FKennzeichen, v); }
    const QString &SchluesselNr() const { return FSchluesselNr; }
    void SetSchluesselNr(const QString &v) { SetDirtyField(*this, FSchluesselNr, v); }
    const QString &FahrgestellNr() const { return FFahrgestellNr; }
    void SetFahrgestellNr(const QString &v) { SetDirtyField(*this, FFahrgestellNr, v); }
    TDateTime Erstzulassung() const { return FErstzulassung; }
    void SetErstzulassung(TDateTime v) { SetDirtyField(*this, FErstzulassung, v); }
    int Klassen() const { return FKlassen; }
    void SetKlassen(int v) { SetDirtyField(*this, FKlassen, v); }
    int IdxNummer() const { return FIdxNummer; }
    void SetIdxNummer(int v) { SetDirtyField(*this, FIdxNummer, v); }

private:
    bool FAktiv = true;
    QString FBezeichnung;
    QString FHersteller;
    QString FFahrzeugtyp;
    QString FKennzeichen;
    QString FSchluesselNr;
    QString FFahrgestellNr;
    TDateTime FErstzulassung = 0;
    int FKlassen = 0;
    int FIdxNummer = 0;
};

class TFahrzeugList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFahrzeugList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TFahrzeug *GetItems(int index) const { return ItemAs<TFahrzeug>(index); }
    const QMetaObject *GetItemClass() const override { return &TFahrzeug::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("FAHRZEUG"); }

    /// By index number, vehicles without one last; equal numbers by designation, ignoring case.
    void SortByIdxNummer();
};
