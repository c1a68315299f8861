/*
 * Keeps an instructor's OID together with a lazily found object, so that callers can store the OID
 * and still ask for caption or name.
 */
#include "Models/u_FahrlehrerRef.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"

using namespace Qt::StringLiterals;

bool TFahrlehrerRef::SetOID(const QString &oid)
{
    if (FOID == oid)
        return false;
    FOID = oid;
    FFahrlehrer.clear();
    return true;
}

bool TFahrlehrerRef::SetFahrlehrer(TPerObjAbs *fahrlehrer)
{
    // Stored before the OID comparison, so another object with the same OID replaces the held one
    // although the result is false.
    FFahrlehrer = fahrlehrer;
    if (!fahrlehrer || FOID == fahrlehrer->OID().AsString())
        return false;
    FOID = fahrlehrer->OID().AsString();
    return true;
}

TPerObjAbs *TFahrlehrerRef::Fahrlehrer() const
{
    // A miss is not remembered: the next call searches again.
    if (!FFahrlehrer && !IsNullOID(FOID) && TdmDataBase::Instance())
        FFahrlehrer
            = FoundOrNil([&] { return TdmDataBase::Instance()->FindCached(u"TFahrlehrerList"_s, FOID); });
    return FFahrlehrer;
}

QString TFahrlehrerRef::Caption() const
{
    const TPerObjAbs *f = Fahrlehrer();
    return f ? f->Caption() : QString();
}

QString TFahrlehrerRef::Name() const
{
    const TPerObjAbs *f = Fahrlehrer();
    return f ? f->property("Name").toString() : QString();
}
