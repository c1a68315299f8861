#pragma once
// Counts the bookings of one client on one ledger account, before a ledger account is
// moved to another client.
#include "Models/u_CustomObjects.h"

class THelperMandantAnzahlKontobuchungen : public TCustomDBObject
{
    Q_OBJECT
public:
    THelperMandantAnzahlKontobuchungen(
        const QString &mandantOID, const QString &buchkontoOID, QObject *owner = nullptr);

    /// The number of bookings; 0 when either OID is not a valid OID. A count that fails
    /// raises EDatabaseError: a move must not pass because the database could not answer.
    static int GetAnzahl(const QString &mandantOID, const QString &buchkontoOID);

    QString MandantOID;
    QString BuchkontoOID;
    int Anzahl = 0;
};

/// Registers "MandantAnzahlKontobuchungen".
void RegisterHelperMandantAnzahlKontobuchungenVisitors();
