#pragma once
// Request bodies on their way in: how many the server receives at once, and an upload's body
// written to its file as it arrives rather than kept in memory.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

class QIODevice;
class QTemporaryFile;

/// A body that counts among those received at once; its owner ends its upload when it is
/// asked to make way.
class TBodyClaim
{
public:
    TBodyClaim() = default;
    virtual ~TBodyClaim() = default;
    TBodyClaim(const TBodyClaim &) = delete;
    TBodyClaim &operator=(const TBodyClaim &) = delete;

    /// Ends the upload for another school's; the budget has let the claim go already.
    virtual void GiveWay() = 0;
    bool Held() const { return FHeld; }

private:
    friend class TBodyBudget;
    qint64 FLength = 0;
    QString FSchool;
    bool FHeld = false;
};

/// Bounds the bodies received at once, by their number and their declared bytes together, and
/// the number of one school's. Both bounds are shared as the connection places are: while one
/// is full, a body of a school that holds less than a fair share of it (the bound divided among
/// the schools holding any, the newcomer's among them) takes the place of the newest body of
/// the school holding most beyond its fair share, of those holding more than one. A school's
/// only body is its own place: it never makes way, and a school that holds none gets one when
/// nobody makes way for it, beyond both bounds (ReserveOwnPlace), as when the places are spread
/// so that no school holds more than its share (as many schools as places, each with one slow
/// upload). So no number of schools keeps another's upload out, no school's upload is cut for
/// another's, and the bounds hold for every school's second and later bodies. Assumes a body that makes way
/// costs its school no more than sending it again later (it is answered 503 with Retry-After), that a school
/// is one main OID (a school within its share is never pushed out, and one beyond it cannot push out
/// another), and that each body holds a connection of its own: the places beyond the bounds, one per school,
/// are bounded by maxPlaces, the connection places, and cost the disk up to one largest upload per school.
class TBodyBudget
{
public:
    /// maxPlaces: the most bodies at once, those beyond the bounds included (at least maxBodies).
    TBodyBudget(int maxBodies, qint64 maxBytes, int maxPerSchool, int maxPlaces);
    /// Takes room for claim, a body of length bytes of school; false when it does not fit now.
    bool Reserve(TBodyClaim &claim, qint64 length, const QString &school);
    /// The body that makes way for one of length bytes of school that does not fit, by the
    /// rule above; null when none does.
    TBodyClaim *MakingWay(qint64 length, const QString &school) const;
    /// Takes room for claim beyond the bounds when school holds no body and no body makes way
    /// for it (MakingWay is null), the body is no larger than maxBytes and the bodies held are
    /// fewer than maxPlaces; false otherwise.
    bool ReserveOwnPlace(TBodyClaim &claim, qint64 length, const QString &school);
    /// Gives back the room of claim; nothing when it holds none.
    void Release(TBodyClaim &claim);
    /// The bodies of school held at the moment.
    int Bodies(const QString &school) const { return FPerSchool.value(school).Bodies; }

private:
    struct TShare
    {
        int Bodies = 0;
        qint64 Bytes = 0;
    };
    int FMaxBodies;
    qint64 FMaxBytes;
    int FMaxPerSchool;
    int FMaxPlaces;
    qint64 FBytes = 0;
    QList<TBodyClaim *> FClaims; // oldest first
    QHash<QString, TShare> FPerSchool; // schools with bodies on their way only
    void Take(TBodyClaim &claim, qint64 length, const QString &school);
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
