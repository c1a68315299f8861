#pragma once
// Learners, their trainings, and what a training holds: theory lessons, practical
// lessons, exams, cost items and invoices.
#include "Models/u_CustomObjects.h"
#include "Models/u_MasterRowUses.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class TAusbildung;
class TAusbildungsart;
class TKlasseVorhandenList;

/// The sort offset of a cost-item category: "G" 0, "F" 100000, "P" 200000, "K" 300000, else 0.
int KostenpostenKategorieSortOffset(const QString &kategorie);
/// The account's day index: the whole days since 31 December 1999.
int KostenpostenPosIndex(TDateTime datum);

// --- learner -------------------------------------------------------------------------------

class TFahrschueler : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records and report fields.
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Anrede READ Anrede WRITE SetAnrede)
    Q_PROPERTY(QString Vorname READ Vorname WRITE SetVorname)
    Q_PROPERTY(QString Nachname READ Nachname WRITE SetNachname)
    Q_PROPERTY(QString Geburtsname READ Geburtsname WRITE SetGeburtsname)
    Q_PROPERTY(QString SpitzName READ SpitzName WRITE SetSpitzName)
    Q_PROPERTY(QString Strasse READ Strasse WRITE SetStrasse)
    Q_PROPERTY(QString StrasseZusatz READ StrasseZusatz WRITE SetStrasseZusatz)
    Q_PROPERTY(QString PLZ READ PLZ WRITE SetPLZ)
    Q_PROPERTY(QString Ort READ Ort WRITE SetOrt)
    Q_PROPERTY(TDateTime Geburtsdatum READ Geburtsdatum WRITE SetGeburtsdatum)
    Q_PROPERTY(QString Geburtsort READ Geburtsort WRITE SetGeburtsort)
    Q_PROPERTY(QString Geschlecht READ Geschlecht WRITE SetGeschlecht)
    Q_PROPERTY(QString Familienstand READ Familienstand WRITE SetFamilienstand)
    Q_PROPERTY(QString Staatsangehoerigkeit READ Staatsangehoerigkeit WRITE SetStaatsangehoerigkeit)
    Q_PROPERTY(QString Beruf READ Beruf WRITE SetBeruf)
    Q_PROPERTY(QString Telefon1 READ Telefon1 WRITE SetTelefon1)
    Q_PROPERTY(QString Telefon2 READ Telefon2 WRITE SetTelefon2)
    Q_PROPERTY(QString Mobiltelefon READ Mobiltelefon WRITE SetMobiltelefon)
    Q_PROPERTY(QString Telefax READ Telefax WRITE SetTelefax)
    Q_PROPERTY(QString EMail READ EMail WRITE SetEMail)
    Q_PROPERTY(bool Sehhilfe READ Sehhilfe WRITE SetSehhilfe)
    Q_PROPERTY(TDateTime ErsteHilfe READ ErsteHilfe WRITE SetErsteHilfe)
    Q_PROPERTY(TDateTime Sofortmassnahmen READ Sofortmassnahmen WRITE SetSofortmassnahmen)
    Q_PROPERTY(QString KK_Kartentyp READ KK_Kartentyp WRITE SetKK_Kartentyp)
    Q_PROPERTY(QString KK_Kartennummer READ KK_Kartennummer WRITE SetKK_Kartennummer)
    // the card check code is for the forms only: never stored, never exchanged
    Q_PROPERTY(QString KK_Pruefnummer READ KK_Pruefnummer WRITE SetKK_Pruefnummer STORED false)
    Q_PROPERTY(TDateTime KK_GueltigBis READ KK_GueltigBis WRITE SetKK_GueltigBis)
    Q_PROPERTY(QString KK_Inhaber READ KK_Inhaber WRITE SetKK_Inhaber)
    Q_PROPERTY(QString KK_Strasse READ KK_Strasse WRITE SetKK_Strasse)
    Q_PROPERTY(QString KK_PLZ READ KK_PLZ WRITE SetKK_PLZ)
    Q_PROPERTY(QString KK_Ort READ KK_Ort WRITE SetKK_Ort)
    Q_PROPERTY(QString LS_Inhaber READ LS_Inhaber WRITE SetLS_Inhaber)
    Q_PROPERTY(QString LS_Strasse READ LS_Strasse WRITE SetLS_Strasse)
    Q_PROPERTY(QString LS_PLZ READ LS_PLZ WRITE SetLS_PLZ)
    Q_PROPERTY(QString LS_Ort READ LS_Ort WRITE SetLS_Ort)
    Q_PROPERTY(QString LS_Kreditinstitut READ LS_Kreditinstitut WRITE SetLS_Kreditinstitut)
    Q_PROPERTY(QString LS_Kontonummer READ LS_Kontonummer WRITE SetLS_Kontonummer)
    Q_PROPERTY(QString LS_BLZ READ LS_BLZ WRITE SetLS_BLZ)
    Q_PROPERTY(TDateTime Anlegedatum READ Anlegedatum WRITE SetAnlegedatum)
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(QString KlassenVorhanden READ KlassenVorhanden WRITE SetKlassenVorhanden)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    Q_INVOKABLE explicit TFahrschueler(QObject *owner = nullptr);
    ~TFahrschueler() override;

    /// "Nachname, Vorname (SpitzName)".
    QString Caption() const override;
    QString RowReadGroup() const override { return QStringLiteral("READ_FAHRSCHUELER_DATA"); }
    /// "Nachname, Vorname" without the nickname.
    QString GetName() const;
    /// The one-line address.
    QString GetAnschrift() const;
    /// The held classes, created on first use.
    TKlasseVorhandenList &GetKlassenVorhandenList();
    /// Fills the held classes from KlassenVorhanden.
    void LoadKlassenVorhanden();

    /// The learner's trainings in the database, active or not.
    int CountAusbildungenInDB() const;
    /// The learner's trainings in the cached training list, which is not read first.
    int CountAusbildungenInList() const;
    /// Rebuilds the learner's active trainings from the cached training list (read when needed).
    void UpdateAktiveAusbildungen();
    bool HasEineAktiveAusbildung();
    /// The first active training; nil when none.
    TAusbildung *GetAktiveAusbildung();
    /// Invokable: the learner accounts reach it by name.
    Q_INVOKABLE QString GetAktiveAusbildungOID();

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v);
    const QString &Anrede() const { return FAnrede; }
    void SetAnrede(const QString &v);
    const QString &Vorname() const { return FVorname; }
    void SetVorname(const QString &v);
    const QString &Nachname() const { return FNachname; }
    void SetNachname(const QString &v);
    const QString &Geburtsname() const { return FGeburtsname; }
    void SetGeburtsname(const QString &v);
    const QString &SpitzName() const { return FSpitzName; }
    void SetSpitzName(const QString &v);
    const QString &Strasse() const { return FStrasse; }
    void SetStrasse(const QString &v);
    const QString &StrasseZusatz() const { return FStrasseZusatz; }
    void SetStrasseZusatz(const QString &v);
    const QString &PLZ() const { return FPLZ; }
    void SetPLZ(const QString &v);
    const QString &Ort() const { return FOrt; }
    void SetOrt(const QString &v);
    TDateTime Geburtsdatum() const { return FGeburtsdatum; }
    void SetGeburtsdatum(TDateTime v);
    const QString &Geburtsort() const { return FGeburtsort; }
    void SetGeburtsort(const QString &v);
    const QString &Geschlecht() const { return FGeschlecht; }
    void SetGeschlecht(const QString &v);
    const QString &Familienstand() const { return FFamilienstand; }
    void SetFamilienstand(const QString &v);
    const QString &Staatsangehoerigkeit() const { return FStaatsangehoerigkeit; }
    void SetStaatsangehoerigkeit(const QString &v);
    const QString &Beruf() const { return FBeruf; }
    void SetBeruf(const QString &v);
    const QString &Telefon1() const { return FTelefon1; }
    void SetTelefon1(const QString &v);
    const QString &Telefon2() const { return FTelefon2; }
    void SetTelefon2(const QString &v);
    const QString &Mobiltelefon() const { return FMobiltelefon; }
    void SetMobiltelefon(const QString &v);
    const QString &Telefax() const { return FTelefax; }
    void SetTelefax(const QString &v);
    const QString &EMail() const { return FEMail; }
    void SetEMail(const QString &v);
    bool Sehhilfe() const { return FSehhilfe; }
    void SetSehhilfe(bool v);
    TDateTime ErsteHilfe() const { return FErsteHilfe; }
    void SetErsteHilfe(TDateTime v);
    TDateTime Sofortmassnahmen() const { return FSofortmassnahmen; }
    void SetSofortmassnahmen(TDateTime v);
    const QString &KK_Kartentyp() const { return FKK_Kartentyp; }
    void SetKK_Kartentyp(const QString &v);
    const QString &KK_Kartennummer() const { return FKK_Kartennummer; }
    void SetKK_Kartennummer(const QString &v);
    const QString &KK_Pruefnummer() const { return FKK_Pruefnummer; }
    void SetKK_Pruefnummer(const QString &v) { FKK_Pruefnummer = v; }
    TDateTime KK_GueltigBis() const { return FKK_GueltigBis; }
    void SetKK_GueltigBis(TDateTime v);
    const QString &KK_Inhaber() const { return FKK_Inhaber; }
    void SetKK_Inhaber(const QString &v);
    const QString &KK_Strasse() const { return FKK_Strasse; }
    void SetKK_Strasse(const QString &v);
    const QString &KK_PLZ() const { return FKK_PLZ; }
    void SetKK_PLZ(const QString &v);
    const QString &KK_Ort() const { return FKK_Ort; }
    void SetKK_Ort(const QString &v);
    const QString &LS_Inhaber() const { return FLS_Inhaber; }
    void SetLS_Inhaber(const QString &v);
    const QString &LS_Strasse() const { return FLS_Strasse; }
    void SetLS_Strasse(const QString &v);
    const QString &LS_PLZ() const { return FLS_PLZ; }
    void SetLS_PLZ(const QString &v);
    const QString &LS_Ort() const { return FLS_Ort; }
    void SetLS_Ort(const QString &v);
    const QString &LS_Kreditinstitut() const { return FLS_Kreditinstitut; }
    void SetLS_Kreditinstitut(const QString &v);
    const QString &LS_Kontonummer() const { return FLS_Kontonummer; }
    void SetLS_Kontonummer(const QString &v);
    const QString &LS_BLZ() const { return FLS_BLZ; }
    void SetLS_BLZ(const QString &v);
    TDateTime Anlegedatum() const { return FAnlegedatum; }
    void SetAnlegedatum(TDateTime v);
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &v);
    const QString &KlassenVorhanden() const { return FKlassenVorhanden; }
    void SetKlassenVorhanden(const QString &v);
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v);

