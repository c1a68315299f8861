#pragma once
// Branches of the school. Name and address are written by the branch's own installation
// (set-up, first-run wizard) and reach the other branches with the exchange data; the branch
// dialog shows them read-only and keeps phone, mail, web and bank data.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"

#include <memory>

class TFahrschule : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Strasse READ Strasse WRITE SetStrasse)
    Q_PROPERTY(QString StrasseZusatz READ StrasseZusatz WRITE SetStrasseZusatz)
    Q_PROPERTY(QString PLZ READ PLZ WRITE SetPLZ)
    Q_PROPERTY(QString Ort READ Ort WRITE SetOrt)
    Q_PROPERTY(QString Telefon1 READ Telefon1 WRITE SetTelefon1)
    Q_PROPERTY(QString Telefon2 READ Telefon2 WRITE SetTelefon2)
    Q_PROPERTY(QString Mobiltelefon READ Mobiltelefon WRITE SetMobiltelefon)
    Q_PROPERTY(QString Telefax READ Telefax WRITE SetTelefax)
    Q_PROPERTY(QString EMail READ EMail WRITE SetEMail)
    Q_PROPERTY(QString Homepage READ Homepage WRITE SetHomepage)
    Q_PROPERTY(QString Kreditinstitut READ Kreditinstitut WRITE SetKreditinstitut)
    Q_PROPERTY(QString Zweigstelle READ Zweigstelle WRITE SetZweigstelle)
    Q_PROPERTY(QString Bankleitzahl READ Bankleitzahl WRITE SetBankleitzahl)
    Q_PROPERTY(QString Kontonummer READ Kontonummer WRITE SetKontonummer)
    Q_PROPERTY(bool Zentrale READ Zentrale WRITE SetZentrale)
public:
    Q_INVOKABLE explicit TFahrschule(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    /// "Name (PLZ Ort)", also when parts are empty.
    QString Caption() const override;
    /// "Name, Strasse (Zusatz), PLZ Ort"; the street part only when a street is set.
    QString GetNameMitAnschrift() const;

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v) { SetDirtyField(*this, FAktiv, v); }
    const QString &Name() const { return FName; }
    void SetName(const QString &v) { SetDirtyField(*this, FName, v); }
    const QString &Strasse() const { return FStrasse; }
    void SetStrasse(const QString &v) { SetDirtyField(*this, FStrasse, v); }
    const QString &StrasseZusatz() const { return FStrasseZusatz; }
    void SetStrasseZusatz(const QString &v) { SetDirtyField(*this, FStrasseZusatz, v); }
    const QString &PLZ() const { return FPLZ; }
    void SetPLZ(const QString &v) { SetDirtyField(*this, FPLZ, v); }
    const QString &Ort() const { return FOrt; }
    void SetOrt(const QString &v) { SetDirtyField(*this, FOrt, v); }
    const QString &Telefon1() const { return FTelefon1; }
    void SetTelefon1(const QString &v) { SetDirtyField(*this, FTelefon1, v); }
    const QString &Telefon2() const { return FTelefon2; }
    void SetTelefon2(const QString &v) { SetDirtyField(*this, FTelefon2, v); }
    const QString &Mobiltelefon() const { return FMobiltelefon; }
    void SetMobiltelefon(const QString &v) { SetDirtyField(*this, FMobiltelefon, v); }
    const QString &Telefax() const { return FTelefax; }
    void SetTelefax(const QString &v) { SetDirtyField(*this, FTelefax, v); }
    const QString &EMail() const { return FEMail; }
    void SetEMail(const QString &v) { SetDirtyField(*this, FEMail, v); }
    const QString &Homepage() const { return FHomepage; }
    void SetHomepage(const QString &v) { SetDirtyField(*this, FHomepage, v); }
    const QString &Kreditinstitut() const { return FKreditinstitut; }
    void SetKreditinstitut(const QString &v) { SetDirtyField(*this, FKreditinstitut, v); }
    const QString &Zweigstelle() const { return FZweigstelle; }
    void SetZweigstelle(const QString &v) { SetDirtyField(*this, FZweigstelle, v); }
    const QString &Bankleitzahl() const { return FBankleitzahl; }
    void SetBankleitzahl(const QString &v) { SetDirtyField(*this, FBankleitzahl, v); }
    const QString &Kontonummer() const { return FKontonummer; }
    void SetKontonummer(const QString &v) { SetDirtyField(*this, FKontonummer, v); }
    bool Zentrale() const { return FZentrale; }
    void SetZentrale(bool v) { SetDirtyField(*this, FZentrale, v); }

private:
    bool FAktiv = true;
    QString FName;
    QString FStrasse;
    QString FStrasseZusatz;
    QString FPLZ;
    QString FOrt;
    QString FTelefon1;
    QString FTelefon2;
    QString FMobiltelefon;
    QString FTelefax;
    QString FEMail;
    QString FHomepage;
    QString FKreditinstitut;
    QString FZweigstelle;
    QString FBankleitzahl;
    QString FKontonummer;
    bool FZentrale = false;
};

class TFahrschuleList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFahrschuleList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TFahrschule *GetItems(int index) const { return ItemAs<TFahrschule>(index); }
    const QMetaObject *GetItemClass() const override { return &TFahrschule::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("FAHRSCHULE"); }

    /// Every row of the table, and the installation's own branch also before it has a row.
    void Read() override;

    /// Appends an entry (not yet read, posEmpty) unless one with that OID is there; its
    /// first save inserts its row.
    TFahrschule *AddBranch(const QString &oid, const QString &name);
    /// The installation's own branch from the installation identity, when it is set.
    void AddInstallationBranch();
};

/// The exchange record of the branch oid as the branch list has it (the own branch also before
/// it has a row); empty when there is none. zentrale marks it as the head office.
QByteArray BranchRecord(const QString &oid, bool zentrale = false);
/// The branch of an exchange record made by BranchRecord. Raises EReadError when the bytes are
/// no branch's record or carry no valid OID.
std::unique_ptr<TFahrschule> BranchFromRecord(const QByteArray &record);
