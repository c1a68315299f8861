#pragma once
// Ledger accounts: the books of a client in which bookings are posted (cash book, bank).
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"

class TBuchkonto : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString MandantOID READ MandantOID WRITE SetMandantOID)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TBuchkonto(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    QString Caption() const override { return FName; }
    /// False while bookings name the ledger account, or when that cannot be counted.
    bool CanDelete(bool showMessage) const;

    const QString &MandantOID() const { return FMandantOID; }
    void SetMandantOID(const QString &v) { SetDirtyField(*this, FMandantOID, v); }
    const QString &Name() const { return FName; }
    void SetName(const QString &v) { SetDirtyField(*this, FName, v); }

private:
    QString FMandantOID;
    QString FName;
};

class TBuchkontoList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBuchkontoList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TBuchkonto *GetItems(int index) const { return ItemAs<TBuchkonto>(index); }
    const QMetaObject *GetItemClass() const override { return &TBuchkonto::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("BUCHKONTO"); }
};
