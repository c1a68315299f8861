/*
 * Gives each right a name and a fixed place. A group object holds a byte array, and the accessors
 * made by the macro read and write one byte of it through GetAccessRight and SetAccessRight.
 * TRechte owns ten groups with named rights and five reserve groups and streams them together.
 * Version 2 stores a group's whole array as one text; version 1 stored single Integers, whose
 * counts each group states in Version1Layout. A stored level is therefore identified only by the
 * position of its group and its index.
 */
#pragma once
// The rights of a rights profile: groups of access levels at fixed indexes, and their
// stored form, the rights stream. Profiles stored by earlier program versions are read
// with the same indexes, so no index may ever change.
#include "Models/u_CustomObjects.h"

#include <array>
#include <memory>

// Base of the groups, with one byte per right and room for 31 in a new object. A derived group
// adds names for indexes and its version 1 counts, but no storage of its own.
class TCustomRechte : public TCustomBinStreamableObject
{
    Q_OBJECT
public:
    // These numbers are what the stream holds, so renumbering a level would change the meaning of
    // stored profiles. The base type quint8 matches the one byte an entry has.
    enum TAccessRight : quint8 { arNone = 0, arRead = 1, arReadWrite = 2 };
    Q_ENUM(TAccessRight)

    Q_INVOKABLE explicit TCustomRechte(QObject *owner = nullptr);

    // The version that WriteFields produces. TRechte inherits it, so a single group and the
    // compressed whole both carry the number 2; a new number needs its own branch in both
    // ReadFields methods.
    quint8 GetStreamVersion() const override { return 2; }
    // Version 2 takes the array from one string, version 1 reads Integers by Version1Layout, and
    // any other version raises. Entries that are not stored keep their earlier value, which is
    // arNone in a new object.
    void ReadFields(TComponentReader &reader, int version) override;
    // Stores the full array, including the indexes that have no accessor.
    void WriteFields(TComponentWriter &writer) const override;
    /// The highest index of a new object's array.
    static int GetMaxIndex() { return 30; }

    /// Outside the array: "GetAccessRight Index Fehler: %d".
    TAccessRight GetAccessRight(int index) const;
    /// Outside the array: "SetAccessRight Index Fehler: %d".
    void SetAccessRight(int index, TAccessRight value);
    /// The length of the array: 31, or more after reading a longer stored group.
    int AccessRightCount() const { return static_cast<int>(FRights.size()); }
    /// Every entry as one byte, index 0 first.
    const QByteArray &AccessRightBytes() const { return FRights; }
    // Replaces the array together with its length and, unlike SetAccessRight, does not call
    // SetDirty. TRechte uses it to put back the old state after a failed read. With fewer bytes
    // than the group has named rights, the accessors beyond the end would raise.
    void SetAccessRightBytes(const QByteArray &bytes) { FRights = bytes; }

protected:
    /// How a group was stored in version 1: one Integer per right, then reserve Integers.
    struct TVersion1Layout
    {
        // Integers that go to the indexes 0 to Rights - 1.
        int Rights;
        // Integers that are read and dropped, just to reach the end of the group.
        int Reserve;
    };
    // This default serves the reserve groups: no rights and nine Integers to skip. Rights plus
    // Reserve must equal the number of Integers stored, or the next group starts at the wrong
    // place.
    virtual TVersion1Layout Version1Layout() const { return { 0, 9 }; }

private:
    // Entries are of type char, so they are cast through quint8 before they become a level.
    QByteArray FRights;
};

using TAccessRight = TCustomRechte::TAccessRight;
// Repeats the levels outside the class, so that other code can write arRead without the class name
// in front.
inline constexpr TAccessRight arNone = TCustomRechte::arNone;
inline constexpr TAccessRight arRead = TCustomRechte::arRead;
inline constexpr TAccessRight arReadWrite = TCustomRechte::arReadWrite;

