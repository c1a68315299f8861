#pragma once
// The lines of an instructor's daily record, built from the planned entries of one day:
// driving lessons, theory lessons and free slots, each at most one normal length long
// when listed singly.
#include "Models/u_DirtyField.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

#include <QString>
#include <functional>

class TCustomPlanungItem;
class TPlanungFahrstundeItem;
class TPlanungItemList;
class TPlanungUnterrichtItem;

class TTagesnachweisItem : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString QuellLinkOID READ QuellLinkOID WRITE SetQuellLinkOID)
    Q_PROPERTY(QString Taetigkeit READ Taetigkeit WRITE SetTaetigkeit)
    Q_PROPERTY(int Klasse READ Klasse WRITE SetKlasse)
    Q_PROPERTY(TDateTime Start READ Start WRITE SetStart)
    Q_PROPERTY(int Dauer READ Dauer WRITE SetDauer)
    Q_PROPERTY(int DauerSonstiges READ DauerSonstiges WRITE SetDauerSonstiges)
public:
    enum TArt { FreierSlot = 0, Fahrstunde = 1, Unterricht = 2 };
    Q_INVOKABLE explicit TTagesnachweisItem(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    TTagesnachweisItem(TArt art, QObject *owner = nullptr)
        : TPerObjAbs(owner)
        , FArt(art)
    {
    }
    TArt Art() const { return FArt; }
    /// The training of a practical line.
    const QString &QuellLinkOID() const { return FQuellLinkOID; }
    void SetQuellLinkOID(const QString &v) { SetDirtyField(*this, FQuellLinkOID, v); }
    const QString &Taetigkeit() const { return FTaetigkeit; }
    void SetTaetigkeit(const QString &v) { SetDirtyField(*this, FTaetigkeit, v); }
    int Klasse() const { return FKlasse; }
    void SetKlasse(int v) { SetDirtyField(*this, FKlasse, v); }
    TDateTime Start() const { return FStart; }
    void SetStart(TDateTime v) { SetDirtyField(*this, FStart, v); }
    /// Minutes of driving instruction.
    int Dauer() const { return FDauer; }
    void SetDauer(int v) { SetDirtyField(*this, FDauer, v); }
    /// Minutes of other work: theory and moped lessons.
    int DauerSonstiges() const { return FDauerSonstiges; }
    void SetDauerSonstiges(int v) { SetDirtyField(*this, FDauerSonstiges, v); }
    /// A practical line of class Mofa counts as other work.
    bool IsMofa() const;
    /// The minutes the line lasts: DauerSonstiges for theory and moped lines, else Dauer.
    int Minuten() const;
    /// "hh:nn - hh:nn", or "---" without minutes; a start at midnight is "00:00".
    QString ZeitText() const;
    /// The start and the end as "hh:nn", midnight as "00:00".
    QString VonText() const;
    QString BisText() const;

private:
    TArt FArt = FreierSlot;
    QString FQuellLinkOID;
    QString FTaetigkeit;
    int FKlasse = 0;
    TDateTime FStart = 0;
    int FDauer = 0;
    int FDauerSonstiges = 0;
};

class TTagesnachweisList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTagesnachweisList(QObject *owner = nullptr)
        : TPerObjList(owner)
    {
    }
    TTagesnachweisItem *Items(int index) const { return ItemAs<TTagesnachweisItem>(index); }
    /// Also resets the object state to empty.
    void Clear() override;
    /// Free-slot lines from von to bis, each at most normal minutes; none when bis is not after von.
    void AddFreeSlots(TDateTime von, TDateTime bis, int normal);
    /// The lines of a practical item: singly (each at most normal minutes) unless the kind is
    /// "P" (an exam drive is one line); taetigkeit is the long name of its kind.
    void AddFahrstunde(
        const TPlanungFahrstundeItem &item, bool einzeln, const QString &taetigkeit, int normal);
    /// The lines of a theory item, "Unterricht", singly when einzeln.
    void AddUnterricht(const TPlanungUnterrichtItem &item, bool einzeln, int normal);
    /// The sum of Dauer: the minutes of driving instruction.
    int SummeDauer() const;

private:
    void addSplit(TTagesnachweisItem::TArt art, TDateTime start, int minuten, int step,
        const std::function<void(TTagesnachweisItem &, int)> &fill);
};

/// What the print dialog chose: the view and the presets of the settings section "Tagesnachweis".
struct TTagesnachweisAuswahl
{
    enum TAnsicht { LeeresFormular = 0, GehalteneStunden = 1, ZeitraumDerEinteilung = 2 };
    TAnsicht Ansicht = GehalteneStunden;
    TDateTime ZeitraumStart = 6.0 / 24;
    TDateTime ZeitraumEnde = 22.0 / 24;
    bool FahrstundeEinzeln = true;
    bool UnterrichtEinzeln = false;
    bool Unterrichtstunden = true;
};

/// The lines of the planned entries (ordered by start): the held lessons, in the view
/// "Zeitraum der Einteilung" with free slots before each entry from "von:" on, none for the
/// empty form. fahrtartName gives the long name of a kind of drive.
void BuildTagesnachweisLines(const TPlanungItemList &items, const TTagesnachweisAuswahl &auswahl,
    const std::function<QString(const QString &)> &fahrtartName, TTagesnachweisList &lines,
    int normalFahrstunde = 45, int normalUnterricht = 45);

/// More driving instruction than the maximum: printing asks first.
inline bool FahrunterrichtUeberMaximum(int summeDauer, int maximum)
{
    return summeDauer > maximum;
}

/// The empty lines that fill the printed form: up to zeilenzahl + 1 lines when there are at
/// most zeilenzahl, else none.
inline int TagesnachweisLeerzeilen(int zeilen, int zeilenzahl)
{
    return zeilen <= zeilenzahl ? zeilenzahl + 1 - zeilen : 0;
}
