#include "Models/u_OrganisationKeys.h"

#include "Core/u_Options.h"
#include "Models/u_InstallationBOM.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

TOrganisationKeys::TOrganisationKeys(const QString &mainOID, const QString &digest, int stand)
    : FMainOID(mainOID)
    , FStand(stand)
{
    if (!IsMasterPasswortDigest(digest) || !IsHexOID(mainOID))
        throw Exception(QString::fromUtf16(MsgNoMasterPasswort));
    FFileKey = Derive(digest, "Lenzora Austauschdatei", mainOID);
    FMark = MarkOf(mainOID, digest);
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

QByteArray TOrganisationKeys::MarkOf(const QString &mainOID, const QString &digest)
{
    return Derive(digest, "Lenzora Organisation", mainOID).left(16);
}

// --- the earlier states ----------------------------------------------------------------------

TOrganisationVerlauf TOrganisationVerlauf::FromText(const QString &text)
{
    TOrganisationVerlauf verlauf;
    for (const QString &entry : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString count = entry.section(u':', 0, 0);
        const QString mark = entry.section(u':', 1);
        bool ok = false;
        const int stand = count.toInt(&ok);
        const QByteArray bytes = QByteArray::fromHex(mark.toLatin1());
        if (ok && stand >= 0 && mark.size() == 32 && bytes.toHex().toUpper() == mark.toLatin1().toUpper())
            verlauf.Add(stand, bytes);
    }
    return verlauf;
}

QString TOrganisationVerlauf::ToText() const
{
    QStringList entries;
    for (const auto &[stand, mark] : FEntries)
        entries << u"%1:%2"_s.arg(stand).arg(QString::fromLatin1(mark.toHex().toUpper()));
    return entries.join(u' ');
}

void TOrganisationVerlauf::Add(int stand, const QByteArray &mark)
{
    if (StandOf(mark))
        return;
    FEntries.emplace_back(stand, mark);
    // the highest counts first: the lowest go when there are too many
    std::stable_sort(
        FEntries.begin(), FEntries.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    if (FEntries.size() > std::size_t(MaxEntries))
        FEntries.resize(MaxEntries);
}

void TOrganisationVerlauf::Merge(const TOrganisationVerlauf &other)
{
    for (const auto &[stand, mark] : other.FEntries)
        Add(stand, mark);
}

int TOrganisationVerlauf::HighestStand() const
{
    return FEntries.empty() ? -1 : FEntries.front().first;
}

std::optional<int> TOrganisationVerlauf::StandOf(const QByteArray &mark) const
{
    for (const auto &[stand, held] : FEntries)
        if (held == mark)
            return stand;
    return std::nullopt;
}

int TOrganisationVerlauf::NextStand(int stand) const
{
    return IsEmpty() ? stand : std::max(stand, HighestStand()) + 1;
}
