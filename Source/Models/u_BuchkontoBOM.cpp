/*
 * Lets a ledger account ask the shared master-row check whether it may go.
 */
#include "Models/u_BuchkontoBOM.h"

#include "Models/u_MasterRowUses.h"

using namespace Qt::StringLiterals;

bool TBuchkonto::CanDelete(bool showMessage) const
{
    return CanDeleteMaster(u"BUCHKONTO"_s, OIDAsString(), showMessage);
}
