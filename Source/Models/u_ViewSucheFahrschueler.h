/*
 * Holds both the request and the result of the learner search. TTrefferList carries the search
 * text, the fields to search as a bit mask and the switch for active learners only; the reader
 * then appends one TTreffer per row found. The criteria must be set before the read runs, because
 * its statement is built from them.
 */
#pragma once
// Hits of the full-text learner search, former learners included.
#include "Models/u_CustomObjects.h"

// The setters assign their fields directly, without SetDirtyField, so filling a hit does not go
// through change tracking.
class TTreffer : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv READ Aktiv WRITE SetAktiv)
    Q_PROPERTY(QString Vorname READ Vorname WRITE SetVorname)
    Q_PROPERTY(QString Nachname READ Nachname WRITE SetNachname)
    Q_PROPERTY(QString Spitzname READ Spitzname WRITE SetSpitzname)
    Q_PROPERTY(QString Strasse READ Strasse WRITE SetStrasse)
    Q_PROPERTY(QString PLZ READ PLZ WRITE SetPLZ)
    Q_PROPERTY(QString Ort READ Ort WRITE SetOrt)
public:
    Q_INVOKABLE explicit TTreffer(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    /// "Nachname, Vorname (Spitzname)".
    QString Caption() const override;

    bool Aktiv() const { return FAktiv; }
    void SetAktiv(bool v) { FAktiv = v; }
    const QString &Vorname() const { return FVorname; }
    void SetVorname(const QString &v) { FVorname = v; }
    const QString &Nachname() const { return FNachname; }
    void SetNachname(const QString &v) { FNachname = v; }
    const QString &Spitzname() const { return FSpitzname; }
    void SetSpitzname(const QString &v) { FSpitzname = v; }
    const QString &Strasse() const { return FStrasse; }
    void SetStrasse(const QString &v) { FStrasse = v; }
    const QString &PLZ() const { return FPLZ; }
    void SetPLZ(const QString &v) { FPLZ = v; }
    const QString &Ort() const { return FOrt; }
    void SetOrt(const QString &v) { FOrt = v; }

private:
    bool FAktiv = false;
    QString FVorname;
    QString FNachname;
    QString FSpitzname;
    QString FStrasse;
    QString FPLZ;
    QString FOrt;
};

class TTrefferList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    /// The fields searched, bit 0 to 12 in the order of the search dialog.
    enum TSuchfeld {
        // Each value is both a bit number in FFeldAuswahl and an index into the reader's
        // SuchSpalten. A field inserted or moved here needs the same change there, or the search
        // looks in the wrong column.
        sfVorname,
        sfNachname,
        sfGeburtsname,
        sfStrasse,
        sfStrasseZusatz,
        sfPLZ,
        sfOrt,
        sfBeruf,
        sfTelefon1,
        sfTelefon2,
        sfMobiltelefon,
        sfTelefax,
        sfEMail
    };

    Q_INVOKABLE explicit TTrefferList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TTreffer *Items(int index) const { return ItemAs<TTreffer>(index); }
    void Add(TTreffer *item) { TPerObjList::Add(item); }

    quint16 FeldAuswahl() const { return FFeldAuswahl; }
    void SetFeldAuswahl(quint16 v) { FFeldAuswahl = v; }
    // Adds a field and keeps those already chosen: sfNachname (1) and sfOrt (6) give 2 + 64 = 66.
    // The highest bit, 12 for sfEMail, still fits the 16-bit mask.
    void AddFeld(TSuchfeld feld) { FFeldAuswahl |= static_cast<quint16>(1u << feld); }
    const QString &Suchtext() const { return FSuchtext; }
    void SetSuchtext(const QString &v) { FSuchtext = v; }
    bool NurAktive() const { return FNurAktive; }
    // With false, the search does not filter by AKTIV, so inactive learners are found too.
    void SetNurAktive(bool v) { FNurAktive = v; }

private:
    // With 0 no field is searched, and the reader then ignores the search text.
    quint16 FFeldAuswahl = 0;
    QString FSuchtext;
    bool FNurAktive = false;
};
