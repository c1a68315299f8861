/*
 * Answers whether a client may be deleted by asking CanDeleteMaster.
 */
#include "Models/u_MandantBOM.h"

#include "Models/u_MasterRowUses.h"

using namespace Qt::StringLiterals;

bool TMandant::CanDelete(bool showMessage) const
{
    return CanDeleteMaster(u"MANDANT"_s, OIDAsString(), showMessage);
}
