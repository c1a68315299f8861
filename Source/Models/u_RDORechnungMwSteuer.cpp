/*
 * Derives net amount and tax from each line's gross sum on every call, and finds or totals the
 * lines.
 */
#include "Models/u_RDORechnungMwSteuer.h"

#include "Core/u_Utilities.h"

TRDOMwSteuer::TRDOMwSteuer(QObject *owner)
    : TPerObjAbs(owner)
{
}

Currency TRDOMwSteuer::Nettobetrag() const
{
    return NettoFromBrutto(FBruttobetrag, FMwStSatz);
}

Currency TRDOMwSteuer::MwStBetrag() const
{
    // Taken as the difference so that net and tax add up to the gross sum exactly: 119.00 at 19
    // percent gives 100.00 net and 19.00 tax.
    return FBruttobetrag - Nettobetrag();
}

TRDOMwSteuerList::TRDOMwSteuerList(QObject *owner)
    : TPerObjList(owner)
{
}

TRDOMwSteuer *TRDOMwSteuerList::FindByMwStSatz(double rate) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameMwStSatz(Items(i)->MwStSatz(), rate))
            return Items(i);
    return nullptr;
}

Currency TRDOMwSteuerList::SummeMwStBetrag() const
{
    Currency sum;
    for (int i = 0; i < Count(); ++i)
        sum += Items(i)->MwStBetrag();
    return sum;
}
