#include "Models/u_FahrprueferBOM.h"

#include "Models/u_DeleteGuard.h"
#include "Platform/Rtl/Format.h"
#include "dm_DataBase.h"
#include "u_Utilities.h"

using namespace Qt::StringLiterals;

QString TFahrpruefer::Caption() const
{
    return FormatNameCaption(FVorname, FNachname, QString());
}

bool TFahrpruefer::CanDelete(bool showMessage) const
{
    const QString heading = u"Der Fahrprüfer kann nicht gelöscht werden!"_s;
    const int count = GuardCount(u"PRUEFUNGSTERMIN"_s, u"FAHRPRUEFER_OID"_s, OIDAsString(), showMessage, heading);
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    return RefuseDelete(
        showMessage, {heading, Format(u"In den Prüfungsterminen gibt es %d Einträge für diesen Fahrprüfer."_s, {count})});
}

TFahrpruefer *TdmDataBase::FindFahrpruefer(const QString &oid) const
{
    return static_cast<TFahrpruefer *>(FindCached(&TFahrprueferList::staticMetaObject, oid));
}
