#pragma once
// Clients: the bookkeeping entities, each with a journal of its own.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"

class TMandant : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TMandant(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    QString Caption() const override { return FName; }
    /// False while bookings name the client, or when that cannot be counted.
    bool CanDelete(bool showMessage) const;

    const QString &Name() const { return FName; }
    void SetName(const QString &v) { SetDirtyField(*this, FName, v); }

private:
    QString FName;
};

class TMandantList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMandantList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TMandant *GetItems(int index) const { return ItemAs<TMandant>(index); }
    const QMetaObject *GetItemClass() const override { return &TMandant::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("MANDANT"); }
};
