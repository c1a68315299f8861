#pragma once
// Print alignments: a named pair of offsets that moves a whole print on the paper.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

class TDruckausrichtung : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double VersatzOben READ VersatzOben WRITE SetVersatzOben)
    Q_PROPERTY(double VersatzLinks READ VersatzLinks WRITE SetVersatzLinks)
public:
    Q_INVOKABLE explicit TDruckausrichtung(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }

    const QString &Name() const { return FName; }
    void SetName(const QString &value) { SetDirtyField(*this, FName, value); }
    /// Millimetres; positive moves the print down.
    double VersatzOben() const { return FVersatzOben; }
    void SetVersatzOben(double value) { SetDirtyField(*this, FVersatzOben, value); }
    /// Millimetres; positive moves the print to the right.
    double VersatzLinks() const { return FVersatzLinks; }
    void SetVersatzLinks(double value) { SetDirtyField(*this, FVersatzLinks, value); }

    QString Caption() const override { return FName; }

    /// False while report definitions use the alignment, or when they cannot be counted;
    /// with showMessage says how many, or why they could not be counted.
    bool CanDelete(bool showMessage) const;

private:
    QString FName;
    double FVersatzOben = 0;
    double FVersatzLinks = 0;
};

class TDruckausrichtungList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDruckausrichtungList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TDruckausrichtung *GetItems(int index) const { return ItemAs<TDruckausrichtung>(index); }
    void Add(TDruckausrichtung *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TDruckausrichtung::staticMetaObject; }
};