private:
    bool FAktiv = true;
    QString FAnrede;
    QString FVorname;
    QString FNachname;
    QString FGeburtsname;
    QString FSpitzName;
    QString FStrasse;
    QString FStrasseZusatz;
    QString FPLZ;
    QString FOrt;
    TDateTime FGeburtsdatum = 0;
    QString FGeburtsort;
    QString FGeschlecht = QStringLiteral("N");
    QString FFamilienstand = QStringLiteral("L");
    QString FStaatsangehoerigkeit;
    QString FBeruf;
    QString FTelefon1;
    QString FTelefon2;
    QString FMobiltelefon;
    QString FTelefax;
    QString FEMail;
    bool FSehhilfe = false;
    TDateTime FErsteHilfe = 0;
    TDateTime FSofortmassnahmen = 0;
    QString FKK_Kartentyp;
    QString FKK_Kartennummer;
    QString FKK_Pruefnummer;
    TDateTime FKK_GueltigBis = 0;
    QString FKK_Inhaber;
    QString FKK_Strasse;
    QString FKK_PLZ;
    QString FKK_Ort;
    QString FLS_Inhaber;
    QString FLS_Strasse;
    QString FLS_PLZ;
    QString FLS_Ort;
    QString FLS_Kreditinstitut;
    QString FLS_Kontonummer;
    QString FLS_BLZ;
    TDateTime FAnlegedatum = 0;
    QString FFahrschuleOID;
    QString FKlassenVorhanden;
    QString FBemerkung;
    TKlasseVorhandenList *FKlassenVorhandenList = nullptr;
    QList<QPointer<TAusbildung>> FAktiveAusbildungen;
};

