#pragma once
// The VAT rates that the booking dialog offers: a text list of the accounting settings
// ("19 | 7 | 0"), not a table.
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"

/// The VAT rate in percent preset for new cost items, bookings, extra costs and accounts; raises
/// for a rate of the settings outside 0 to 100 % (CheckedMwStSatzSetting).
double DefaultMwStSatz();

class TMwStSatz : public TCustomStrStreamableObject
{
    Q_OBJECT
    Q_PROPERTY(double MwStSatz READ MwStSatz WRITE SetMwStSatz)
    Q_PROPERTY(QString MwStSatzAsString READ MwStSatzAsString)
public:
    /// Starts with the default VAT rate.
    Q_INVOKABLE explicit TMwStSatz(QObject *owner = nullptr);

    /// "19 %".
    QString Caption() const override;
    /// The rate as it is written: shortest decimal text with a decimal comma ("7,5").
    QString MwStSatzAsString() const;

    /// The trimmed, unquoted text as a number from 0 to 100; anything else raises EConvertError
    /// (MwStSatzRangeText for a number outside).
    void ReadFields(const QString &text, int version) override;
    void WriteFields(QString &text) const override;

    double MwStSatz() const { return FMwStSatz; }
    void SetMwStSatz(double v) { SetDirtyField(*this, FMwStSatz, v); }

private:
    double FMwStSatz;
};

class TMwStSatzList : public TCustomStrStreamableList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMwStSatzList(QObject *owner = nullptr)
        : TCustomStrStreamableList(owner)
    {
    }

    TCustomStrStreamableObject *CreateItem() override { return new TMwStSatz; }
    TMwStSatz *GetItems(int index) const { return ItemAs<TMwStSatz>(index); }
    const QMetaObject *GetItemClass() const override { return &TMwStSatz::staticMetaObject; }
    /// The first item with exactly that rate; nil when none.
    TMwStSatz *FindByMwStSatz(double rate) const;
};

/// Registers TMwStSatz and the cached VAT-rate list.
void RegisterMwStSatzClasses();
