#include "ExportServer/u_UploadStream.h"

#include <QIODevice>
#include <QTemporaryFile>

#include <algorithm>
#include <utility>

TBodyBudget::TBodyBudget(int maxBodies, qint64 maxBytes, int maxPerSchool, int maxPlaces)
    : FMaxBodies(maxBodies)
    , FMaxBytes(maxBytes)
    , FMaxPerSchool(maxPerSchool)
    , FMaxPlaces(std::max(maxPlaces, maxBodies))
{
}

bool TBodyBudget::Reserve(TBodyClaim &claim, qint64 length, const QString &school)
{
    if (FClaims.size() >= FMaxBodies || FBytes + length > FMaxBytes
        || FPerSchool.value(school).Bodies >= FMaxPerSchool)
        return false;
    Take(claim, length, school);
    return true;
}

bool TBodyBudget::ReserveOwnPlace(TBodyClaim &claim, qint64 length, const QString &school)
{
    if (FPerSchool.contains(school) || length > FMaxBytes || FClaims.size() >= FMaxPlaces
        || MakingWay(length, school))
        return false;
    Take(claim, length, school);
    return true;
}

void TBodyBudget::Take(TBodyClaim &claim, qint64 length, const QString &school)
{
    Release(claim);
    claim.FLength = length;
    claim.FSchool = school;
    claim.FHeld = true;
    FClaims.append(&claim);
    FBytes += length;
    TShare &own = FPerSchool[school];
    ++own.Bodies;
    own.Bytes += length;
}

TBodyClaim *TBodyBudget::MakingWay(qint64 length, const QString &school) const
{
    const TShare own = FPerSchool.value(school);
    if (own.Bodies >= FMaxPerSchool || length > FMaxBytes)
        return nullptr; // its own bound, which no one else's making way lifts
    const auto schools = FPerSchool.size() + (FPerSchool.contains(school) ? 0 : 1);
    const int fairBodies = std::max(1, static_cast<int>(FMaxBodies / schools));
    const qint64 fairBytes = FMaxBytes / schools;
    const bool bodiesFull = FClaims.size() >= FMaxBodies;
    const bool bytesFull = FBytes + length > FMaxBytes;
    // the newcomer's school, this body taken, within its fair share of each full bound
    if ((bodiesFull && own.Bodies + 1 > fairBodies) || (bytesFull && own.Bytes + length > fairBytes))
        return nullptr;
    // of the schools beyond their fair share of a full bound, the one holding most; a school's
    // only body is its own place, which makes way for no one
    const auto held = [&](const TShare &share) {
        return std::pair(bodiesFull ? share.Bodies : 0, bytesFull ? share.Bytes : 0);
    };
    QString most;
    std::pair<int, qint64> mostHeld;
    for (auto it = FPerSchool.cbegin(); it != FPerSchool.cend(); ++it) {
        const TShare &share = it.value();
        const bool beyond
            = (bodiesFull && share.Bodies > fairBodies) || (bytesFull && share.Bytes > fairBytes);
        if (it.key() != school && share.Bodies > 1 && beyond && held(share) > mostHeld) {
            most = it.key();
            mostHeld = held(share);
        }
    }
    if (most.isEmpty())
        return nullptr;
    for (auto it = FClaims.crbegin(); it != FClaims.crend(); ++it)
        if ((*it)->FSchool == most)
            return *it;
    return nullptr;
}

void TBodyBudget::Release(TBodyClaim &claim)
{
    if (!claim.FHeld)
        return;
    claim.FHeld = false;
    FClaims.removeOne(&claim);
    FBytes -= claim.FLength;
    if (const auto own = FPerSchool.find(claim.FSchool); own != FPerSchool.end()) {
        own->Bytes -= claim.FLength;
        if (--own->Bodies <= 0)
            FPerSchool.erase(own);
    }
}

TUploadStream::TUploadStream(std::unique_ptr<QTemporaryFile> file, qint64 expected)
    : FFile(std::move(file))
    , FExpected(expected)
{
}

TUploadStream::~TUploadStream() = default;

TUploadStream::TResult TUploadStream::Take(QIODevice &source, QByteArray &buffer)
{
    // Bytes beyond the declared length are the next request: they stay with the source.
    while (FReceived < FExpected && source.bytesAvailable() > 0) {
        const qint64 n = source.read(buffer.data(), std::min<qint64>(buffer.size(), FExpected - FReceived));
        if (n <= 0)
            break;
        FReceived += n;
        // A full disk takes part of a write and tells why only at the next one.
        for (qint64 written = 0; written < n;) {
            const qint64 step = FFile->write(buffer.constData() + written, n - written);
            if (step <= 0) {
                FError = FFile->errorString();
                return TResult::WriteFailed;
            }
            written += step;
        }
    }
    return FReceived == FExpected ? TResult::Complete : TResult::More;
}
