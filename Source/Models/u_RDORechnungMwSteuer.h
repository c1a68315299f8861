#pragma once
// The VAT lines of an invoice print: one per VAT rate, with the net amount and the tax in
// the gross sum.
#include "Models/u_RDOField.h"

class TRDOMwSteuer : public TPerObjAbs
{
    Q_OBJECT
    LZ_RDO_FIELD(int, Gruppe)
    LZ_RDO_FIELD(double, MwStSatz)
    Q_PROPERTY(Currency MwStBetrag READ MwStBetrag)
    Q_PROPERTY(Currency Nettobetrag READ Nettobetrag)
public:
    Q_INVOKABLE explicit TRDOMwSteuer(QObject *owner = nullptr);

    /// The gross sum of all invoice lines at this rate (not a report field).
    Currency Bruttobetrag() const { return FBruttobetrag; }
    void SetBruttobetrag(Currency value) { FBruttobetrag = value; }
    /// Bruttobetrag less its net amount at MwStSatz percent (0 at 0 percent).
    Currency MwStBetrag() const;
    /// The net amount of Bruttobetrag at MwStSatz percent, to cents.
    Currency Nettobetrag() const;

private:
    Currency FBruttobetrag;
};

/// Owns its lines.
class TRDOMwSteuerList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOMwSteuerList(QObject *owner = nullptr);

    TRDOMwSteuer *Items(int index) const { return ItemAs<TRDOMwSteuer>(index); }
    /// Appends without sorting.
    void Add(TRDOMwSteuer *line) { TPerObjList::Add(line); }
    /// The first line whose rate equals rate within a relative tolerance of 1e-7; nil when none.
    TRDOMwSteuer *FindByMwStSatz(double rate) const;
    Currency SummeMwStBetrag() const;
};
