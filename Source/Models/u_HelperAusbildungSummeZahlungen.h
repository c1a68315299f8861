#pragma once
// Sums the payments booked in the journal for one training on one counter account.
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/Currency.h"

class THelperAusbildungSummeZahlungen : public TCustomDBObject
{
    Q_OBJECT
public:
    THelperAusbildungSummeZahlungen(
        const QString &gegenkontoOID, const QString &ausbildungOID, QObject *owner = nullptr)
        : TCustomDBObject(owner)
        , FGegenkontoOID(gegenkontoOID)
        , FAusbildungOID(ausbildungOID)
    {
    }

    /// The sum of the bookings; 0 when either OID is not valid or nothing is booked.
    /// A sum that fails raises rather than passing for 0.
    static Currency GetSumme(const QString &gegenkontoOID, const QString &ausbildungOID);

    const QString &GegenkontoOID() const { return FGegenkontoOID; }
    const QString &AusbildungOID() const { return FAusbildungOID; }
    Currency Summe() const { return FSumme; }
    void SetSumme(Currency value) { FSumme = value; }

private:
    QString FGegenkontoOID;
    QString FAusbildungOID;
    Currency FSumme;
};

/// Registers "AusbildungSummeZahlungen"; called once at start.
void RegisterHelperAusbildungSummeZahlungenVisitors();
