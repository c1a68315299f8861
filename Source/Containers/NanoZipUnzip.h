#pragma once
// The program's ZIP codec: TNanoZip writes archives, TNanoUnZip reads them, and
// TNanoContent carries one entry. The archive lives in a stream that the caller owns
// (the container); its central directory is the repository.
//
// The subset handled: one disk, entries stored or deflated (raw deflate over zlib), no
// encryption, no data descriptors written, 32-bit sizes and offsets, at most 65535
// entries. The writer goes strictly forward, except that it patches the CRC and sizes
// of each local header when the entry ends, so the container must be seekable. Every
// failure is one of the exceptions of NanoZipUnzipCommon.h.
#include "Containers/NanoZipUnzipCommon.h"

#include <QBuffer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct z_stream_s;
class TNanoZip;
class TNanoUnZip;
class TNanoContent;

/// Progress of the entry being written or read: 0 first, 100 last, and in between
/// only when the rounded percentage changes.
using TOnNanoProgress = std::function<void(QObject *sender, const QString &contentName, int percent)>;

/// The writer's bookkeeping of one entry.
struct TNanoAddRecord
{
    qint64 Total = 0;
    qint64 Done = 0;
    qint64 LastRead = 0;
    int Percent = 0;
    int LastPercent = -1;
    QString Name;
    qint64 OutWaiting = 0;
    QByteArray DirectoryRecord;
};

/// What both components share: the entries bound to them, so that none outlives
/// its component with a dangling reference.
class TNanoComponent : public QObject
{
public:
    using QObject::QObject;
    ~TNanoComponent() override;

    /// Always "1.50".
    QString Version() const { return QStringLiteral("1.50"); }
    TOnNanoProgress OnProgress;

protected:
    void Bind(TNanoContent *content, int state);
    void Progress(const QString &name, int percent);

private:
    friend class TNanoContent;
    QSet<TNanoContent *> FBound;
};

/// One entry; one object serves many entries in turn.
class TNanoContent
{
public:
    TNanoContent();
    /// Flushes a pending part to its writer (errors are dropped: a destructor cannot raise).
    ~TNanoContent();
    TNanoContent(const TNanoContent &) = delete;
    TNanoContent &operator=(const TNanoContent &) = delete;

    /// Back to the start values: unbound, empty stream, stamped now.
    void Clear();

    /// The name with "\" as separator; kept and stored with "/".
    QString Name() const { return NanoDisplayName(FName); }
    /// Refuses control characters and * : ?; bound to a writer, also a blank name or
    /// one the writer has added; bound to a reader, an empty one.
    void SetName(const QString &name);
    /// The name as both headers carry it.
    const QString &StoredName() const { return FName; }

    QString Comment() const { return FComment; }
    void SetComment(const QString &value) { FComment = value; }
    TDateTime DateTime() const { return FDateTime; }
    void SetDateTime(TDateTime value) { FDateTime = value; }
    /// The uncompressed data; written from position 0, and after extraction at 0.
    QBuffer *Stream() { return &FStream; }
    /// Local header extra field when writing; the directory's when read.
    QByteArray ExtraField() const { return FExtraField; }
    void SetExtraField(const QByteArray &value) { FExtraField = value; }
    uint32_t CompressedSize() const { return FCompressedSize; }
    uint32_t UncompressedSize() const { return FUncompressedSize; }
    uint16_t CompressionMethod() const { return FCompressionMethod; }
    uint16_t VersionNeeded() const { return FVersionNeeded; }
    uint16_t VersionMadeBy() const { return FVersionMadeBy; }
    uint16_t DiskNumberStart() const { return FDiskNumberStart; }
    uint16_t InternalAttributes() const { return FInternalAttributes; }
    void SetInternalAttributes(uint16_t value) { FInternalAttributes = value; }
    uint32_t ExternalAttributes() const { return FExternalAttributes; }
    void SetExternalAttributes(uint32_t value) { FExternalAttributes = value; }
    /// The component the entry was last handed to, if it is still bound.
    QObject *Container() const { return FContainer; }
    /// 0 free, 1 being written, 2 being read.
    int State() const { return FState; }

    /// Hands the stream's bytes to the bound writer as one part of the entry; with
    /// finish the entry is cleared afterwards, else only its stream is emptied.
    void Flush(bool start, bool finish);

private:
    friend class TNanoComponent;
    friend class TNanoZip;
    friend class TNanoUnZip;
    void Unbind();
    void EmptyStream();

    QString FName;
    QString FComment;
    TDateTime FDateTime = 0;
    QBuffer FStream;
    QByteArray FExtraField;
    uint32_t FCompressedSize = 0;
    uint32_t FUncompressedSize = 0;
    uint16_t FCompressionMethod = 0;
    uint16_t FVersionNeeded = 0;
    uint16_t FVersionMadeBy = 0;
    uint16_t FDiskNumberStart = 0;
    uint16_t FInternalAttributes = 0;
    uint32_t FExternalAttributes = 0;
    TNanoComponent *FContainer = nullptr;
    int FState = 0;
    TNanoAddRecord FProgress;
};

/// Writes archives: SetContainer(stream) starts one (or opens one with data for
/// appending), AddContent adds entries, SetContainer(nullptr) writes the directory.
/// Destroying the writer does not finish the archive.
class TNanoZip : public TNanoComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Comment READ Comment WRITE SetComment)
    Q_PROPERTY(QByteArray ExtraField READ ExtraField WRITE SetExtraField)
    Q_PROPERTY(QString Version READ Version)
