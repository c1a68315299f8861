#include "Models/u_OrganisationKeys.h"

#include "Core/u_Options.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

TOrganisationKeys::TOrganisationKeys(const QString &mainOID, const QString &digest, int stand)
    : FMainOID(mainOID)
    , FStand(stand)
{
    if (!IsMasterPasswortDigest(digest) || !IsHexOID(mainOID))
        throw Exception(QString::fromUtf16(MsgNoMasterPasswort));
    FFileKey = Derive(digest, "Lenzora Austauschdatei", mainOID);
    FMark = Derive(digest, "Lenzora Organisation", mainOID).left(16);
    FOrganisationId = Sha256("Lenzora Organisationskennung\0"_ba + mainOID.toUtf8()).left(8);
    QByteArray server = Derive(digest, "Lenzora DBE-Server", mainOID);
    FServerSecret = QString::fromLatin1(server.toHex());
    SecureClear(server);
}

TOrganisationKeys TOrganisationKeys::Own()
{
    const TOptions &o = GetOptions();
    return { o.HauptOID(), o.MasterPasswort(), o.OrganisationStand() };
}

bool TOrganisationKeys::OwnAvailable()
{
    const TOptions &o = GetOptions();
    return IsMasterPasswortDigest(o.MasterPasswort()) && IsHexOID(o.HauptOID());
}

TOrganisationKeys::~TOrganisationKeys()
{
    SecureClear(FFileKey);
    SecureClear(FServerSecret);
}

QString TOrganisationKeys::ServerLoginHash() const
{
    return ComputeServerPasswordHash(FMainOID, FServerSecret);
}

QByteArray TOrganisationKeys::Derive(const QString &digest, const char *purpose, const QString &mainOID)
{
    QByteArray key = digest.toUtf8();
    QByteArray input = QByteArray(purpose) + '\0' + mainOID.toUtf8();
    const QByteArray result = HmacSha256(key, input);
    SecureClear(key);
    return result;
}
