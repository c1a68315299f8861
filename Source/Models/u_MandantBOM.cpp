#include "Models/u_MandantBOM.h"

#include "Models/u_DeleteGuard.h"

using namespace Qt::StringLiterals;

bool TMandant::CanDelete(bool showMessage) const
{
    return CanDeleteUnlessNamed(u"JOURNAL"_s, u"MANDANT_OID"_s, OIDAsString(), showMessage,
        u"Der Mandant kann nicht gelöscht werden!"_s,
        u"Im Journal gibt es %d Buchung(en) für diesen Mandanten."_s);
}
