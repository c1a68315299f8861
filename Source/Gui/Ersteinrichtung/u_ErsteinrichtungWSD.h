#pragma once
// The data of the first-run wizard's pages: the school's name and address, the
// administrator, the options of the built-in theory curriculum and the two sample training
// types. Each validates itself (showing
// its problems as one list) and writes itself to the database.
#include "Gui/Customs/u_CustomWizard.h"
#include "Models/u_InstallationBOM.h"

#include <QStringList>

/// The common part: the problems a page collects, shown under one header.
class TWSDErsteinrichtung : public TBaseWizardSourceData
{
    Q_OBJECT
public:
    using TBaseWizardSourceData::TBaseWizardSourceData;
    /// Shows the problems of CollectProblems as an error list; true when there are none.
    bool Validate() override;
    /// The German problems of the page; empty when it is valid.
    virtual QStringList CollectProblems() const { return {}; }
    /// What SaveData stores, as the cancel question names it once stored.
    virtual QString Bezeichnung() const = 0;
    /// SaveData ran through; the wizard does not save the page twice.
    bool Saved = false;
};

/// The installation's identity: the own branch's name and address, telephone and e-mail.
class TWSDFahrschule : public TWSDErsteinrichtung
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Strasse READ Strasse WRITE SetStrasse)
    Q_PROPERTY(QString PLZ READ PLZ WRITE SetPLZ)
    Q_PROPERTY(QString Ort READ Ort WRITE SetOrt)
    Q_PROPERTY(QString Telefon READ Telefon WRITE SetTelefon)
    Q_PROPERTY(QString EMail READ EMail WRITE SetEMail)
public:
    /// Starts with the identity stored so far (empty when it cannot be read).
    explicit TWSDFahrschule(QObject *parent = nullptr);
    const QString &Name() const { return F.Name; }
    void SetName(const QString &value) { F.Name = value; }
    const QString &Strasse() const { return F.Strasse; }
    void SetStrasse(const QString &value) { F.Strasse = value; }
    const QString &PLZ() const { return F.PLZ; }
    void SetPLZ(const QString &value) { F.PLZ = value; }
    const QString &Ort() const { return F.Ort; }
    void SetOrt(const QString &value) { F.Ort = value; }
    const QString &Telefon() const { return F.Telefon; }
    void SetTelefon(const QString &value) { F.Telefon = value; }
    const QString &EMail() const { return F.EMail; }
    void SetEMail(const QString &value) { F.EMail = value; }

    QStringList CollectProblems() const override;
    /// Stores the identity, then the running program takes it over: settings, the branch
    /// list and the branch boxes.
    void SaveData() override;
    QString Bezeichnung() const override
    {
        return QStringLiteral("der Name und die Anschrift der Fahrschule");
    }

private:
    TFahrschulIdentitaet F;
};

class TWSDAdminBenutzer : public TWSDErsteinrichtung
{
    Q_OBJECT
    Q_PROPERTY(QString Passwort1 READ Passwort1 WRITE SetPasswort1)
    Q_PROPERTY(QString Passwort2 READ Passwort2 WRITE SetPasswort2)
public:
    /// The OID of the administrator the wizard creates.
    static constexpr auto AdminBenutzerOID = u"DEF000000B000101";

    explicit TWSDAdminBenutzer(QObject *parent = nullptr);
    const QString &Nachname() const { return FNachname; }
    const QString &Anmeldename() const { return FAnmeldename; }
    const QString &Passwort1() const { return FPasswort1; }
    void SetPasswort1(const QString &value) { FPasswort1 = value; }
    const QString &Passwort2() const { return FPasswort2; }
    void SetPasswort2(const QString &value) { FPasswort2 = value; }
    const QString &BenutzerrechtName() const { return FBenutzerrechtName; }
    const QString &BenutzerrechtOID() const { return FBenutzerrechtOID; }

    QStringList CollectProblems() const override;
    /// The user "Administrator" with the administrator profile and the digest of Passwort1.
    void SaveData() override;
    QString Bezeichnung() const override { return QStringLiteral("der Benutzer \"Administrator\""); }

private:
    QString FNachname;
    QString FAnmeldename;
    QString FPasswort1;
    QString FPasswort2;
    QString FBenutzerrechtName;
    QString FBenutzerrechtOID;
};

/// The organisation's master password: the master administrator's login and the secret that
/// keys the exchange between the branches. A branch takes its head office's over instead; an
/// installation that has one already keeps it unless the page is ticked.
class TWSDMasterPasswort : public TWSDErsteinrichtung
{
    Q_OBJECT
    Q_PROPERTY(QString Passwort1 READ Passwort1 WRITE SetPasswort1)
    Q_PROPERTY(QString Passwort2 READ Passwort2 WRITE SetPasswort2)
public:
    explicit TWSDMasterPasswort(QObject *parent = nullptr);
    ~TWSDMasterPasswort() override;
    const QString &Passwort1() const { return FPasswort1; }
    void SetPasswort1(const QString &value) { FPasswort1 = value; }
    const QString &Passwort2() const { return FPasswort2; }
    void SetPasswort2(const QString &value) { FPasswort2 = value; }
    /// The installation had a master password when the wizard started.
    bool Vorhanden() const { return FVorhanden; }