// The accessors of one published right at its fixed index.
#define LENZORA_ACCESS_RIGHT(Name, Index)                                                                    \
    TAccessRight Name() const                                                                                \
    {                                                                                                        \
        return GetAccessRight(Index);                                                                        \
    }                                                                                                        \
    void Set##Name(TAccessRight value)                                                                       \
    {                                                                                                        \
        SetAccessRight(Index, value);                                                                        \
    }

// Group 1 of TRechte, with five rights at 0 to 4. The indexes 5 to 30 have no name but are stored
// as well, so a further right can take 5 without a new stream version; a newly created group holds
// arNone there.
class TRechteDatei : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(TCustomRechte::TAccessRight Backup READ Backup WRITE SetBackup)
    Q_PROPERTY(TCustomRechte::TAccessRight BackupVerwaltung READ BackupVerwaltung WRITE SetBackupVerwaltung)
    Q_PROPERTY(TCustomRechte::TAccessRight Restore READ Restore WRITE SetRestore)
    Q_PROPERTY(TCustomRechte::TAccessRight DBExport READ DBExport WRITE SetDBExport)
    Q_PROPERTY(TCustomRechte::TAccessRight DBImport READ DBImport WRITE SetDBImport)
public:
    Q_INVOKABLE explicit TRechteDatei(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    // Each line makes a getter and a setter, whose names must match READ and WRITE of the property
    // above. SetBackup(arRead), for example, stores 1 at index 0.
    LENZORA_ACCESS_RIGHT(Backup, 0)
    LENZORA_ACCESS_RIGHT(BackupVerwaltung, 1)
    LENZORA_ACCESS_RIGHT(Restore, 2)
    LENZORA_ACCESS_RIGHT(DBExport, 3)
    LENZORA_ACCESS_RIGHT(DBImport, 4)

protected:
    // Seven Integers in version 1: five go to the indexes 0 to 4, two are skipped.
    TVersion1Layout Version1Layout() const override { return { 5, 2 }; }
};

// Group 2, with three rights at 0 to 2. The single right named Fahrschueler is a different thing:
// it is index 2 of TRechteStammdaten.
class TRechteFahrschueler : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(
        TCustomRechte::TAccessRight Theorieunterricht READ Theorieunterricht WRITE SetTheorieunterricht)
    Q_PROPERTY(TCustomRechte::TAccessRight Pruefungstermine READ Pruefungstermine WRITE SetPruefungstermine)
    Q_PROPERTY(TCustomRechte::TAccessRight Landratsamtsantraege READ Landratsamtsantraege WRITE
            SetLandratsamtsantraege)
public:
    Q_INVOKABLE explicit TRechteFahrschueler(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    LENZORA_ACCESS_RIGHT(Theorieunterricht, 0)
    LENZORA_ACCESS_RIGHT(Pruefungstermine, 1)
    LENZORA_ACCESS_RIGHT(Landratsamtsantraege, 2)

protected:
    // Six Integers, of which the first three are kept.
    TVersion1Layout Version1Layout() const override { return { 3, 3 }; }
};

// Group 3, with seven rights at 0 to 6. Its Ausbildung is independent of the right of the same
// name in TRechteHauptpunkte, which is index 1 of group 9.
class TRechteStammdaten : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(TCustomRechte::TAccessRight Ausbildung READ Ausbildung WRITE SetAusbildung)
    Q_PROPERTY(TCustomRechte::TAccessRight Fahrschule READ Fahrschule WRITE SetFahrschule)
    Q_PROPERTY(TCustomRechte::TAccessRight Fahrschueler READ Fahrschueler WRITE SetFahrschueler)
    Q_PROPERTY(TCustomRechte::TAccessRight Fahrlehrer READ Fahrlehrer WRITE SetFahrlehrer)
    Q_PROPERTY(TCustomRechte::TAccessRight Fahrzeug READ Fahrzeug WRITE SetFahrzeug)
    Q_PROPERTY(TCustomRechte::TAccessRight Fahrpruefer READ Fahrpruefer WRITE SetFahrpruefer)
    Q_PROPERTY(TCustomRechte::TAccessRight Theoriethema READ Theoriethema WRITE SetTheoriethema)