public:
    explicit TNanoZip(QObject *owner = nullptr);
    ~TNanoZip() override;

    /// The archive comment, written into the end record (read back when appending).
    QString Comment() const { return FComment; }
    void SetComment(const QString &value) { FComment = value; }
    TNanoCompressionLevel CompressionLevel() const { return FLevel; }
    void SetCompressionLevel(TNanoCompressionLevel value) { FLevel = value; }
    TNanoCompressionMethod CompressionMethod() const { return FMethod; }
    /// Only cmStored and cmDeflated.
    void SetCompressionMethod(TNanoCompressionMethod value);
    /// Written into the directory record of every entry this writer adds.
    QByteArray ExtraField() const { return FExtraField; }
    void SetExtraField(const QByteArray &value) { FExtraField = value; }

    QIODevice *Container() const { return FContainer; }
    /// nullptr finishes the archive; an empty stream starts one; a stream with data is
    /// opened for appending (its directory is rewritten with the new entries).
    void SetContainer(QIODevice *stream);
    /// Entries in the archive; -1 without a container.
    int ContentCount() const { return FCount; }
    /// Whether a name (any separator) was added by this writer, case ignored.
    bool HasAdded(const QString &name) const;

    /// One complete entry from the content's stream; an empty stream writes nothing.
    void AddContent(TNanoContent *content) { AddContentPart(content, true, true); }
    /// A large entry in parts: the first call with start, the last with finish.
    void AddContentPart(TNanoContent *content, bool start, bool finish);

protected:
    virtual void StoreContent(TNanoContent *content, TNanoAddRecord &progress, bool start, bool finish);

private:
    friend class TNanoContent;
    void BeginEntry(TNanoContent *content, TNanoAddRecord &progress);
    void WriteOutput();
    void FinishEntry(TNanoContent *content, TNanoAddRecord &progress);
    void RecordEntry(TNanoAddRecord &progress);
    void OpenForAppending();
    void Reset();

    QString FComment;
    TNanoCompressionLevel FLevel = TNanoCompressionLevel::clTightest;
    TNanoCompressionMethod FMethod = cmDeflated;
    QByteArray FExtraField;

    QIODevice *FContainer = nullptr;
    int FCount = -1;
    bool FEntryOpen = false;
    QSet<QString> FNames; // case-folded "/" names this writer has added
    QByteArray FDirectory;
    std::unique_ptr<char[]> FOutput;
    std::unique_ptr<z_stream_s> FDeflate;
    bool FDeflating = false;
    uint32_t FCrc = 0;
    qint64 FIn = 0;
    qint64 FOut = 0;
    qint64 FOutWaiting = 0;
    qint64 FLocalHeader = 0;
    qint64 FBias = 0;
};

/// One directory entry as the reader found it.
struct TNanoContentSummary
{
    QString Comment;
    uint16_t CommentLength = 0;
    uint32_t CompressedSize = 0;
    uint32_t Crc32 = 0;
    TDateTime DateTime = 0;
    uint32_t DosDateTime = 0;
    uint16_t VersionNeeded = 0;
    uint32_t ExternalAttributes = 0;
    QByteArray ExtraField;
    uint16_t ExtraFieldLength = 0;
    uint16_t FileNameLength = 0;
    uint16_t Flags = 0;
    uint16_t InternalAttributes = 0;
    uint16_t VersionMadeBy = 0;
    uint16_t Method = 0;
    QString FileName; // "/" form
    bool Encrypted = false;
    uint32_t LocalHeaderOffset = 0;
    uint16_t DiskNumberStart = 0;
    uint32_t UncompressedSize = 0;
};

/// Reads archives: SetContainer(stream) loads the directory, IndexOfContent finds an
/// entry by name, GetContent extracts it after checking its CRC and sizes.
class TNanoUnZip : public TNanoComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version)
public:
    explicit TNanoUnZip(QObject *owner = nullptr);
    ~TNanoUnZip() override;

    QIODevice *Container() const { return FContainer; }
    /// Closes the previous container; a stream's directory is read at once.
    void SetContainer(QIODevice *stream);
    int ContentCount() const { return int(FEntries.size()); }
    const TNanoContentSummary &Summary(int index) const { return FEntries.at(std::size_t(index)); }
    /// The first entry whose name equals name ("\" or "/", case ignored); -1 for none.
    int IndexOfContent(const QString &name) const;
    /// Extracts entry index (from 0) into the content's stream at its position; a
    /// damaged or cut entry raises instead of reading as whole.
    void GetContent(int index, TNanoContent *content);

private:
    void ReadDirectory();
    void OpenEntry(const TNanoContentSummary &entry);
    qint64 ReadEntry(char *data, qint64 size);
    void CloseEntry();
    void Reset();

    QIODevice *FContainer = nullptr;
    std::vector<TNanoContentSummary> FEntries;
    qint64 FBias = 0;

    bool FOpen = false;
    bool FEncrypted = false;
    uint16_t FMethod = 0;
    uint32_t FExpectedCrc = 0;
    uint32_t FCrc = 0;
    qint64 FRemainingIn = 0;
    qint64 FRemainingOut = 0;
    qint64 FDataPosition = 0;
    std::unique_ptr<char[]> FInput;
    qint64 FInputStart = 0;
    qint64 FInputAvailable = 0;
    std::unique_ptr<char[]> FTransfer;
    std::unique_ptr<z_stream_s> FInflate;
    bool FInflating = false;
};
