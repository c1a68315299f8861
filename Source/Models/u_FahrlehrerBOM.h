#pragma once
// Driving instructors. The list read brings the columns that lists and planners show
// (state posPK); an instructor's own read brings the rest (posClean).
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

class TFahrlehrer : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records and report fields.
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Anrede READ Anrede WRITE SetAnrede)
    Q_PROPERTY(QString Vorname READ Vorname WRITE SetVorname)
    Q_PROPERTY(QString Nachname READ Nachname WRITE SetNachname)
    Q_PROPERTY(QString Spitzname READ Spitzname WRITE SetSpitzname)
    Q_PROPERTY(QString Strasse READ Strasse WRITE SetStrasse)
    Q_PROPERTY(QString StrasseZusatz READ StrasseZusatz WRITE SetStrasseZusatz)
    Q_PROPERTY(QString PLZ READ PLZ WRITE SetPLZ)
    Q_PROPERTY(QString Ort READ Ort WRITE SetOrt)
    Q_PROPERTY(TDateTime Geburtsdatum READ Geburtsdatum WRITE SetGeburtsdatum)
    Q_PROPERTY(QString Geburtsort READ Geburtsort WRITE SetGeburtsort)
    Q_PROPERTY(QString Familienstand READ Familienstand WRITE SetFamilienstand)
    Q_PROPERTY(QString Telefon1 READ Telefon1 WRITE SetTelefon1)
    Q_PROPERTY(QString Telefon2 READ Telefon2 WRITE SetTelefon2)
    Q_PROPERTY(QString Telefax READ Telefax WRITE SetTelefax)
    Q_PROPERTY(QString Mobiltelefon READ Mobiltelefon WRITE SetMobiltelefon)
    Q_PROPERTY(QString EMail READ EMail WRITE SetEMail)
    Q_PROPERTY(QString Kreditinstitut READ Kreditinstitut WRITE SetKreditinstitut)
    Q_PROPERTY(QString Zweigstelle READ Zweigstelle WRITE SetZweigstelle)
    Q_PROPERTY(QString Bankleitzahl READ Bankleitzahl WRITE SetBankleitzahl)
    Q_PROPERTY(QString Kontonummer READ Kontonummer WRITE SetKontonummer)
    Q_PROPERTY(QString Steuernummer READ Steuernummer WRITE SetSteuernummer)
    Q_PROPERTY(QString SozialVersNr READ SozialVersNr WRITE SetSozialVersNr)
    Q_PROPERTY(quint8 Kinderzahl READ Kinderzahl WRITE SetKinderzahl)
    Q_PROPERTY(int Klassen READ Klassen WRITE SetKlassen)
    Q_PROPERTY(int IdxNummer READ IdxNummer WRITE SetIdxNummer)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
