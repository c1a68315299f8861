#include "ExportServer/u_UploadStream.h"

#include <QIODevice>
#include <QTemporaryFile>

#include <algorithm>

TBodyBudget::TBodyBudget(int maxBodies, qint64 maxBytes, int maxPerSchool)
    : FMaxBodies(maxBodies)
    , FMaxBytes(maxBytes)
    , FMaxPerSchool(maxPerSchool)
{
}

bool TBodyBudget::Reserve(qint64 length, const QString &school)
{
    if (FBodies >= FMaxBodies || FBytes + length > FMaxBytes || FPerSchool.value(school) >= FMaxPerSchool)
        return false;
    ++FBodies;
    FBytes += length;
    ++FPerSchool[school];
    return true;
}

void TBodyBudget::Release(qint64 length, const QString &school)
{
    --FBodies;
    FBytes -= length;
    if (const auto own = FPerSchool.find(school); own != FPerSchool.end() && --*own <= 0)
        FPerSchool.erase(own);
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
