#pragma once
// A small business class with its own table and visitors for the list screens' tests:
// vehicles, and trips that refer to them (so that some deletions fail in the database).
#include "DatabaseFixture.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/DateTime.h"

class TTestFahrzeug : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Kennzeichen READ Kennzeichen WRITE SetKennzeichen)
    Q_PROPERTY(QString Hersteller READ Hersteller WRITE SetHersteller)
    Q_PROPERTY(TDateTime Erstzulassung READ Erstzulassung WRITE SetErstzulassung)
public:
    Q_INVOKABLE explicit TTestFahrzeug(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    QString Caption() const override { return FKennzeichen; }
    const QString &Kennzeichen() const { return FKennzeichen; }
    void SetKennzeichen(const QString &v) { set(FKennzeichen, v); }
    const QString &Hersteller() const { return FHersteller; }
    void SetHersteller(const QString &v) { set(FHersteller, v); }
    TDateTime Erstzulassung() const { return FErstzulassung; }
    void SetErstzulassung(TDateTime v) { set(FErstzulassung, v); }

private:
    template <class T> void set(T &field, const T &value)
    {
        if (field != value) {
            field = value;
            SetDirty(true);
        }
    }
    QString FKennzeichen;
    QString FHersteller;
    TDateTime FErstzulassung = 0;
};

class TTestFahrzeugList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestFahrzeugList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    const QMetaObject *GetItemClass() const override { return &TTestFahrzeug::staticMetaObject; }
    TTestFahrzeug *Items(int index) const { return ItemAs<TTestFahrzeug>(index); }
};

/// A database with the tables TESTFAHRZEUG and TESTFAHRT (a trip refers to its vehicle).
class FahrzeugDatabase : public DatabaseFixture
{
protected:
    void SetUp() override;
    /// Stores a vehicle; its OID.
    QString InsertFahrzeug(
        const QString &kennzeichen, const QString &hersteller = {}, TDateTime zulassung = 0);
    /// A trip with that vehicle, so that the vehicle cannot be deleted.
    void InsertFahrt(const QString &fahrzeugOID);
};
