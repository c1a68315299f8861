#pragma once
// Program users: login name, password digest, rights profile, and a check value that
// ties the record together so that a row edited outside the program is refused at login.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

class TBenutzer : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Vorname READ Vorname WRITE SetVorname)
    Q_PROPERTY(QString Nachname READ Nachname WRITE SetNachname)
    Q_PROPERTY(QString Anmeldename READ Anmeldename WRITE SetAnmeldename)
    Q_PROPERTY(QString PasswortHash READ PasswortHash WRITE SetPasswortHash)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(QString BenutzerrechtOID READ BenutzerrechtOID WRITE SetBenutzerrechtOID)
public:
    /// PBKDF2 rounds of a new digest.
    static constexpr int PasswortHashIterations = 600000;

    Q_INVOKABLE explicit TBenutzer(QObject *owner = nullptr);

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool value) { SetDirtyField(*this, FAktiv, value); }
    const QString &Vorname() const { return FVorname; }
    void SetVorname(const QString &value) { SetDirtyField(*this, FVorname, value); }
    const QString &Nachname() const { return FNachname; }
    void SetNachname(const QString &value) { SetDirtyField(*this, FNachname, value); }
    const QString &Anmeldename() const { return FAnmeldename; }
    void SetAnmeldename(const QString &value) { SetDirtyField(*this, FAnmeldename, value); }
    const QString &PasswortHash() const { return FPasswortHash; }
    void SetPasswortHash(const QString &value) { SetDirtyField(*this, FPasswortHash, value); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &value) { SetDirtyField(*this, FBemerkung, value); }
    const QString &BenutzerrechtOID() const { return FBenutzerrechtOID; }
    void SetBenutzerrechtOID(const QString &value) { SetDirtyField(*this, FBenutzerrechtOID, value); }

    /// The record check value: upper 32 bits 0, lower 32 bits the CRC of CalcPruefsumme.
    qint64 PruefsummeDBF() const { return FPruefsummeDBF; }
    void SetPruefsummeDBF(qint64 value) { SetDirtyField(*this, FPruefsummeDBF, value); }

    /// "Nachname, Vorname", or the one that is set.
    QString Caption() const override;

    /// A new digest of password: "$pbkdf2-sha256$<rounds>$<salt>$<key>" with a random
    /// salt. An empty password leaves hash untouched.
    static void CalcPasswortHash(const QString &password, QString &hash);
    /// The digest of password with a given salt and number of rounds.
    static QString MakePasswortHash(const QString &password, const QByteArray &salt, int iterations);
    /// The rounds of a salted digest; 0 for any other text (empty, the earlier form, damaged).
    static int PasswortHashRounds(const QString &hash);
    /// The digest of earlier program versions: MD5 of the Windows-1252 bytes, Base64.
    static QString CalcLegacyPasswortHash(const QString &password);
    /// True when password matches PasswortHash (either form); an empty PasswortHash
    /// matches only the empty password.
    bool CheckPasswort(const QString &password) const;
    /// True when PasswortHash is still in the unsalted form of earlier versions.
    bool IsLegacyPasswortHash() const;
    /// After a successful login with a digest of the earlier form: replaces it by a new
    /// digest of password and renews the check value. True when the user must be saved.
    bool UpgradePasswortHash(const QString &password);

    /// The CRC over the OID, rights profile, password digest and active flag. Raises
    /// when the user has no OID yet (a programming error).
    quint32 CalcPruefsumme() const;
    void UpdatePruefsumme();
    bool IsPruefsummeGueltig() const;
    bool HasBenutzerrecht() const;

    /// Every published value and the check value are equal; the OID is not compared.
    bool Equals(const TPerObjAbs *other) const;

protected:
    /// "ObjectOID", then "PruefsummeDBF" (always written).
    void WriteDefinedProperties(TComponentWriter &writer) const override;
    bool ReadDefinedProperty(const QString &name, TComponentReader &reader) override;

private:
    bool FAktiv = true;
    QString FVorname;
    QString FNachname;
    QString FAnmeldename;
    QString FPasswortHash;
    QString FBemerkung;
    QString FBenutzerrechtOID;
    qint64 FPruefsummeDBF = 0;
};

class TBenutzerList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBenutzerList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TBenutzer *GetItems(int index) const { return ItemAs<TBenutzer>(index); }
    void Add(TBenutzer *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TBenutzer::staticMetaObject; }
    /// A user of the list other than the one with exceptOID whose login name equals name
    /// (without regard to case and surrounding blanks); nullptr when none.
    const TBenutzer *FindAnmeldename(const QString &name, const QString &exceptOID) const;
};
