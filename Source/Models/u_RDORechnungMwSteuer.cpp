#include "Models/u_RDORechnungMwSteuer.h"

#include "Core/u_Utilities.h"

#include <cmath>

TRDOMwSteuer::TRDOMwSteuer(QObject *owner)
    : TPerObjAbs(owner)
{
}

Currency TRDOMwSteuer::MwStBetrag() const
{
    return FBruttobetrag - NettoFromBrutto(FBruttobetrag, FMwStSatz);
}

TRDOMwSteuerList::TRDOMwSteuerList(QObject *owner)
    : TPerObjList(owner)
{
}

namespace {

// Exactly equal, or 1 minus their ratio at most 1e-7 in magnitude.
bool sameRate(double a, double b)
{
    if (a == b)
        return true;
    if (b == 0)
        return false;
    return std::fabs(1.0 - a / b) <= 1e-7;
}

} // namespace

TRDOMwSteuer *TRDOMwSteuerList::FindByMwStSatz(double rate) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameRate(Items(i)->MwStSatz(), rate))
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