public:
    Q_INVOKABLE explicit TRechteStammdaten(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    // The index, not the order of the properties, decides where a level is stored. Both agree in
    // this group, but a property inserted in the middle must still take a new index at the end and
    // leave the others alone.
    LENZORA_ACCESS_RIGHT(Ausbildung, 0)
    LENZORA_ACCESS_RIGHT(Fahrschule, 1)
    LENZORA_ACCESS_RIGHT(Fahrschueler, 2)
    LENZORA_ACCESS_RIGHT(Fahrlehrer, 3)
    LENZORA_ACCESS_RIGHT(Fahrzeug, 4)
    LENZORA_ACCESS_RIGHT(Fahrpruefer, 5)
    LENZORA_ACCESS_RIGHT(Theoriethema, 6)

protected:
    // Ten Integers: seven rights, then three to skip.
    TVersion1Layout Version1Layout() const override { return { 7, 3 }; }
};

// Group 4, with three rights at 0 to 2. They are separate bytes, so setting LeitfadenVorlage does
// not change Leitfaden or LeitfadenVorlageDesign.
class TRechteLeitfaden : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(TCustomRechte::TAccessRight Leitfaden READ Leitfaden WRITE SetLeitfaden)
    Q_PROPERTY(TCustomRechte::TAccessRight LeitfadenVorlage READ LeitfadenVorlage WRITE SetLeitfadenVorlage)
    Q_PROPERTY(TCustomRechte::TAccessRight LeitfadenVorlageDesign READ LeitfadenVorlageDesign WRITE
            SetLeitfadenVorlageDesign)
public:
    Q_INVOKABLE explicit TRechteLeitfaden(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    LENZORA_ACCESS_RIGHT(Leitfaden, 0)
    LENZORA_ACCESS_RIGHT(LeitfadenVorlage, 1)
    LENZORA_ACCESS_RIGHT(LeitfadenVorlageDesign, 2)

protected:
    // Six Integers. The default of the base class would skip nine and so run three past the end of
    // this group.
    TVersion1Layout Version1Layout() const override { return { 3, 3 }; }
};

// Group 5, with six rights at 0 to 5. The stream holds the bytes without names, so renaming a
// right does not affect stored profiles, whereas swapping two indexes would swap the levels users
// were given.
class TRechtePlanung : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(
        TCustomRechte::TAccessRight TagesplanFahrlehrer READ TagesplanFahrlehrer WRITE SetTagesplanFahrlehrer)
    Q_PROPERTY(
        TCustomRechte::TAccessRight TagesplanFahrzeug READ TagesplanFahrzeug WRITE SetTagesplanFahrzeug)
    Q_PROPERTY(TCustomRechte::TAccessRight WochenplanFahrlehrer READ WochenplanFahrlehrer WRITE
            SetWochenplanFahrlehrer)
    Q_PROPERTY(
        TCustomRechte::TAccessRight WochenplanFahrzeug READ WochenplanFahrzeug WRITE SetWochenplanFahrzeug)
    Q_PROPERTY(TCustomRechte::TAccessRight FahrstundeBuchen READ FahrstundeBuchen WRITE SetFahrstundeBuchen)
    Q_PROPERTY(TCustomRechte::TAccessRight Tagesnachweis READ Tagesnachweis WRITE SetTagesnachweis)
