#pragma once
// The lines of an invoice print and their list.
#include "Models/u_RDOField.h"

class TRDORechnungsposten : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(QString, Kategorie)
    LZ_RDO_FIELD(QString, Buchtext)
    LZ_RDO_FIELD(Currency, Betrag)
    LZ_RDO_FIELD(double, MwStSatz)
public:
    Q_INVOKABLE explicit TRDORechnungsposten(QObject *owner = nullptr);

    /// The sort index within the category (not a report field).
    int PosIndex() const { return FPosIndex; }
    void SetPosIndex(int value) { FPosIndex = value; }

private:
    int FPosIndex = 0;
};

/// Owns its lines.
class TRDORechnungspostenList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDORechnungspostenList(QObject *owner = nullptr);

    TRDORechnungsposten *Items(int index) const { return ItemAs<TRDORechnungsposten>(index); }
    /// Appends without sorting.
    void Add(TRDORechnungsposten *line) { TPerObjList::Add(line); }
    /// By the cost-item category offset (KostenpostenKategorieSortOffset) plus PosIndex,
    /// ascending; equal keys keep their order.
    void Sort();
    /// The sum of Betrag; 0 for an empty list.
    Currency SummeBetrag() const;
};
