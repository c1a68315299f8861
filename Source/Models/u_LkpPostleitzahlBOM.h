#pragma once
// Postcodes with their towns, extended by the users: typing one fills in the other.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"

class TLkpPostleitzahl : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString PLZ READ PLZ WRITE SetPLZ)
    Q_PROPERTY(QString Ort READ Ort WRITE SetOrt)
public:
    Q_INVOKABLE explicit TLkpPostleitzahl(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    const QString &PLZ() const { return FPLZ; }
    void SetPLZ(const QString &v) { SetDirtyField(*this, FPLZ, v); }
    const QString &Ort() const { return FOrt; }
    void SetOrt(const QString &v) { SetDirtyField(*this, FOrt, v); }

private:
    QString FPLZ;
    QString FOrt;
};

class TLkpPostleitzahlList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLkpPostleitzahlList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TLkpPostleitzahl *GetItems(int index) const { return ItemAs<TLkpPostleitzahl>(index); }
    const QMetaObject *GetItemClass() const override { return &TLkpPostleitzahl::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("LKP_POSTLEITZAHL"); }

    /// The town of the first entry with that postcode, ignoring case; empty when none.
    QString FindOrtByPLZ(const QString &plz) const;
    /// The postcode of the first entry with that town, ignoring case; empty when none.
    QString FindPLZByOrt(const QString &ort) const;
};
