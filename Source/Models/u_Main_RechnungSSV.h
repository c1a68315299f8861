#pragma once

#include "Models/u_CustomObjects.h"

/// Whether an invoice number is free, and the number to propose when it is not.
class THelperRechnungsnummer : public TCustomDBObject
{
    Q_OBJECT
public:
    THelperRechnungsnummer(const QString &nummer, const QString &rechnungOID, QObject *owner = nullptr)
        : TCustomDBObject(owner)
        , FNummer(nummer)
        , FRechnungOID(rechnungOID)
    {
    }
    /// Empty when no invoice but the one with rechnungOID holds nummer (compared trimmed and
    /// without case); else the next free number of the settings' pattern. Raises when the
    /// database cannot answer.
    static QString Vorschlag(const QString &nummer, const QString &rechnungOID);

    const QString &Nummer() const { return FNummer; }
    const QString &RechnungOID() const { return FRechnungOID; }
    void SetVorschlag(const QString &value) { FVorschlag = value; }

private:
    QString FNummer;
    QString FRechnungOID;
    QString FVorschlag;
};

/// The delete of an invoice as decided: the invoice, its training and the cost items it was found
/// to hold (trimmed OIDs), which the delete releases. The delete's run visits it and refuses
/// when the invoice holds another cost item now.
class TRechnungLoeschung : public TCustomDBObject
{
    Q_OBJECT
public:
    explicit TRechnungLoeschung(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    QString RechnungOID;
    QString AusbildungOID;
    QSet<QString> Posten;
};

/// The refusal of an invoice's delete when another workstation put a cost item on the invoice
/// since the decision.
QString RechnungPostenStoredMessage();

/// Registers the visitors of invoices and the class; called once at start.
void RegisterRechnungVisitors();