public:
    Q_INVOKABLE explicit TFahrlehrer(QObject *owner = nullptr);

    /// "Nachname, Vorname", or the one that is set.
    QString Name() const;
    /// The name, then the nickname in parentheses when set.
    QString Caption() const override;

    /// One more than the highest index number (1 for none); 0 when it cannot be read.
    static int GetNextIdxNummer();
    /// Index numbers may repeat.
    bool IsIdxNummerUnique() const { return true; }
    /// False while practical lessons, theory lessons, ticked-off guide points or planned
    /// lessons name the instructor, or when that cannot be counted; with showMessage the reason is shown.
    bool CanDelete(bool showMessage) const;

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v) { SetDirtyField(*this, FAktiv, v); }
    const QString &Anrede() const { return FAnrede; }
    void SetAnrede(const QString &v) { SetDirtyField(*this, FAnrede, v); }
    const QString &Vorname() const { return FVorname; }
    void SetVorname(const QString &v) { SetDirtyField(*this, FVorname, v); }
    const QString &Nachname() const { return FNachname; }
    void SetNachname(const QString &v) { SetDirtyField(*this, FNachname, v); }
    const QString &Spitzname() const { return FSpitzname; }
    void SetSpitzname(const QString &v) { SetDirtyField(*this, FSpitzname, v); }
    const QString &Strasse() const { return FStrasse; }
    void SetStrasse(const QString &v) { SetDirtyField(*this, FStrasse, v); }
    const QString &StrasseZusatz() const { return FStrasseZusatz; }
    void SetStrasseZusatz(const QString &v) { SetDirtyField(*this, FStrasseZusatz, v); }
    const QString &PLZ() const { return FPLZ; }
    void SetPLZ(const QString &v) { SetDirtyField(*this, FPLZ, v); }
    const QString &Ort() const { return FOrt; }
    void SetOrt(const QString &v) { SetDirtyField(*this, FOrt, v); }
    TDateTime Geburtsdatum() const { return FGeburtsdatum; }
    void SetGeburtsdatum(TDateTime v) { SetDirtyField(*this, FGeburtsdatum, v); }
    const QString &Geburtsort() const { return FGeburtsort; }
    void SetGeburtsort(const QString &v) { SetDirtyField(*this, FGeburtsort, v); }
    const QString &Familienstand() const { return FFamilienstand; }
    void SetFamilienstand(const QString &v) { SetDirtyField(*this, FFamilienstand, v); }
    const QString &Telefon1() const { return FTelefon1; }
    void SetTelefon1(const QString &v) { SetDirtyField(*this, FTelefon1, v); }
    const QString &Telefon2() const { return FTelefon2; }
    void SetTelefon2(const QString &v) { SetDirtyField(*this, FTelefon2, v); }
    const QString &Telefax() const { return FTelefax; }
    void SetTelefax(const QString &v) { SetDirtyField(*this, FTelefax, v); }
    const QString &Mobiltelefon() const { return FMobiltelefon; }
    void SetMobiltelefon(const QString &v) { SetDirtyField(*this, FMobiltelefon, v); }
    const QString &EMail() const { return FEMail; }
    void SetEMail(const QString &v) { SetDirtyField(*this, FEMail, v); }
    const QString &Kreditinstitut() const { return FKreditinstitut; }
    void SetKreditinstitut(const QString &v) { SetDirtyField(*this, FKreditinstitut, v); }
    const QString &Zweigstelle() const { return FZweigstelle; }
    void SetZweigstelle(const QString &v) { SetDirtyField(*this, FZweigstelle, v); }
    const QString &Bankleitzahl() const { return FBankleitzahl; }
    void SetBankleitzahl(const QString &v) { SetDirtyField(*this, FBankleitzahl, v); }
    const QString &Kontonummer() const { return FKontonummer; }
    void SetKontonummer(const QString &v) { SetDirtyField(*this, FKontonummer, v); }
    const QString &Steuernummer() const { return FSteuernummer; }
    void SetSteuernummer(const QString &v) { SetDirtyField(*this, FSteuernummer, v); }
    const QString &SozialVersNr() const { return FSozialVersNr; }
    void SetSozialVersNr(const QString &v) { SetDirtyField(*this, FSozialVersNr, v); }
    quint8 Kinderzahl() const { return FKinderzahl; }
    void SetKinderzahl(quint8 v) { SetDirtyField(*this, FKinderzahl, v); }
    int Klassen() const { return FKlassen; }
    void SetKlassen(int v) { SetDirtyField(*this, FKlassen, v); }
    int IdxNummer() const { return FIdxNummer; }
    void SetIdxNummer(int v) { SetDirtyField(*this, FIdxNummer, v); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v) { SetDirtyField(*this, FBemerkung, v); }

private:
    bool FAktiv = true;
    QString FAnrede;
    QString FVorname;
    QString FNachname;
    QString FSpitzname;
    QString FStrasse;
    QString FStrasseZusatz;
    QString FPLZ;
    QString FOrt;
    TDateTime FGeburtsdatum = 0;
    QString FGeburtsort;
    QString FFamilienstand;
    QString FTelefon1;
    QString FTelefon2;
    QString FTelefax;
    QString FMobiltelefon;
    QString FEMail;
    QString FKreditinstitut;
    QString FZweigstelle;
    QString FBankleitzahl;
    QString FKontonummer;
    QString FSteuernummer;
    QString FSozialVersNr;
    quint8 FKinderzahl = 0;
    int FKlassen = 0;
    int FIdxNummer = 0;
    QString FBemerkung;
};

class TFahrlehrerList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFahrlehrerList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TFahrlehrer *GetItems(int index) const { return ItemAs<TFahrlehrer>(index); }
    const QMetaObject *GetItemClass() const override { return &TFahrlehrer::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("FAHRLEHRER"); }

    /// By index number, instructors without one last; equal numbers by caption, ignoring case.
    void SortByIdxNummer();
};

/// The index number proposed for a new row of table (column IDXNUMMER): one more than the
/// highest, 1 for none; 0 when it cannot be read.
int NextIdxNummer(const QString &table);
/// Sort order of instructors and vehicles: an index number of 0 counts as 1000000.
int CompareIdxNummer(int a, int b);
