#include "ExportServer/u_UploadStream.h"

#include <QIODevice>
#include <QTemporaryFile>

TBodyBudget::TBodyBudget(int maxBodies, qint64 maxBytes)
    : FMaxBodies(maxBodies)
    , FMaxBytes(maxBytes)
{
}

bool TBodyBudget::Reserve(qint64 length)
{
    if (FBodies >= FMaxBodies || FBytes + length > FMaxBytes)
        return false;
    ++FBodies;
    FBytes += length;
    return true;
}

void TBodyBudget::Release(qint64 length)
{
    --FBodies;
    FBytes -= length;
}

TUploadStream::TUploadStream(std::unique_ptr<QTemporaryFile> file, qint64 expected)
    : FFile(std::move(file))
    , FExpected(expected)
{
}

TUploadStream::~TUploadStream() = default;

TUploadStream::TResult TUploadStream::Take(QIODevice &source, QByteArray &buffer)
{
    while (source.bytesAvailable() > 0) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        FReceived += n;
        if (FReceived > FExpected)
            return TResult::Overrun;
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
