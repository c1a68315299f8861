/*
 * Derives an organisation's keys and identifiers from its main OID and the digest of its master
 * password, and keeps a history of earlier states. Each state is a count with a mark, the mark
 * being derived from the same OID and digest. The history is a list without duplicate marks,
 * sorted by falling count. It is stored as text, merged with other histories, and can flag states
 * as abandoned or resume them.
 */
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
    // Checked before anything is derived, so no object exists with keys made from an unusable
    // digest or OID.
    if (!IsMasterPasswortDigest(digest) || !IsHexOID(mainOID))
        throw Exception(QString::fromUtf16(MsgNoMasterPasswort));
    FFileKey = Derive(digest, "Lenzora Austauschdatei", mainOID);
    FMark = MarkOf(mainOID, digest);
    // The digest does not enter here, so the identifier stays the same when the master password
    // changes, while the mark and the keys change.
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

// Tests the same two conditions as the constructor; ask this before Own(), which raises when
// either fails.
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

// The digest is the HMAC key, and the purpose and OID are the message, so each purpose gives a
// different result from the same digest. The zero byte keeps the two parts apart.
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
    // An entry is the count, a colon, 32 hex digits and, if abandoned, a "!". Entries that do not
    // fit are skipped, and the rest are still read.
    TOrganisationVerlauf verlauf;
    for (const QString &entry : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString count = entry.section(u':', 0, 0);
        QString mark = entry.section(u':', 1);
        const bool abandoned = mark.endsWith(u'!');
        if (abandoned)
            mark.chop(1);
        bool ok = false;
        const int stand = count.toInt(&ok);
        const QByteArray bytes = QByteArray::fromHex(mark.toLatin1());
        // fromHex passes over characters that are no hex digits, so converting back and comparing
        // finds them. The 32 digits are the 16 bytes that MarkOf returns.
        if (ok && stand >= 0 && mark.size() == 32 && bytes.toHex().toUpper() == mark.toLatin1().toUpper())
            verlauf.Add(stand, bytes, abandoned);
    }
    return verlauf;
}

QString TOrganisationVerlauf::ToText() const
{
    QStringList entries;
    for (const TEntry &entry : FEntries)
        entries << u"%1:%2%3"_s.arg(entry.Stand)
                       .arg(QString::fromLatin1(entry.Mark.toHex().toUpper()))
                       .arg(entry.Abandoned ? u"!"_s : QString());
    return entries.join(u' ');
}

// A mark already present keeps its count, and its abandoned flag can be set here but not cleared.
// Merging a history that still flags a resumed mark therefore abandons it again.
void TOrganisationVerlauf::Add(int stand, const QByteArray &mark, bool abandoned)
{
    for (TEntry &entry : FEntries)
        if (entry.Mark == mark) {
            entry.Abandoned = entry.Abandoned || abandoned;
            return;
        }
    FEntries.push_back({ stand, mark, abandoned });
    // the highest counts first: the lowest go when there are too many
    std::stable_sort(
        FEntries.begin(), FEntries.end(), [](const TEntry &a, const TEntry &b) { return a.Stand > b.Stand; });
    if (FEntries.size() > std::size_t(MaxEntries))
        FEntries.resize(MaxEntries);
}

void TOrganisationVerlauf::Merge(const TOrganisationVerlauf &other)
{
    for (const TEntry &entry : other.FEntries)
        Add(entry.Stand, entry.Mark, entry.Abandoned);
}

// Spares the kept mark even if its count is in the range, but does not clear a flag it already
// has; Resume does that.
void TOrganisationVerlauf::AbandonFrom(int stand, const QByteArray &kept)
{
    for (TEntry &entry : FEntries)
        if (entry.Stand >= stand && entry.Mark != kept)
            entry.Abandoned = true;
}

void TOrganisationVerlauf::Resume(const QByteArray &mark)
{
    for (TEntry &entry : FEntries)
        if (entry.Mark == mark)
            entry.Abandoned = false;
}

bool TOrganisationVerlauf::IsAbandoned(const QByteArray &mark) const
{
    return std::any_of(
        FEntries.cbegin(), FEntries.cend(), [&](const TEntry &e) { return e.Mark == mark && e.Abandoned; });
}

int TOrganisationVerlauf::HighestStand() const
{
    // Relies on the order that Add maintains, with the highest count in front.
    return FEntries.empty() ? -1 : FEntries.front().Stand;
}

std::optional<int> TOrganisationVerlauf::StandOf(const QByteArray &mark) const
{
    for (const TEntry &entry : FEntries)
        if (entry.Mark == mark)
            return entry.Stand;
    return std::nullopt;
}

// With a highest count of 5, a stand of 3 gives 6 and a stand of 7 gives 8. An empty history
// returns the stand unchanged.
int TOrganisationVerlauf::NextStand(int stand) const
{
    return IsEmpty() ? stand : std::max(stand, HighestStand()) + 1;
}
