/*
 * Whether an alignment may be deleted is decided by the shared master-row check.
 */
#include "Models/u_DruckausrichtungBOM.h"

#include "Models/u_MasterRowUses.h"

using namespace Qt::StringLiterals;

bool TDruckausrichtung::CanDelete(bool showMessage) const
{
    return CanDeleteMaster(u"DRUCKAUSRICHTUNG"_s, OIDAsString(), showMessage);
}