public:
    Q_INVOKABLE explicit TRechtePlanung(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    LENZORA_ACCESS_RIGHT(TagesplanFahrlehrer, 0)
    LENZORA_ACCESS_RIGHT(TagesplanFahrzeug, 1)
    LENZORA_ACCESS_RIGHT(WochenplanFahrlehrer, 2)
    LENZORA_ACCESS_RIGHT(WochenplanFahrzeug, 3)
    LENZORA_ACCESS_RIGHT(FahrstundeBuchen, 4)
    LENZORA_ACCESS_RIGHT(Tagesnachweis, 5)

protected:
    // Nine Integers, as many as the default of the base class skips. Without this override the
    // reader would stay in step, but all six rights would be lost without an error.
    TVersion1Layout Version1Layout() const override { return { 6, 3 }; }
};

// Group 6, the largest, with thirteen rights at 0 to 12. Property order and index order differ
// here: TeilnahmebescheinigungLSM is the tenth property but has index 8.
class TRechteBerichte : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(TCustomRechte::TAccessRight AusbildungList READ AusbildungList WRITE SetAusbildungList)
    Q_PROPERTY(
        TCustomRechte::TAccessRight ABBescheinigungMofa READ ABBescheinigungMofa WRITE SetABBescheinigungMofa)
    Q_PROPERTY(TCustomRechte::TAccessRight ABBescheinigungPraxis READ ABBescheinigungPraxis WRITE
            SetABBescheinigungPraxis)
    Q_PROPERTY(TCustomRechte::TAccessRight ABBescheinigungPraxisBus READ ABBescheinigungPraxisBus WRITE
            SetABBescheinigungPraxisBus)
    Q_PROPERTY(TCustomRechte::TAccessRight ABBescheinigungTheorie READ ABBescheinigungTheorie WRITE
            SetABBescheinigungTheorie)
    Q_PROPERTY(TCustomRechte::TAccessRight ABBescheinigungKompakt READ ABBescheinigungKompakt WRITE
            SetABBescheinigungKompakt)
    Q_PROPERTY(TCustomRechte::TAccessRight TeilnahmebescheinigungFSB96 READ TeilnahmebescheinigungFSB96 WRITE
            SetTeilnahmebescheinigungFSB96)
    Q_PROPERTY(TCustomRechte::TAccessRight TeilnahmebescheinigungFSB196 READ TeilnahmebescheinigungFSB196
            WRITE SetTeilnahmebescheinigungFSB196)
    Q_PROPERTY(TCustomRechte::TAccessRight TeilnahmebescheinigungFSB197 READ TeilnahmebescheinigungFSB197
            WRITE SetTeilnahmebescheinigungFSB197)
    Q_PROPERTY(TCustomRechte::TAccessRight TeilnahmebescheinigungLSM READ TeilnahmebescheinigungLSM WRITE
            SetTeilnahmebescheinigungLSM)
    Q_PROPERTY(TCustomRechte::TAccessRight TeilnahmebescheinigungEH READ TeilnahmebescheinigungEH WRITE
            SetTeilnahmebescheinigungEH)
    Q_PROPERTY(
        TCustomRechte::TAccessRight Ausbildungsnachweis READ Ausbildungsnachweis WRITE SetAusbildungsnachweis)
    Q_PROPERTY(
        TCustomRechte::TAccessRight BestaetigungSchule READ BestaetigungSchule WRITE SetBestaetigungSchule)
