#pragma once
// Report data of the account status: per active training, what was charged (cost items),
// what is not yet invoiced, and what was paid (journal bookings of the training).
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

/// One training; its OID is the training's. A row of a report: its setters only store.
class TRDOFinanzenKontenstatus : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString Ausbildungsart READ Ausbildungsart WRITE SetAusbildungsart)
    Q_PROPERTY(QString FahrschuelerName READ FahrschuelerName WRITE SetFahrschuelerName)
    Q_PROPERTY(Currency ForderungSumme READ ForderungSumme WRITE SetForderungSumme)
    Q_PROPERTY(int ForderungAnzahl READ ForderungAnzahl WRITE SetForderungAnzahl)
    Q_PROPERTY(Currency ForderungSummeOffen READ ForderungSummeOffen WRITE SetForderungSummeOffen)
    Q_PROPERTY(int ForderungAnzahlOffen READ ForderungAnzahlOffen WRITE SetForderungAnzahlOffen)
    Q_PROPERTY(Currency ZahlungSumme READ ZahlungSumme WRITE SetZahlungSumme)
    Q_PROPERTY(int ZahlungAnzahl READ ZahlungAnzahl WRITE SetZahlungAnzahl)
    Q_PROPERTY(TDateTime ZahlungDatumLetzte READ ZahlungDatumLetzte WRITE SetZahlungDatumLetzte)
    Q_PROPERTY(Currency Saldo READ Saldo)
public:
    Q_INVOKABLE explicit TRDOFinanzenKontenstatus(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }

    /// Paid minus charged.
    Currency Saldo() const { return FZahlungSumme - FForderungSumme; }

    const QString &Ausbildungsart() const { return FAusbildungsart; }
    void SetAusbildungsart(const QString &v) { FAusbildungsart = v; }
    const QString &FahrschuelerName() const { return FFahrschuelerName; }
    void SetFahrschuelerName(const QString &v) { FFahrschuelerName = v; }
    Currency ForderungSumme() const { return FForderungSumme; }
    void SetForderungSumme(Currency v) { FForderungSumme = v; }
    int ForderungAnzahl() const { return FForderungAnzahl; }
    void SetForderungAnzahl(int v) { FForderungAnzahl = v; }
    Currency ForderungSummeOffen() const { return FForderungSummeOffen; }
    void SetForderungSummeOffen(Currency v) { FForderungSummeOffen = v; }
    int ForderungAnzahlOffen() const { return FForderungAnzahlOffen; }
    void SetForderungAnzahlOffen(int v) { FForderungAnzahlOffen = v; }
    Currency ZahlungSumme() const { return FZahlungSumme; }
    void SetZahlungSumme(Currency v) { FZahlungSumme = v; }
    int ZahlungAnzahl() const { return FZahlungAnzahl; }
    void SetZahlungAnzahl(int v) { FZahlungAnzahl = v; }
    TDateTime ZahlungDatumLetzte() const { return FZahlungDatumLetzte; }
    void SetZahlungDatumLetzte(TDateTime v) { FZahlungDatumLetzte = v; }

private:
    QString FAusbildungsart;
    QString FFahrschuelerName;
    Currency FForderungSumme;
    int FForderungAnzahl = 0;
    Currency FForderungSummeOffen;
    int FForderungAnzahlOffen = 0;
    Currency FZahlungSumme;
    int FZahlungAnzahl = 0;
    TDateTime FZahlungDatumLetzte = 0;
};

class TRDOFinanzenKontenstatusList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOFinanzenKontenstatusList(QObject *owner = nullptr)
        : TPerObjList(owner)
    {
    }

    TRDOFinanzenKontenstatus *GetItems(int index) const { return ItemAs<TRDOFinanzenKontenstatus>(index); }

    /// Runs the claims group, then the payments group. A failed run raises and leaves the
    /// list empty: a report of half the data must not look complete.
    void Read() override;
};

inline constexpr auto RDOFinanzenKontenstatusForderungenGroup = "RDOFinanzenKontenstatus_ReadForderungen";
inline constexpr auto RDOFinanzenKontenstatusZahlungenGroup = "RDOFinanzenKontenstatus_ReadZahlungen";
