/*
 * Recognises the built-in administrator profile by its fixed OID and builds it in memory.
 */
#include "Models/u_BVBenutzerrechtBOM.h"

using namespace Qt::StringLiterals;

bool IsAdministratorRechtOID(const QString &oid)
{
    return oid == QLatin1StringView(AdministratorRechtOID);
}

TBenutzerrecht::TBenutzerrecht(QObject *owner)
    : TCustomDBObject(owner)
{
}

std::unique_ptr<TBenutzerrecht> TBenutzerrecht::CreateAdministrator()
{
    auto admin = std::make_unique<TBenutzerrecht>();
    admin->SetOIDAsString(QString::fromLatin1(AdministratorRechtOID));
    // Set directly, without SetDirtyField; posClean then marks the profile as unchanged.
    admin->FName = u"[System] Administrator"_s;
    admin->SetObjectState(posClean);
    return admin;
}