    QStringList CollectProblems() const override;
    /// Stores the digest of Passwort1 (never the password) and forgets both fields.
    void SaveData() override;
    QString Bezeichnung() const override { return QStringLiteral("das Master-Passwort"); }

private:
    QString FPasswort1;
    QString FPasswort2;
    bool FVorhanden = false;
};

class TWSDTheoriethemen : public TWSDErsteinrichtung
{
    Q_OBJECT
    Q_PROPERTY(bool Grundstoff READ Grundstoff WRITE SetGrundstoff)
    Q_PROPERTY(bool KlasseAx12M READ KlasseAx12M WRITE SetKlasseAx12M)
    Q_PROPERTY(bool KlasseB READ KlasseB WRITE SetKlasseB)
    Q_PROPERTY(bool KlasseCx1 READ KlasseCx1 WRITE SetKlasseCx1)
    Q_PROPERTY(bool KlasseCE READ KlasseCE WRITE SetKlasseCE)
    Q_PROPERTY(bool KlasseDx1 READ KlasseDx1 WRITE SetKlasseDx1)
    Q_PROPERTY(bool KlasseL READ KlasseL WRITE SetKlasseL)
    Q_PROPERTY(bool KlasseT READ KlasseT WRITE SetKlasseT)
public:
    /// One class check box: its property, caption and the classes (bits) it stands for.
    struct TKlassenGruppe
    {
        const char *Property;
        const char16_t *Caption;
        int Klassen;
    };
    static const TKlassenGruppe KlassenGruppen[7];

    using TWSDErsteinrichtung::TWSDErsteinrichtung;
    bool Grundstoff() const { return FGrundstoff; }
    void SetGrundstoff(bool value) { FGrundstoff = value; }
    bool KlasseAx12M() const { return FKlasseAx12M; }
    void SetKlasseAx12M(bool value) { FKlasseAx12M = value; }
    bool KlasseB() const { return FKlasseB; }
    void SetKlasseB(bool value) { FKlasseB = value; }
    bool KlasseCx1() const { return FKlasseCx1; }
    void SetKlasseCx1(bool value) { FKlasseCx1 = value; }
    bool KlasseCE() const { return FKlasseCE; }
    void SetKlasseCE(bool value) { FKlasseCE = value; }
    bool KlasseDx1() const { return FKlasseDx1; }
    void SetKlasseDx1(bool value) { FKlasseDx1 = value; }
    bool KlasseL() const { return FKlasseL; }
    void SetKlasseL(bool value) { FKlasseL = value; }
    bool KlasseT() const { return FKlasseT; }
    void SetKlasseT(bool value) { FKlasseT = value; }

    /// The classes of every ticked class box.
    int Klassen() const;
    /// Stores {Grundstoff, Klassen} in the options row of the theory topics.
    void SaveData() override;
    QString Bezeichnung() const override { return QStringLiteral("die Auswahl der Theoriethemen"); }

private:
    bool FGrundstoff = true;
    bool FKlasseAx12M = true;
    bool FKlasseB = true;
    bool FKlasseCx1 = true;
    bool FKlasseCE = true;
    bool FKlasseDx1 = true;
    bool FKlasseL = true;
    bool FKlasseT = true;
};

class TWSDAusbildungsarten : public TWSDErsteinrichtung
{
    Q_OBJECT
    Q_PROPERTY(QString AA1_Name READ AA1_Name WRITE SetAA1_Name)
    Q_PROPERTY(bool AA1_SaveSetting READ AA1_SaveSetting WRITE SetAA1_SaveSetting)
    Q_PROPERTY(QString AA2_Name READ AA2_Name WRITE SetAA2_Name)
    Q_PROPERTY(bool AA2_SaveSetting READ AA2_SaveSetting WRITE SetAA2_SaveSetting)
public:
    /// The fixed values of a sample training type.
    struct TVorlage
    {
        const char16_t *Name;
        int Mindestalter;
        int Praxisvorlauf;
        int Theorievorlauf;
        const char16_t *AusbildungsvertragOID;
        const char16_t *Zusatzvertrag1OID;
        const char16_t *OID;
    };
    static const TVorlage Vorlagen[2];

    explicit TWSDAusbildungsarten(QObject *parent = nullptr);
    const QString &AA1_Name() const { return FName[0]; }
    void SetAA1_Name(const QString &value) { FName[0] = value; }
    bool AA1_SaveSetting() const { return FSave[0]; }
    void SetAA1_SaveSetting(bool value) { FSave[0] = value; }
    const QString &AA2_Name() const { return FName[1]; }
    void SetAA2_Name(const QString &value) { FName[1] = value; }
    bool AA2_SaveSetting() const { return FSave[1]; }
    void SetAA2_SaveSetting(bool value) { FSave[1] = value; }

    /// Both names are tested, whether their type is to be created or not.
    QStringList CollectProblems() const override;
    /// Creates the ticked types in one run.
    void SaveData() override;
    QString Bezeichnung() const override { return QStringLiteral("die Ausbildungsarten"); }

private:
    QString FName[2];
    bool FSave[2] = { true, true };
};
