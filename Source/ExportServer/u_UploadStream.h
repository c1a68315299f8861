#pragma once
// Request bodies on their way in: how many the server receives at once, and an upload's body
// written to its file as it arrives rather than kept in memory.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <memory>

class QIODevice;
class QTemporaryFile;

/// Bounds the bodies received at once, by their number and their declared bytes together, and
/// the number of one school's, so that one school cannot hold every place.
class TBodyBudget
{
public:
    TBodyBudget(int maxBodies, qint64 maxBytes, int maxPerSchool);
    /// Takes room for a body of length bytes of school; false when it does not fit now.
    bool Reserve(qint64 length, const QString &school);
    /// Gives back the room of a body that Reserve took.
    void Release(qint64 length, const QString &school);

private:
    int FMaxBodies;
    qint64 FMaxBytes;
    int FMaxPerSchool;
    int FBodies = 0;
    qint64 FBytes = 0;
    QHash<QString, int> FPerSchool; // schools with bodies on their way only
};

/// An upload's body of a declared length on its way into its file.
class TUploadStream
{
public:
    TUploadStream(std::unique_ptr<QTemporaryFile> file, qint64 expected);
    ~TUploadStream();
    TUploadStream(const TUploadStream &) = delete;
    TUploadStream &operator=(const TUploadStream &) = delete;

    enum class TResult {
        More, ///< the body is not complete yet
        Complete, ///< every declared byte is in the file; what follows is left to the source
        WriteFailed ///< the file took not all of them; ErrorString says why
    };
    /// Writes what source has available of the body into the file, through buffer (kept by the caller so
    /// that its memory serves every upload).
    TResult Take(QIODevice &source, QByteArray &buffer);
    QTemporaryFile &File() { return *FFile; }
    /// Bytes of the body that came so far.
    qint64 Received() const { return FReceived; }
    QString ErrorString() const { return FError; }

private:
    std::unique_ptr<QTemporaryFile> FFile;
    qint64 FExpected;
    qint64 FReceived = 0;
    QString FError;
};