public:
    Q_INVOKABLE explicit TRechteBerichte(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    // Code that walks the properties must not use their position as the index. For the four from
    // TeilnahmebescheinigungLSM to BestaetigungSchule, the position counted from 0 is one higher
    // than the index.
    LENZORA_ACCESS_RIGHT(AusbildungList, 0)
    LENZORA_ACCESS_RIGHT(ABBescheinigungMofa, 1)
    LENZORA_ACCESS_RIGHT(ABBescheinigungPraxis, 2)
    LENZORA_ACCESS_RIGHT(ABBescheinigungPraxisBus, 3)
    LENZORA_ACCESS_RIGHT(ABBescheinigungTheorie, 4)
    LENZORA_ACCESS_RIGHT(ABBescheinigungKompakt, 5)
    LENZORA_ACCESS_RIGHT(TeilnahmebescheinigungFSB96, 6)
    LENZORA_ACCESS_RIGHT(TeilnahmebescheinigungFSB196, 7)
    LENZORA_ACCESS_RIGHT(TeilnahmebescheinigungLSM, 8)
    LENZORA_ACCESS_RIGHT(TeilnahmebescheinigungEH, 9)
    LENZORA_ACCESS_RIGHT(Ausbildungsnachweis, 10)
    LENZORA_ACCESS_RIGHT(BestaetigungSchule, 11)
    // declared beside its sister courses, but added last: index 12
    LENZORA_ACCESS_RIGHT(TeilnahmebescheinigungFSB197, 12)

protected:
    // Version 1 ended at index 11, with one Integer to skip after it. TeilnahmebescheinigungFSB197
    // at index 12 gets nothing from such a profile and keeps its value, arNone in a new object.
    TVersion1Layout Version1Layout() const override { return { 12, 1 }; }
};

// Group 7, with eleven rights at 0 to 10. Similar names are separate entries: KontoList is index 5
// and BuchkontoList index 6.
class TRechteExtras : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(
        TCustomRechte::TAccessRight Benutzerverwaltung READ Benutzerverwaltung WRITE SetBenutzerverwaltung)
    Q_PROPERTY(
        TCustomRechte::TAccessRight WebModulVerwaltung READ WebModulVerwaltung WRITE SetWebModulVerwaltung)
    Q_PROPERTY(TCustomRechte::TAccessRight Lookupverwaltung READ Lookupverwaltung WRITE SetLookupverwaltung)
    Q_PROPERTY(TCustomRechte::TAccessRight Preisverwaltung READ Preisverwaltung WRITE SetPreisverwaltung)
    Q_PROPERTY(TCustomRechte::TAccessRight ZusatzkostenList READ ZusatzkostenList WRITE SetZusatzkostenList)
    Q_PROPERTY(TCustomRechte::TAccessRight KontoList READ KontoList WRITE SetKontoList)
    Q_PROPERTY(TCustomRechte::TAccessRight BuchkontoList READ BuchkontoList WRITE SetBuchkontoList)
    Q_PROPERTY(TCustomRechte::TAccessRight MandantenList READ MandantenList WRITE SetMandantenList)
    Q_PROPERTY(
        TCustomRechte::TAccessRight AusbildungsartList READ AusbildungsartList WRITE SetAusbildungsartList)
    Q_PROPERTY(
        TCustomRechte::TAccessRight Druckeinstellungen READ Druckeinstellungen WRITE SetDruckeinstellungen)
    Q_PROPERTY(TCustomRechte::TAccessRight Einstellungen READ Einstellungen WRITE SetEinstellungen)
public:
    Q_INVOKABLE explicit TRechteExtras(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    LENZORA_ACCESS_RIGHT(Benutzerverwaltung, 0)
    LENZORA_ACCESS_RIGHT(WebModulVerwaltung, 1)
    LENZORA_ACCESS_RIGHT(Lookupverwaltung, 2)
    LENZORA_ACCESS_RIGHT(Preisverwaltung, 3)
    LENZORA_ACCESS_RIGHT(ZusatzkostenList, 4)
    LENZORA_ACCESS_RIGHT(KontoList, 5)
    LENZORA_ACCESS_RIGHT(BuchkontoList, 6)
    LENZORA_ACCESS_RIGHT(MandantenList, 7)
    LENZORA_ACCESS_RIGHT(AusbildungsartList, 8)
    LENZORA_ACCESS_RIGHT(Druckeinstellungen, 9)
    LENZORA_ACCESS_RIGHT(Einstellungen, 10)

protected:
    // Thirteen Integers: eleven rights, then two to skip.
    TVersion1Layout Version1Layout() const override { return { 11, 2 }; }
};