class TFahrschuelerList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFahrschuelerList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TFahrschueler *Items(int index) const { return ItemAs<TFahrschueler>(index); }
    void Add(TFahrschueler *item) { TPerObjList::Add(item); }
    const QMetaObject *GetItemClass() const override;
    QString GetVersionName() const override { return QStringLiteral("FAHRSCHUELER"); }
};

// --- lists held by a training ----------------------------------------------------------------

/// A list of a training's details. Owned by a training, it is keyed by the training's OID.
class TAusbildungDetailList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAusbildungDetailList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    /// The owner's OID when the list has an owner, else its own.
    QString ListOID() const;

protected:
    /// Keyed by ListOID.
    std::unique_ptr<TCustomDBObjectList> NewReadList() const override;
};

class TTheorieunterricht : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(QString TheoriethemaOID READ TheoriethemaOID WRITE SetTheoriethemaOID)
    Q_PROPERTY(QString FahrlehrerOID READ FahrlehrerOID WRITE SetFahrlehrerOID)
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
    Q_PROPERTY(int Dauer READ Dauer WRITE SetDauer)
public:
    Q_INVOKABLE explicit TTheorieunterricht(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    /// The owning training, else the cached training with AusbildungOID; nil when none.
    TAusbildung *GetAusbildung() const;
    /// Same topic, branch, instructor, start and length; the training is not compared.
    bool IsSameAs(const TTheorieunterricht *other) const;
    const QString &AusbildungOID() const { return FAusbildungOID; }
    void SetAusbildungOID(const QString &v);
    const QString &TheoriethemaOID() const { return FTheoriethemaOID; }
    void SetTheoriethemaOID(const QString &v);
    const QString &FahrlehrerOID() const { return FFahrlehrerOID; }
    void SetFahrlehrerOID(const QString &v);
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &v);
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime v);
    int Dauer() const { return FDauer; }
    void SetDauer(int v);

private:
    QString FAusbildungOID;
    QString FTheoriethemaOID;
    QString FFahrlehrerOID;
    QString FFahrschuleOID;
    TDateTime FDatum = NoDate;
    int FDauer = 0;
};

class TTheorieunterrichtList : public TAusbildungDetailList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTheorieunterrichtList(QObject *owner = nullptr)
        : TAusbildungDetailList(owner)
    {
    }
    TTheorieunterricht *Items(int index) const { return ItemAs<TTheorieunterricht>(index); }
    void Add(TTheorieunterricht *item) { TPerObjList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TTheorieunterricht::staticMetaObject; }
    QString GetTableName() const override { return QStringLiteral("THEORIEUNTERRICHT"); }
    /// The first item that is the same lesson; nil when none or for nil.
    TTheorieunterricht *FindSame(const TTheorieunterricht *lesson) const;
};

class TPraxisfahrstunde : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(QString FahrlehrerOID READ FahrlehrerOID WRITE SetFahrlehrerOID)
    Q_PROPERTY(QString FahrzeugOID READ FahrzeugOID WRITE SetFahrzeugOID)
    Q_PROPERTY(QString Fahrtart READ Fahrtart WRITE SetFahrtart)
    Q_PROPERTY(int Klasse READ Klasse WRITE SetKlasse)
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
    Q_PROPERTY(TDateTime Start READ Start WRITE SetStart)
    Q_PROPERTY(int Dauer READ Dauer WRITE SetDauer)
public:
    Q_INVOKABLE explicit TPraxisfahrstunde(QObject *owner = nullptr);
    TAusbildung *GetAusbildung() const;
    bool IsSameAs(const TPraxisfahrstunde *other) const;
    const QString &AusbildungOID() const { return FAusbildungOID; }
    void SetAusbildungOID(const QString &v);
    const QString &FahrlehrerOID() const { return FFahrlehrerOID; }
    void SetFahrlehrerOID(const QString &v);
    const QString &FahrzeugOID() const { return FFahrzeugOID; }
    void SetFahrzeugOID(const QString &v);
    const QString &Fahrtart() const { return FFahrtart; }
    void SetFahrtart(const QString &v);
    int Klasse() const { return FKlasse; }
    void SetKlasse(int v);
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime v);
    TDateTime Start() const { return FStart; }
    void SetStart(TDateTime v);
    int Dauer() const { return FDauer; }
    void SetDauer(int v);

private:
    QString FAusbildungOID;
    QString FFahrlehrerOID;
    QString FFahrzeugOID;
    QString FFahrtart;
    int FKlasse = 0;
    TDateTime FDatum = 0;
    TDateTime FStart = 0;
    int FDauer = 0;
};

