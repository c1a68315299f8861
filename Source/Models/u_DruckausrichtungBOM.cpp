#include "Models/u_DruckausrichtungBOM.h"

#include "Models/u_DeleteGuard.h"

using namespace Qt::StringLiterals;

bool TDruckausrichtung::CanDelete(bool showMessage) const
{
    return CanDeleteUnlessNamed(u"BERICHT"_s, u"DRUCKAUSRICHTUNG_OID"_s, OIDAsString(), showMessage,
        u"Die Druckausrichtung kann nicht gelöscht werden!"_s,
        u"Es gibt %d Bericht(e) mit dieser Druckausrichtung."_s);
}