// Group 8, with six rights at 0 to 5. Theorie and Pruefung have no link to Theorieunterricht and
// Pruefungstermine of group 2, which lie in another array.
class TRechteFahrschuelerInfo : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(TCustomRechte::TAccessRight Allgemein READ Allgemein WRITE SetAllgemein)
    Q_PROPERTY(TCustomRechte::TAccessRight Status READ Status WRITE SetStatus)
    Q_PROPERTY(TCustomRechte::TAccessRight Praxis READ Praxis WRITE SetPraxis)
    Q_PROPERTY(TCustomRechte::TAccessRight Theorie READ Theorie WRITE SetTheorie)
    Q_PROPERTY(TCustomRechte::TAccessRight Pruefung READ Pruefung WRITE SetPruefung)
    Q_PROPERTY(TCustomRechte::TAccessRight Konto READ Konto WRITE SetKonto)
public:
    Q_INVOKABLE explicit TRechteFahrschuelerInfo(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    LENZORA_ACCESS_RIGHT(Allgemein, 0)
    LENZORA_ACCESS_RIGHT(Status, 1)
    LENZORA_ACCESS_RIGHT(Praxis, 2)
    LENZORA_ACCESS_RIGHT(Theorie, 3)
    LENZORA_ACCESS_RIGHT(Pruefung, 4)
    LENZORA_ACCESS_RIGHT(Konto, 5)

protected:
    // Nine Integers, of which the last three are dropped.
    TVersion1Layout Version1Layout() const override { return { 6, 3 }; }
};

// Group 9, with seven rights at 0 to 6. A level set here neither limits nor widens the rights of
// another group; code that wants such a link has to check both groups.
class TRechteHauptpunkte : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(TCustomRechte::TAccessRight Uebersicht READ Uebersicht WRITE SetUebersicht)
    Q_PROPERTY(TCustomRechte::TAccessRight Ausbildung READ Ausbildung WRITE SetAusbildung)
    Q_PROPERTY(TCustomRechte::TAccessRight Buchhaltung READ Buchhaltung WRITE SetBuchhaltung)
    Q_PROPERTY(TCustomRechte::TAccessRight Termine READ Termine WRITE SetTermine)
    Q_PROPERTY(TCustomRechte::TAccessRight Aufgaben READ Aufgaben WRITE SetAufgaben)
    Q_PROPERTY(TCustomRechte::TAccessRight Notizen READ Notizen WRITE SetNotizen)
    Q_PROPERTY(TCustomRechte::TAccessRight Statistik READ Statistik WRITE SetStatistik)
public:
    Q_INVOKABLE explicit TRechteHauptpunkte(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    LENZORA_ACCESS_RIGHT(Uebersicht, 0)
    LENZORA_ACCESS_RIGHT(Ausbildung, 1)
    LENZORA_ACCESS_RIGHT(Buchhaltung, 2)
    LENZORA_ACCESS_RIGHT(Termine, 3)
    LENZORA_ACCESS_RIGHT(Aufgaben, 4)
    LENZORA_ACCESS_RIGHT(Notizen, 5)
    LENZORA_ACCESS_RIGHT(Statistik, 6)

protected:
    // Ten Integers: the indexes 0 to 6, then three to skip.
    TVersion1Layout Version1Layout() const override { return { 7, 3 }; }
};