class TPraxisfahrstundeList : public TAusbildungDetailList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPraxisfahrstundeList(QObject *owner = nullptr)
        : TAusbildungDetailList(owner)
    {
    }
    TPraxisfahrstunde *Items(int index) const { return ItemAs<TPraxisfahrstunde>(index); }
    void Add(TPraxisfahrstunde *item) { TPerObjList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TPraxisfahrstunde::staticMetaObject; }
    QString GetTableName() const override { return QStringLiteral("PRAXISFAHRSTUNDE"); }
    TPraxisfahrstunde *FindByOID(const QString &oid) const;
    /// Whether another lesson of the list overlaps lesson on its day by more than 5 seconds.
    /// A length of a whole day or more raises EConvertError.
    bool HasOverlapWith(const TPraxisfahrstunde *lesson) const;
    /// The same for a planned lesson that is not in the list.
    bool HasOverlap(int dauer, TDateTime datum, TDateTime start) const;
    /// The minutes of the lessons of the class and kind of drive (ignoring case).
    int SumDauer(int klasse, const QString &fahrtart) const;
    /// The day of the latest lesson of the class; 0 when none.
    TDateTime LetztesDatum(int klasse) const;
};

class TPruefungstermin : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(QString FahrprueferOID READ FahrprueferOID WRITE SetFahrprueferOID)
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
    Q_PROPERTY(int Klasse READ Klasse WRITE SetKlasse)
    Q_PROPERTY(QString Pruefart READ Pruefart WRITE SetPruefart)
    Q_PROPERTY(QString Ergebnis READ Ergebnis WRITE SetErgebnis)
    Q_PROPERTY(int Fehlerzahl READ Fehlerzahl WRITE SetFehlerzahl)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(QString AusbildungCaption READ AusbildungCaption)
public:
    Q_INVOKABLE explicit TPruefungstermin(QObject *owner = nullptr);
    TAusbildung *GetAusbildung() const;
    /// The examiner in the cached examiner list; nil when none.
    TPerObjAbs *GetFahrpruefer() const;
    /// The training's caption; empty when the training is not found.
    QString AusbildungCaption() const;
    bool IsSameAs(const TPruefungstermin *other) const;
    const QString &AusbildungOID() const { return FAusbildungOID; }
    void SetAusbildungOID(const QString &v);
    const QString &FahrprueferOID() const { return FFahrprueferOID; }
    void SetFahrprueferOID(const QString &v);
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime v);
    int Klasse() const { return FKlasse; }
    void SetKlasse(int v);
    const QString &Pruefart() const { return FPruefart; }
    void SetPruefart(const QString &v);
    const QString &Ergebnis() const { return FErgebnis; }
    void SetErgebnis(const QString &v);
    int Fehlerzahl() const { return FFehlerzahl; }
    void SetFehlerzahl(int v);
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v);

private:
    QString FAusbildungOID;
    QString FFahrprueferOID;
    TDateTime FDatum = 0;
    int FKlasse = 0;
    QString FPruefart = QStringLiteral("T");
    QString FErgebnis = QStringLiteral("O");
    int FFehlerzahl = 0;
    QString FBemerkung;
};

/// The refusal of an exam for whose class and kind the training has another exam passed or still
/// open: it would register the learner twice.
inline constexpr auto PruefungSchonAngemeldetMessage
    = u"Für die Klasse haben Sie schon eine Prüfung erfolgreich\r\n"
      u"abgelegt, oder sind für die Prüfung angemeldet.";

class TPruefungsterminList : public TAusbildungDetailList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPruefungsterminList(QObject *owner = nullptr)
        : TAusbildungDetailList(owner)
    {
    }
    TPruefungstermin *Items(int index) const { return ItemAs<TPruefungstermin>(index); }
    void Add(TPruefungstermin *item) { TPerObjList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TPruefungstermin::staticMetaObject; }
    QString GetTableName() const override { return QStringLiteral("PRUEFUNGSTERMIN"); }
};

class TKostenposten : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(QString RechnungOID READ RechnungOID WRITE SetRechnungOID)
    Q_PROPERTY(QString Kategorie READ Kategorie WRITE SetKategorie)
    Q_PROPERTY(QString Buchtext READ Buchtext WRITE SetBuchtext)
    Q_PROPERTY(Currency Betrag READ Betrag WRITE SetBetrag)
    Q_PROPERTY(double Steuersatz READ Steuersatz WRITE SetSteuersatz)
    Q_PROPERTY(QString QuellLinkOID READ QuellLinkOID WRITE SetQuellLinkOID)
    Q_PROPERTY(int PosIndex READ PosIndex WRITE SetPosIndex)
public:
    Q_INVOKABLE explicit TKostenposten(QObject *owner = nullptr);
    TAusbildung *GetAusbildung() const;
    /// The stored training OID, or the owning training's when none is stored.
    QString AusbildungOID() const;
    void SetAusbildungOID(const QString &v);
    const QString &RechnungOID() const { return FRechnungOID; }
    void SetRechnungOID(const QString &v);
    const QString &Kategorie() const { return FKategorie; }
    void SetKategorie(const QString &v);
    const QString &Buchtext() const { return FBuchtext; }
    static constexpr int BuchtextLaenge = 80;
    /// Keeps at most the first BuchtextLaenge characters.
    void SetBuchtext(const QString &v);
    Currency Betrag() const { return FBetrag; }
    void SetBetrag(Currency v);
    double Steuersatz() const { return FSteuersatz; }
    void SetSteuersatz(double v);
    const QString &QuellLinkOID() const { return FQuellLinkOID; }
    void SetQuellLinkOID(const QString &v);
    int PosIndex() const { return FPosIndex; }
    void SetPosIndex(int v);

private:
    QString FAusbildungOID;
    QString FRechnungOID;
    QString FKategorie;
    QString FBuchtext;
    Currency FBetrag;
    double FSteuersatz = 0;
    QString FQuellLinkOID;
    int FPosIndex = 0;
};

