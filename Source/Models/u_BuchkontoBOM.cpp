#include "Models/u_BuchkontoBOM.h"

#include "Models/u_DeleteGuard.h"

using namespace Qt::StringLiterals;

bool TBuchkonto::CanDelete(bool showMessage) const
{
    return CanDeleteUnlessNamed(u"JOURNAL"_s, u"BUCHKONTO_OID"_s, OIDAsString(), showMessage,
        u"Das Buchkonto kann nicht gelöscht werden!"_s,
        u"Im Journal gibt es %d Buchung(en) für dieses Buchkonto."_s);
}