// Group 10, the last one with named rights, three at 0 to 2. Landratsamtsantrag and the
// Landratsamtsantraege of group 2 both have index 2, so only the group tells them apart.
class TRechteBerichtmanager : public TCustomRechte
{
    Q_OBJECT
    Q_PROPERTY(TCustomRechte::TAccessRight Standard READ Standard WRITE SetStandard)
    Q_PROPERTY(
        TCustomRechte::TAccessRight Ausbildungsvertrag READ Ausbildungsvertrag WRITE SetAusbildungsvertrag)
    Q_PROPERTY(
        TCustomRechte::TAccessRight Landratsamtsantrag READ Landratsamtsantrag WRITE SetLandratsamtsantrag)
public:
    Q_INVOKABLE explicit TRechteBerichtmanager(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
    LENZORA_ACCESS_RIGHT(Standard, 0)
    LENZORA_ACCESS_RIGHT(Ausbildungsvertrag, 1)
    LENZORA_ACCESS_RIGHT(Landratsamtsantrag, 2)

protected:
    // Six Integers. Two reserve groups still follow in version 1, so a wrong count here would
    // shift those as well.
    TVersion1Layout Version1Layout() const override { return { 3, 3 }; }
};

#undef LENZORA_ACCESS_RIGHT

/// A reserve group: no rights, streamed like the others.
class TRechteDummyObject : public TCustomRechte
{
    Q_OBJECT
public:
    // Version 1 skips nine Integers for such a group, version 2 stores its array. A real group can
    // take its place if the position stays the same and, for groups 11 and 12, its version 1
    // counts still add up to nine.
    Q_INVOKABLE explicit TRechteDummyObject(QObject *owner = nullptr)
        : TCustomRechte(owner)
    {
    }
};

/// All rights of a profile: the ten groups, then five reserve groups. Streamed as a whole.
class TRechte : public TCustomRechte
{
    Q_OBJECT
public:
    // Part of the stored format: a version 2 payload is read as exactly this many groups in a row.
    // The list in CreateGroups must have the same length, because a shorter one would leave null
    // pointers at the end.
    static constexpr int GroupCount = 15;

    // Creates all fifteen groups at once, so every right starts at arNone and the typed accessors
    // below do not return null.
    Q_INVOKABLE explicit TRechte(QObject *owner = nullptr);
    // Frees the groups with the object; pointers obtained from the accessors end with it.
    ~TRechte() override;

    /// Creates all groups anew: every right back to arNone. Pointers to groups become invalid.
    void Reset();

    /// The group at its position (1 to 15); nil outside.
    TCustomRechte *Gruppe(int number) const;
    // The pointers are borrowed: TRechte keeps ownership, and they hold until Reset or
    // destruction. ReadFields changes the bytes of the existing groups and does not replace the
    // objects, so pointers survive a read.
    TRechteDatei *RechteDatei() const;
    TRechteFahrschueler *RechteFahrschueler() const;
    TRechteStammdaten *RechteStammdaten() const;
    TRechteLeitfaden *RechteLeitfaden() const;
    TRechtePlanung *RechtePlanung() const;
    TRechteBerichte *RechteBerichte() const;
    TRechteExtras *RechteExtras() const;
    TRechteFahrschuelerInfo *RechteFahrschuelerInfo() const;
    TRechteHauptpunkte *RechteHauptpunkte() const;
    TRechteBerichtmanager *RechteBerichtmanager() const;

    /// Version 2: one compressed block; version 1: the first twelve groups inline.
    /// Any other version raises "Unbekanntes Speicherformat!". A read that fails leaves
    /// every right as it was.
    void ReadFields(TComponentReader &reader, int version) override;
    // Writes version 2 even when the rights came from version 1, so saving converts a profile. The
    // reserve groups are included, in the same order in which ReadFields expects them.
    void WriteFields(TComponentWriter &writer) const override;

    /// The compressed block of a payload: its length (64 bits), its Adler-32, raw deflate.
    static QByteArray PackBlock(const QByteArray &payload);
    /// The payload of a block; empty when the block is too short, damaged or does not
    /// inflate to its recorded length with its recorded checksum.
    static QByteArray UnpackBlock(const QByteArray &block);

private:
    // Shared by the constructor and Reset; it sets the order that Gruppe and the stream rely on.
    void CreateGroups();
    // Entry 0 is group 1. TRechte also inherits an array of its own, but both field methods are
    // overridden and stream the groups alone, so a level set on TRechte itself would not be saved.
    std::array<std::unique_ptr<TCustomRechte>, GroupCount> FGroups;
};