class TKostenpostenList : public TAusbildungDetailList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKostenpostenList(QObject *owner = nullptr)
        : TAusbildungDetailList(owner)
    {
    }
    TKostenposten *Items(int index) const { return ItemAs<TKostenposten>(index); }
    /// Appends and raises the change counter.
    void Add(TKostenposten *item);
    const QMetaObject *GetItemClass() const override { return &TKostenposten::staticMetaObject; }
    QString GetTableName() const override { return QStringLiteral("KOSTENPOSTEN"); }
    /// Reads and raises the change counter.
    void Read() override;
    int ChangeCount() const { return FChangeCount; }

    TKostenposten *FindGrundbetrag() const;
    TKostenposten *FindByQuellLink(const QString &oid) const;
    TKostenposten *FindByKategorieQuellLink(const QString &kategorie, const QString &oid) const;
    /// Takes every item off the invoice and saves them in one run; nothing for a null OID.
    /// A failed save raises and leaves the items as they were.
    void ReleaseRechnung(const QString &rechnungOID);
    /// After a change: base fees, lessons by day, exams by day, other costs by day;
    /// equal keys in the order of creation.
    void SortIfChanged();

protected:
    /// Raises the change counter.
    void ItemsRefreshed() override { ++FChangeCount; }

private:
    int FChangeCount = 0;
};

class TRechnung : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(QString Rechnungsnummer READ Rechnungsnummer WRITE SetRechnungsnummer)
    Q_PROPERTY(TDateTime Rechnungsdatum READ Rechnungsdatum WRITE SetRechnungsdatum)
    Q_PROPERTY(Currency Bruttobetrag READ Bruttobetrag)
    Q_PROPERTY(Currency Nettobetrag READ Nettobetrag)
    Q_PROPERTY(TDateTime Druckdatum READ Druckdatum WRITE SetDruckdatum)
    Q_PROPERTY(TDateTime Buchdatum READ Buchdatum WRITE SetBuchdatum)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    Q_INVOKABLE explicit TRechnung(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    TAusbildung *GetAusbildung() const;
    /// The training's caption, or "<keine Ausbildung>".
    QString GetAusbildungCaption() const;
    bool IsGedruckt() const;
    /// Booked or ignored.
    bool IsGebucht() const;
    bool IsGebuchtOderIgnoriert() const;
    /// The day it was booked: the booking date, 0 while there is none and for an ignored invoice,
    /// whose booking date is only a marker.
    TDateTime GebuchtAm() const;
    /// Marks the invoice as ignored (not saved).
    void SetIgnoriert();
    /// Marks it ignored and saves it.
    void Ignorieren();
    /// The totals over the training's cost items on this invoice, net rounded once per VAT rate.
    void CalcBetraege();
    /// Gross and net of an invoice over its items' amounts and VAT rates, as CalcBetraege
    /// makes them: the net rounded once per VAT rate.
    static std::pair<Currency, Currency> Betraege(const QList<std::pair<Currency, double>> &posten);
    /// The stored training OID, or the owning training's when none is stored.
    QString AusbildungOID() const;
    void SetAusbildungOID(const QString &v);
    const QString &Rechnungsnummer() const { return FRechnungsnummer; }
    /// The fields an invoice cannot be stored or printed without that are empty, by their
    /// captions ("Rechnungsdatum", "Rechnungsnummer"): an emptied date editor leaves no day.
    QStringList LeerePflichtfelder() const
    {
        QStringList empty;
        if (Rechnungsdatum() <= 0)
            empty << QStringLiteral("Rechnungsdatum");
        if (Rechnungsnummer().trimmed().isEmpty())
            empty << QStringLiteral("Rechnungsnummer");
        return empty;
    }
    void SetRechnungsnummer(const QString &v);
    TDateTime Rechnungsdatum() const { return FRechnungsdatum; }
    void SetRechnungsdatum(TDateTime v);
    TDateTime Druckdatum() const { return FDruckdatum; }
    void SetDruckdatum(TDateTime v);
    TDateTime Buchdatum() const { return FBuchdatum; }
    void SetBuchdatum(TDateTime v);
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v);
    /// Computed by CalcBetraege, never stored.
    Currency Bruttobetrag() const { return FBruttobetrag; }
    Currency Nettobetrag() const { return FNettobetrag; }

private:
    QString FAusbildungOID;
    QString FRechnungsnummer;
    TDateTime FRechnungsdatum = 0;
    TDateTime FDruckdatum = 0;
    TDateTime FBuchdatum = 0;
    QString FBemerkung;
    Currency FBruttobetrag;
    Currency FNettobetrag;
};

class TRechnungList : public TAusbildungDetailList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRechnungList(QObject *owner = nullptr)
        : TAusbildungDetailList(owner)
    {
    }
    TRechnung *Items(int index) const { return ItemAs<TRechnung>(index); }
    void Add(TRechnung *item) { TPerObjList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TRechnung::staticMetaObject; }
    QString GetTableName() const override { return QStringLiteral("RECHNUNG"); }
};

// --- training --------------------------------------------------------------------------------

/// The refusal of a training's delete because another workstation stored details of it after
/// the delete was decided (kinds: their captions); nothing was deleted.
QString AusbildungDetailsStoredMessage(const QStringList &kinds);

/// The refusal of a training's save whose learner's active state was decided on the learner's
/// other active trainings (andereAktive: there were some) when another workstation changed
/// that since; nothing was saved.
QString AndereAktiveChangedMessage(bool andereAktive);

