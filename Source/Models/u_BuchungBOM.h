#pragma once
// Bookings of the journal: posted in a ledger account of a client against a counter-account,
// optionally for a training and an invoice, numbered within a booking circle.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

/// The visitor group that saves a booking and its invoice in one transaction.
inline const QString BuchungMitRechnungGroup = QStringLiteral("TBuchung_SaveWithRechnung");

class TBuchung : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Belegnummer READ Belegnummer)
    Q_PROPERTY(QString MandantOID READ MandantOID WRITE SetMandantOID)
    Q_PROPERTY(QString BuchkontoOID READ BuchkontoOID WRITE SetBuchkontoOID)
    Q_PROPERTY(QString GegenkontoOID READ GegenkontoOID WRITE SetGegenkontoOID)
    Q_PROPERTY(QString AusbildungOID READ AusbildungOID WRITE SetAusbildungOID)
    Q_PROPERTY(QString RechnungOID READ RechnungOID WRITE SetRechnungOID)
    Q_PROPERTY(TDateTime Belegdatum READ Belegdatum WRITE SetBelegdatum)
    Q_PROPERTY(QString Buchungskreis READ Buchungskreis WRITE SetBuchungskreis)
    Q_PROPERTY(int Buchungsnummer READ Buchungsnummer WRITE SetBuchungsnummer)
    Q_PROPERTY(QString Buchungstext READ Buchungstext WRITE SetBuchungstext)
    Q_PROPERTY(Currency Bruttobetrag READ Bruttobetrag WRITE SetBruttobetrag)
    Q_PROPERTY(Currency Nettobetrag READ Nettobetrag WRITE SetNettobetrag)
    Q_PROPERTY(double Steuersatz READ Steuersatz WRITE SetSteuersatz)
public:
    Q_INVOKABLE explicit TBuchung(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    /// The voucher number: "17", or "RE 17" with a booking circle.
    QString Belegnummer() const;
    /// Saves the booking together with the invoice it books or reopens (its booking date
    /// set by the caller, marked changed) in one transaction. A failed run raises and leaves
    /// both in their states before; nil saves the booking alone.
    void SaveWithRechnung(TPerObjAbs *rechnung);

    const QString &MandantOID() const { return FMandantOID; }
    void SetMandantOID(const QString &v) { SetDirtyField(*this, FMandantOID, v); }
    const QString &BuchkontoOID() const { return FBuchkontoOID; }
    void SetBuchkontoOID(const QString &v) { SetDirtyField(*this, FBuchkontoOID, v); }
    const QString &GegenkontoOID() const { return FGegenkontoOID; }
    void SetGegenkontoOID(const QString &v) { SetDirtyField(*this, FGegenkontoOID, v); }
    const QString &AusbildungOID() const { return FAusbildungOID; }
    void SetAusbildungOID(const QString &v) { SetDirtyField(*this, FAusbildungOID, v); }
    const QString &RechnungOID() const { return FRechnungOID; }
    void SetRechnungOID(const QString &v) { SetDirtyField(*this, FRechnungOID, v); }
    TDateTime Belegdatum() const { return FBelegdatum; }
    void SetBelegdatum(TDateTime v) { SetDirtyField(*this, FBelegdatum, v); }
    const QString &Buchungskreis() const { return FBuchungskreis; }
    void SetBuchungskreis(const QString &v) { SetDirtyField(*this, FBuchungskreis, v); }
    int Buchungsnummer() const { return FBuchungsnummer; }
    void SetBuchungsnummer(int v) { SetDirtyField(*this, FBuchungsnummer, v); }
    const QString &Buchungstext() const { return FBuchungstext; }
    void SetBuchungstext(const QString &v) { SetDirtyField(*this, FBuchungstext, v); }
    Currency Bruttobetrag() const { return FBruttobetrag; }
    void SetBruttobetrag(Currency v) { SetDirtyField(*this, FBruttobetrag, v); }
    Currency Nettobetrag() const { return FNettobetrag; }
    void SetNettobetrag(Currency v) { SetDirtyField(*this, FNettobetrag, v); }
    double Steuersatz() const { return FSteuersatz; }
    void SetSteuersatz(double v) { SetDirtyField(*this, FSteuersatz, v); }

private:
    QString FMandantOID;
    QString FBuchkontoOID;
    QString FGegenkontoOID;
    QString FAusbildungOID;
    QString FRechnungOID;
    TDateTime FBelegdatum = 0;
    QString FBuchungskreis;
    int FBuchungsnummer = 0;
    QString FBuchungstext;
    Currency FBruttobetrag;
    Currency FNettobetrag;
    double FSteuersatz = 0;
};

/// The bookings of one client and one calendar year (group "TBuchungList_Read"), or of one
/// counter-account (group "READ_GEGENKONTO"). Clear before reading with other criteria.
class TBuchungList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    /// The year is the current one.
    Q_INVOKABLE explicit TBuchungList(QObject *owner = nullptr);

    TBuchung *GetItems(int index) const { return ItemAs<TBuchung>(index); }
    const QMetaObject *GetItemClass() const override { return &TBuchung::staticMetaObject; }

    /// The next number in booking circle buchungskreis (ignoring case) among the loaded
    /// bookings: one more than the highest; for a circle without bookings its start number
    /// from the cached booking circles (1 for an unknown circle).
    int GetNextBuchungsnummer(const QString &buchungskreis) const;
    /// The same with the circle's start number given.
    int GetNextBuchungsnummer(const QString &buchungskreis, int startnummer) const;

    QString MandantOID;
    quint16 Buchungsjahr;
    QString GegenkontoOID;
};
