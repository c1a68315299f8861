#pragma once
// Booking circles: named number ranges of the bookings' voucher numbers, kept as a text
// list in the accounting settings ("1:"RE","1000"|…), not in a table.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"

class TBuchungskreis : public TCustomStrStreamableObjectEx
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Startnummer READ Startnummer WRITE SetStartnummer)
public:
    Q_INVOKABLE explicit TBuchungskreis(QObject *owner = nullptr)
        : TCustomStrStreamableObjectEx(owner)
    {
    }

    /// Why name cannot be stored in the text form (which has no escaping); empty when it can.
    static QString CheckName(const QString &name);

    /// Version 1: the quoted name and start number; another version raises EReadError
    /// "Unbekanntes Speicherformat!", a missing or non-numeric start number EConvertError.
    void ReadFields(const QString &text, int version) override;
    /// Raises EConvertError with CheckName's text for a name that would not read back.
    void WriteFields(QString &text) const override;

    const QString &Name() const { return FName; }
    void SetName(const QString &v) { SetDirtyField(*this, FName, v); }
    int Startnummer() const { return FStartnummer; }
    void SetStartnummer(int v) { SetDirtyField(*this, FStartnummer, v); }

private:
    QString FName;
    int FStartnummer = 1;
};

class TBuchungskreisList : public TCustomStrStreamableList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBuchungskreisList(QObject *owner = nullptr)
        : TCustomStrStreamableList(owner)
    {
    }

    TCustomStrStreamableObject *CreateItem() override { return new TBuchungskreis; }
    TBuchungskreis *GetItems(int index) const { return ItemAs<TBuchungskreis>(index); }
    const QMetaObject *GetItemClass() const override { return &TBuchungskreis::staticMetaObject; }
    /// The first circle of that name, ignoring case (as bookings compare circles); nil when none.
    TBuchungskreis *FindByName(const QString &name) const;
};

/// Registers TBuchungskreis and the cached booking-circle list.
void RegisterBuchungskreisClasses();