class TAusbildung : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(QString FahrschuelerOID READ FahrschuelerOID WRITE SetFahrschuelerOID)
    Q_PROPERTY(QString AusbildungsartOID READ AusbildungsartOID WRITE SetAusbildungsartOID)
    Q_PROPERTY(QString PreislisteOID READ PreislisteOID WRITE SetPreislisteOID)
    Q_PROPERTY(int KlassenBeantragt READ KlassenBeantragt WRITE SetKlassenBeantragt)
    Q_PROPERTY(bool Sehtest READ Sehtest WRITE SetSehtest)
    Q_PROPERTY(bool Lichtbild READ Lichtbild WRITE SetLichtbild)
    Q_PROPERTY(TDateTime ErsteHilfe READ ErsteHilfe WRITE SetErsteHilfe)
    Q_PROPERTY(TDateTime Sofortmassnahmen READ Sofortmassnahmen WRITE SetSofortmassnahmen)
    Q_PROPERTY(TDateTime AugenarztZeugnis READ AugenarztZeugnis WRITE SetAugenarztZeugnis)
    Q_PROPERTY(TDateTime BeArMedGutachten READ BeArMedGutachten WRITE SetBeArMedGutachten)
    Q_PROPERTY(TDateTime Anmeldedatum READ Anmeldedatum WRITE SetAnmeldedatum)
    Q_PROPERTY(TDateTime Abschlussdatum READ Abschlussdatum WRITE SetAbschlussdatum)
    Q_PROPERTY(QString Zahlweise READ Zahlweise WRITE SetZahlweise)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(QString FahrschuelerName READ FahrschuelerName)
    Q_PROPERTY(QString FahrschuelerCaption READ FahrschuelerCaption)
    Q_PROPERTY(TDateTime FahrschuelerGeburtsdatum READ FahrschuelerGeburtsdatum)
    Q_PROPERTY(QString FahrschuelerKonto READ FahrschuelerKonto)
