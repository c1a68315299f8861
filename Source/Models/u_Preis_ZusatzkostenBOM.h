#pragma once
// The catalogue of extra costs: booking texts with amount and VAT rate that fill in an
// other-costs item of a learner's account.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/Currency.h"

class TZusatzkosten : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Buchtext READ Buchtext WRITE SetBuchtext)
    Q_PROPERTY(Currency Betrag READ Betrag WRITE SetBetrag)
    Q_PROPERTY(double Steuersatz READ Steuersatz WRITE SetSteuersatz)
public:
    /// The VAT rate starts as the settings' default rate.
    Q_INVOKABLE explicit TZusatzkosten(QObject *owner = nullptr);

    /// "Buchtext (25,00 €)".
    QString Caption() const override;

    const QString &Buchtext() const { return FBuchtext; }
    void SetBuchtext(const QString &v) { SetDirtyField(*this, FBuchtext, v); }
    Currency Betrag() const { return FBetrag; }
    void SetBetrag(Currency v) { SetDirtyField(*this, FBetrag, v); }
    double Steuersatz() const { return FSteuersatz; }
    void SetSteuersatz(double v) { SetDirtyField(*this, FSteuersatz, v); }

private:
    QString FBuchtext;
    Currency FBetrag;
    double FSteuersatz;
};

class TZusatzkostenList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZusatzkostenList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TZusatzkosten *GetItems(int index) const { return ItemAs<TZusatzkosten>(index); }
    const QMetaObject *GetItemClass() const override { return &TZusatzkosten::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("PREIS_ZUSATZKOSTEN"); }
};
