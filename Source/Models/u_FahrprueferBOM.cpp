#include "Models/u_FahrprueferBOM.h"

#include "Core/u_Utilities.h"
#include "Models/u_BOMSupport.h"
#include "Models/u_DeleteGuard.h"

using namespace Qt::StringLiterals;

QString TFahrpruefer::Caption() const
{
    return FormatNameCaption(FVorname, FNachname, QString());
}

bool TFahrpruefer::CanDelete(bool showMessage) const
{
    return CanDeleteUnlessNamed(u"PRUEFUNGSTERMIN"_s, u"FAHRPRUEFER_OID"_s, OIDAsString(), showMessage,
        u"Der Fahrprüfer kann nicht gelöscht werden!"_s,
        u"In den Prüfungsterminen gibt es %d Einträge für diesen Fahrprüfer."_s);
}

void TFahrprueferList::SortByCaption()
{
    SortPerObjList<TFahrpruefer>(*this, [](const TFahrpruefer *a, const TFahrpruefer *b) {
        return QString::compare(a->Caption(), b->Caption(), Qt::CaseInsensitive);
    });
}