public:
    Q_INVOKABLE explicit TAusbildung(QObject *owner = nullptr);

    /// The learner's caption; with " / " and the type when the learner has not exactly one active training.
    QString Caption() const override;
    /// Copies the published properties and the five lists.
    void Assign(const TPerObjAbs &source) override;
    /// The row's values only: the five lists stay (RefreshDetails follows them).
    void AssignRow(const TPerObjAbs &source) override { TCustomDBObject::Assign(source); }
    QString RowReadGroup() const override { return QStringLiteral("READ_AUSBILDUNG_DATA"); }

    /// The change counters of the tables of the five lists, in their order.
    using TDetailVersions = std::array<qint64, 5>;
    /// Reads the counters of the five tables in one query; -1 each when they cannot be read.
    static TDetailVersions ReadDetailVersions();
    /// Before a screen shows the training's lists: a read list whose table's counter moved
    /// since the last call (or that was read before any call) is read again and merged
    /// (TCustomDBObjectList::Refresh), so that lessons, exams, cost items and invoices saved
    /// at another workstation show. RefreshDetails() reads the counters itself.
    void RefreshDetails(const TDetailVersions &now);
    void RefreshDetails();
    /// RefreshDetails of the exams alone, which are then read when nothing has read them yet:
    /// what lists of exams and the exam dialog's duplicate check read.
    void RefreshPruefungstermine(const TDetailVersions &now);

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v);
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &v);
    const QString &FahrschuelerOID() const { return FFahrschuelerOID; }
    void SetFahrschuelerOID(const QString &v);
    const QString &AusbildungsartOID() const { return FAusbildungsartOID; }
    void SetAusbildungsartOID(const QString &v);
    const QString &PreislisteOID() const { return FPreislisteOID; }
    void SetPreislisteOID(const QString &v);
    int KlassenBeantragt() const { return FKlassenBeantragt; }
    void SetKlassenBeantragt(int v);
    bool Sehtest() const { return FSehtest; }
    void SetSehtest(bool v);
    bool Lichtbild() const { return FLichtbild; }
    void SetLichtbild(bool v);
    TDateTime ErsteHilfe() const { return FErsteHilfe; }
    void SetErsteHilfe(TDateTime v);
    TDateTime Sofortmassnahmen() const { return FSofortmassnahmen; }
    void SetSofortmassnahmen(TDateTime v);
    TDateTime AugenarztZeugnis() const { return FAugenarztZeugnis; }
    void SetAugenarztZeugnis(TDateTime v);
    TDateTime BeArMedGutachten() const { return FBeArMedGutachten; }
    void SetBeArMedGutachten(TDateTime v);
    TDateTime Anmeldedatum() const { return FAnmeldedatum; }
    void SetAnmeldedatum(TDateTime v);
    TDateTime Abschlussdatum() const { return FAbschlussdatum; }
    void SetAbschlussdatum(TDateTime v);
    const QString &Zahlweise() const { return FZahlweise; }
    void SetZahlweise(const QString &v);
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v);
    /// The learner's name, "---" when the learner is not cached.
    QString FahrschuelerName() const;
    QString FahrschuelerCaption() const;
    TDateTime FahrschuelerGeburtsdatum() const;
    /// The learner's account OID, which is the learner's OID; empty when the learner is not cached.
    QString FahrschuelerKonto() const;

    // The five lists are made on first use, owned by the training: most trainings in memory
    // (a cached list, an import) never touch theirs.
    TTheorieunterrichtList &Theorieunterricht() const { return detailList(FTheorieunterricht); }
    TPraxisfahrstundeList &Praxisfahrstunden() const { return detailList(FPraxisfahrstunden); }
    TPruefungsterminList &Pruefungstermine() const { return detailList(FPruefungstermine); }
    TKostenpostenList &Kostenposten() const { return detailList(FKostenposten); }
    TRechnungList &Rechnungen() const { return detailList(FRechnungen); }

    /// The learner in the cached learner list, kept once found; nil when not found.
    TFahrschueler *GetFahrschueler() const;
    /// The learner GetFahrschueler gives, without keeping a guard of it here (for passes
    /// over thousands of trainings).
    TFahrschueler *PeekFahrschueler() const;
    /// The type in the cached type list (read when needed), kept once found.
    TAusbildungsart *GetAusbildungsart() const;
    QString GetAusbildungsartCaption() const;
    /// The payments booked in the journal for this training on the learner's account.
    Currency GetSummeZahlungen() const;

    /// Holds what was recorded for it: certificate or completion dates, a remark, lessons,
    /// exams, invoices, cost items of an amount other than 0 (claims and credits), or
    /// applications to the licensing authority. The applied-for classes are its set-up, not
    /// data. Raises when the database cannot answer.
    bool HoldsData();
    /// The journal holds bookings of the training.
    bool HasJournalEntries() const;
    /// Neither data nor bookings: deleting it with its details loses nothing recorded.
    bool IsEmpty();
    /// Deletes the training with its lessons, exams, cost items, invoices, applications, guide
    /// marks and planned lessons in one transaction; the bookings decided on stay in the journal
    /// without it. A failed run raises and leaves everything as it was.
    /// It guards every table that names a training by a key of the schema (KeysNaming of
    /// "AUSBILDUNG": the tables of the five lists, applications, guide marks, planned lessons,
    /// the journal, and a table given such a key later): a row that another workstation stored
    /// since the decision (DetailRowsDecided) refuses it whole (AusbildungDetailsStoredMessage).
    /// The run holds the training's row before it reads them, and every save of such a row holds
    /// it until its commit: a save still open is waited for and then found, a save after the
    /// delete finds the training gone (the key refuses it).
    void DeleteWithDetails();
    /// The rows that name the training that its delete is decided on, for every key of the
    /// schema that names a training (KeysNaming, by KeyColumnName): those the last HoldsData
    /// found (the items of its lists, the rows of the tables without a list: applications,
    /// guide marks, planned lessons, bookings), or DeleteWithDetails when nothing asked since
    /// the last delete.
    TDecidedRows DetailRowsDecided() const;
    /// Saves a new training and its base fee (when its price list has one) in one
    /// transaction. A failed run raises and leaves the training unsaved without the fee.
    void SaveNewWithGrundbetrag();
    /// Saves the training with what was handed to SaveAlong.
    void Save() override;
    /// Objects that the next save of this training (Save or SaveNewWithGrundbetrag) writes in
    /// its transaction: the learner whose active state follows the training and the learner's
    /// account. A failed save runs undo, which gives them back their state, a successful one
    /// runs saved; every save, failed or not, forgets them.
    void SaveAlong(const QList<TPerObjAbs *> &objects, const std::function<void()> &undo,
        const std::function<void()> &saved);
    /// The learner's other trainings stored as active: the database is asked, this training
    /// left out, so that it counts with the state it is saved with. Raises when the database
    /// cannot answer.
    int CountAndereAktiveAusbildungenInDB() const;
    /// What the learner's active state, kept in line with this training's, was decided on:
    /// whether the learner had another training stored as active. The next save of the
    /// training (Save or SaveNewWithGrundbetrag) counts them again once it holds the learner's
    /// row, which every save decided this way holds until its commit, and refuses, storing
    /// nothing, when that no longer holds (AndereAktiveChangedMessage); every save, failed or
    /// not, forgets it.
    void SaveDecidedOnAndereAktive(bool andereAktive) { FAndereAktiveDecided = andereAktive; }
    const std::optional<bool> &AndereAktiveDecided() const { return FAndereAktiveDecided; }
    /// Saves a new lesson of the training together with its cost item (when its price list
    /// prices it) in one transaction; the item joins the cost items. A failed run raises and
    /// leaves the lesson unsaved and no item added.
    TKostenposten *SaveNewFahrstundeWithPosten(TPraxisfahrstunde *lesson);
    /// Deletes the lesson and its cost item in one transaction; the item leaves the cost
    /// items, the lesson is left to its list. A failed run raises and keeps both as they were.
    void DeleteFahrstundeWithPosten(TPraxisfahrstunde *lesson);
    /// One part of a split lesson.
    struct TFahrstundenTeil
    {
        TDateTime Start = 0;
        int Dauer = 0;
        QString Fahrtart;
    };
    /// Splits a stored lesson of the training: the first part changes the lesson's duration
    /// and kind, every further part becomes a new lesson (added to the lessons) on the same
    /// day; every cost item is priced anew. A part without duration or kind is refused. All is
    /// saved in one transaction; a failed run raises and leaves the lesson, its cost item and
    /// the lists as they were.
    void SaveFahrstundeSplit(TPraxisfahrstunde *lesson, const QList<TFahrstundenTeil> &teile);
    /// Takes the edited values into a stored lesson and keeps its cost item in step, saving
    /// both in one transaction: the item gets the new text and tax rate, and the new amount
    /// unless its amount was changed by hand. A failed run raises and leaves both as they were.
    void SaveFahrstundeWithPosten(TPraxisfahrstunde *lesson, const TPraxisfahrstunde &edited);

    // Exams and their fee, each written with its cost item in one transaction; a failed run
    // raises and leaves the exam, its cost item and the cost items as they were.
    /// Saves a new exam of the training with its fee (when the price list prices it).
    TKostenposten *SaveNewPruefungWithPosten(TPruefungstermin *exam);
    /// Takes the edited values into a stored exam and keeps its fee in step.
    void SavePruefungWithPosten(TPruefungstermin *exam, const TPruefungstermin &edited);
    /// Deletes the exam and its fee; the fee leaves the cost items, the exam is left to its list.
    void DeletePruefungWithPosten(TPruefungstermin *exam);
    /// Whether another exam of the training (by OID) for the same class and kind is passed or
    /// still open, so that the exam would register the learner twice.
    bool HasPruefungBestandenOderAngemeldet(const TPruefungstermin &exam) const;
    /// Whether the learner is old enough for a theory ("T") or practical ("P") exam at its date;
    /// other kinds pass. When not, hinweis gets the explanation (which may be empty).
    bool IsPruefungErlaubt(const TPruefungstermin &exam, QString *hinweis = nullptr) const;

    bool IsPraxisPruefungErlaubt(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum) const;
    bool IsTheoriePruefungErlaubt(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum) const;
    /// Why the exam is not allowed yet; empty when there is no rule for the class.
    QString GetMindestalterHinweisPraxis(int klasse, TDateTime geburtsdatum) const;
    QString GetMindestalterHinweisTheorie(int klasse, TDateTime geburtsdatum) const;
    int SumFahrstundenDauer(int klasse, const QString &fahrtart) const;
    TDateTime GetLetzteFahrstundeDatum(int klasse) const;

    // cost items
    /// Adds what is missing: the base fee, and an item per lesson and exam; then saves the list.
    void UpdateKostenposten();
    /// The base fee added to the list (not saved); nil without a price.
    TKostenposten *AddGrundbetragPosten();
    std::unique_ptr<TKostenposten> CreateFahrstundePosten(const TPraxisfahrstunde *lesson) const;
    TKostenposten *AddFahrstundePosten(const TPraxisfahrstunde *lesson);
    std::unique_ptr<TKostenposten> CreatePruefungPosten(const TPruefungstermin *exam) const;
    TKostenposten *AddPruefungPosten(const TPruefungstermin *exam);
    /// Adds a repeat fee built by the caller; it needs a text and a source link.
    TKostenposten *AddWiederholungsbetrag(std::unique_ptr<TKostenposten> item);
    /// Adds other costs built by the caller, dated today.
    TKostenposten *AddZusatzkostenPosten(std::unique_ptr<TKostenposten> item);
    /// Deletes the item's row and removes it; a failed delete raises and keeps the item.
    void DeleteKostenposten(TKostenposten *item);
    TKostenposten *FindKostenpostenByQuellLink(const QString &oid) const;
    TRechnung *FindRechnung(const QString &oid) const;

    // invoices
    /// Saves a new invoice of the training, with every cost item that has no invoice yet
    /// when mitOffenenPosten and every changed item already put on it, in one transaction;
    /// the invoice joins the invoices. A failed run raises, frees the invoice and leaves the
    /// items without invoice.
    TRechnung *SaveNewRechnung(std::unique_ptr<TRechnung> rechnung, bool mitOffenenPosten);
    /// The same with a copy of rechnung (its OID too); rechnung stays the caller's, also when
    /// the save fails.
    TRechnung *SaveNewRechnung(const TRechnung &rechnung, bool mitOffenenPosten);
    /// Saves a stored invoice of the training (when changed) with every changed cost item of
    /// the training in one transaction. A failed run raises; invoice and items keep their
    /// changes and stay dirty.
    void SaveRechnungMitPosten(TRechnung *rechnung);
    /// Deletes the invoice and takes its cost items off it in one transaction; the invoice
    /// leaves the invoices and is freed. A failed run raises and keeps both as they were.
    void DeleteRechnung(TRechnung *rechnung);

