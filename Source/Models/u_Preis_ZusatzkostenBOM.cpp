/*
 * Starts an extra cost with the default VAT rate, set without SetDirtyField, and captions it with
 * text and amount.
 */
#include "Models/u_Preis_ZusatzkostenBOM.h"

#include "Models/u_MwStSatzBOM.h"
#include "Platform/Rtl/Format.h"

using namespace Qt::StringLiterals;

TZusatzkosten::TZusatzkosten(QObject *owner)
    : TCustomDBObject(owner)
    , FSteuersatz(DefaultMwStSatz())
{
}

QString TZusatzkosten::Caption() const
{
    return Format(u"%s (%m)"_s, { FBuchtext, QVariant::fromValue(FBetrag) });
}
