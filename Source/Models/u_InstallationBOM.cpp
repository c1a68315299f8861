#include "Models/u_InstallationBOM.h"

#include "Core/u_Options.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rtl/Exception.h"

TInstallation::TInstallation(QObject *owner)
    : TCustomDBObject(owner)
{
}

void TInstallation::SetMasterPasswort(const QString &password)
{
    QString hash;
    TBenutzer::CalcPasswortHash(password, hash);
    SetMasterPasswortHash(hash);
}

void TInstallation::InitNew()
{
    OID().GetNextValue();
    TOIDUuid branch;
    branch.GetNextValue();
    SetFahrschuleOID(branch.AsString());
    SetInstallationsDatum(Today());
    SetFahrschuleName(QString());
    SetFahrschuleCaption(QString());
    SetMasterPasswortHash(QString());
    SetObjectState(posCreate);
}

bool EnsureInstallation(TInstallation &installation)
{
    installation.Read();
    // a read without a row leaves the OID empty
    if (!installation.OID().IsNull())
        return false;
    installation.InitNew();
    installation.Save();
    return true;
}

TInstallationIdentity ReadInstallationIdentity()
{
    TInstallation installation;
    installation.Read();
    if (installation.OID().IsNull())
        throw Exception(QString::fromUtf16(MsgNoInstallation));
    return { installation.HauptOID(), installation.FahrschuleOID(), installation.FahrschuleName(),
        installation.FahrschuleCaption(), installation.InstallationsDatum(),
        installation.MasterPasswortHash() };
}

void ApplyInstallationToOptions(const TInstallationIdentity &identity)
{
    TOptions &o = GetOptions();
    o.SetHauptOID(identity.HauptOID);
    o.SetFahrschuleOID(identity.FahrschuleOID);
    o.SetFahrschuleName(identity.FahrschuleName);
    o.SetFahrschuleCaption(identity.FahrschuleCaption);
    o.SetInstallationsDatum(identity.InstallationsDatum);
    o.SetMasterPasswort(identity.MasterPasswortHash);
}

void LoadInstallationIntoOptions()
{
    ApplyInstallationToOptions(ReadInstallationIdentity());
}

bool CheckMasterPasswort(const QString &password)
{
    const QString &digest = GetOptions().MasterPasswort();
    if (digest.isEmpty() || password.isEmpty())
        return false;
    TBenutzer probe;
    probe.SetPasswortHash(digest);
    return probe.CheckPasswort(password);
}