private:
    TKostenposten *addPosten(std::unique_ptr<TKostenposten> item);
    TKostenposten *saveNewWithPosten(
        TCustomDBObject *detail, const std::function<TKostenposten *()> &addPosten, const QString &groupName);
    void deleteWithPosten(TCustomDBObject *detail, const QString &groupName);
    QString mindestalterHinweis(int klasse, TDateTime geburtsdatum, bool praxis) const;
    /// The detail list of index (in the order of TDetailVersions) refreshed when its counter moved.
    void refreshDetail(std::size_t index, qint64 now);
    bool pruefungErlaubt(int klasse, TDateTime pruefungsdatum, TDateTime geburtsdatum, bool praxis) const;

    bool FAktiv = true;
    QString FFahrschuleOID;
    QString FFahrschuelerOID;
    QString FAusbildungsartOID;
    QString FPreislisteOID;
    int FKlassenBeantragt = 0;
    bool FSehtest = false;
    bool FLichtbild = false;
    TDateTime FErsteHilfe = 0;
    TDateTime FSofortmassnahmen = 0;
    TDateTime FAugenarztZeugnis = 0;
    TDateTime FBeArMedGutachten = 0;
    TDateTime FAnmeldedatum = 0;
    TDateTime FAbschlussdatum = 0;
    QString FZahlweise = QStringLiteral("B");
    QString FBemerkung;
    template <class L> L &detailList(L *&list) const
    {
        if (!list)
            list = new L(const_cast<TAusbildung *>(this));
        return *list;
    }
    mutable TTheorieunterrichtList *FTheorieunterricht = nullptr;
    mutable TPraxisfahrstundeList *FPraxisfahrstunden = nullptr;
    mutable TPruefungsterminList *FPruefungstermine = nullptr;
    mutable TKostenpostenList *FKostenposten = nullptr;
    mutable TRechnungList *FRechnungen = nullptr;
    TDetailVersions FDetailVersions { -1, -1, -1, -1, -1 }; // the counters RefreshDetails saw last
    std::optional<TDecidedRows> FDecidedDetailRows; // read by HoldsData for a delete
    mutable QPointer<TFahrschueler> FFahrschueler;
    mutable QPointer<TAusbildungsart> FAusbildungsart;
    QList<QPointer<TPerObjAbs>> FSaveAlong;
    std::function<void()> FSaveAlongUndo;
    std::function<void()> FSaveAlongSaved;
    std::optional<bool> FAndereAktiveDecided;
    /// Runs group over the training, objects and what goes along, in one transaction.
    void saveWithAlong(const QString &group, QList<TPerObjAbs *> objects, const std::function<void()> &undo);
};

class TAusbildungList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAusbildungList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TAusbildung *Items(int index) const { return ItemAs<TAusbildung>(index); }
    void Add(TAusbildung *item) { TPerObjList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TAusbildung::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("AUSBILDUNG"); }
};
