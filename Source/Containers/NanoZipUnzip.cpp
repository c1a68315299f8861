/*
 * Writes and reads ZIP archives on a QIODevice, storing entries as they are or deflating them
 * through zlib. TNanoZip takes entries from a TNanoContent, whose Flush leads into StoreContent:
 * the local header goes out with zero sizes, the data follows, and RecordEntry patches the header
 * and adds a directory record in memory. That directory reaches the container only through
 * SetContainer(nullptr), which has to end every archive. TNanoUnZip reads the directory when its
 * container is set, then GetContent opens an entry, inflates it block by block and checks its CRC
 * on closing. Contents and components keep pointers to each other, which Bind and Unbind hold in
 * step.
 */
#include "Containers/NanoZipUnzip.h"

#include "Platform/Rtl/Ansi.h"

#include <QFileDevice>
#include <QScopeGuard>
#include <cmath>
#include <cstring>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Size of the transfer buffers and of the largest piece handed to zlib at once, which keeps each
// length within zlib's 32-bit counters.
constexpr qint64 BlockSize = 1048576;
constexpr uint32_t LocalHeaderMagic = 0x04034b50;
constexpr uint32_t DirectoryMagic = 0x02014b50;
constexpr uint32_t EndRecordMagic = 0x06054b50;
constexpr int LocalHeaderSize = 30;
constexpr int DirectoryRecordSize = 46;
constexpr int EndRecordSize = 22;
constexpr uint16_t VersionNeededToExtract = 20;
constexpr uint16_t FlagEncrypted = 0x0001;
constexpr uint16_t FlagDataDescriptor = 0x0008;
constexpr uint16_t FlagUtf8 = 0x0800;
// The format's size and offset fields have 32 bits and ZIP64 records are not written, so larger
// values raise an error.
constexpr qint64 MaxField32 = 0xFFFFFFFFLL;
// The high byte names the host system: 11 << 8 is 2816, and shifting it right by 8 gives the 11
// back.
constexpr uint16_t MadeByNtfs = 11 << 8;

const QString SizeLimits = u"Container exceeds the limits of the ZIP format"_s;

// Little-endian, as the ZIP format demands, on any host. Bytes 0x34 0x12 give 0x1234. The unsigned
// cast keeps bytes from 0x80 up from being sign-extended.
uint16_t Get16(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t Get32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void Put16(QByteArray &out, uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void Put32(QByteArray &out, uint32_t v)
{
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

// Overwrites four bytes in place, so a finished record keeps its length and the fields behind it
// stay where they are.
void Patch32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// An unknown or zero total counts as finished, which also avoids dividing by zero. Example: 1 of 3
// gives 33.
int Percent(qint64 done, qint64 total)
{
    return total > 0 ? int(std::nearbyint(double(done) * 100.0 / double(total))) : 100;
}

// The key for the duplicate check: names are brought to their stored form first, then case-folded,
// so "A.TXT" and "a.txt" are one entry.
QString FoldedName(const QString &storedName)
{
    return NanoStoredName(storedName).toCaseFolded();
}

// The end record: located by a backward scan over the last 64 KiB in windows of
// 1028 bytes that overlap by 4.
struct EndRecord
{
    // Position is counted from the start of the stream, while DirectoryOffset is counted from the
    // start of the archive. The two differ when other data precedes the archive.
    qint64 Position = 0;
    uint16_t Count = 0;
    uint32_t DirectorySize = 0;
    uint32_t DirectoryOffset = 0;
    QByteArray Comment;
    // Number of bytes in front of the archive. Offsets stored in the archive need this added
    // before a seek.
    qint64 Bias = 0;
};

EndRecord ReadEndRecord(QIODevice *stream)
{
    const qint64 size = stream->size();
    if (size <= 4)
        throw EEndOfStream(u"Does not have enough data"_s);
    const qint64 scan = std::min<qint64>(size, 65535);
    qint64 found = -1;
    char window[1028];
    // d is the distance of the window's start from the end of the stream. It takes the values
    // 1028, 2052, 3076 and so on, up to scan, and a short stream is read in one window of d bytes.
    for (qint64 d = 4; d < scan && found < 0;) {
        d = std::min<qint64>(d + 1024, scan);
        const qint64 n = std::min<qint64>(d, 1028);
        if (!stream->seek(size - d) || stream->read(window, n) != n)
            throw EEndOfStream(u"Premature end"_s);
        // Searched from the back, so the match nearest the end of the stream wins.
        for (qint64 i = n - 4; i >= 0; --i)
            if (Get32(window + i) == EndRecordMagic) {
                found = size - d + i;
                break;
            }
    }
    if (found <= 0)
        throw EInvalidRepository(u"Invalid Repository Position"_s);

    char fixed[EndRecordSize];
    if (!stream->seek(found) || stream->read(fixed, EndRecordSize) != EndRecordSize)
        throw EEndOfStream(u"Premature end"_s);
    if (Get16(fixed + 4) != 0)
        throw EInvalidRepository(u"Invalid Repository Current Disk Index. Spanning is not supported"_s);
    if (Get16(fixed + 6) != 0)
        throw EInvalidRepository(u"Invalid Repository Disk Index. Spanning is not supported"_s);
    EndRecord end;
    end.Position = found;
    end.Count = Get16(fixed + 8);
    if (Get16(fixed + 10) != end.Count)
        throw EInvalidRepository(u"Container: Invalid Repository Entry Count"_s);
    end.DirectorySize = Get32(fixed + 12);
    end.DirectoryOffset = Get32(fixed + 16);
    // The directory has to end at or before the end record. The sum is taken in 64 bits, since two
    // 32-bit fields could overflow; the check also keeps Bias from going negative.
    if (qint64(end.DirectoryOffset) + end.DirectorySize > found)
        throw EInvalidRepository(u"Container: Invalid  Repository Position"_s);
    end.Comment = stream->read(Get16(fixed + 20));
    // Example: an end record found at 1500 with offset 300 and size 200 gives 1500 - 300 - 200 =
    // 1000, so the directory starts at 1300 in the stream.
    end.Bias = found - end.DirectoryOffset - end.DirectorySize;
    return end;
}

// The end record, with the stream at the first directory record.
EndRecord SeekDirectory(QIODevice *stream)
{
    const EndRecord end = ReadEndRecord(stream);
    if (!stream->seek(qint64(end.DirectoryOffset) + end.Bias))
        throw EInvalidStream(u"Invalid Data Read From Stream"_s);
    return end;
}

// One directory record at the stream's position: the fixed part and the raw record.
QByteArray ReadDirectoryRecord(QIODevice *stream)
{
    QByteArray record = stream->read(DirectoryRecordSize);
    if (record.size() != DirectoryRecordSize)
        throw EInvalidStream(u"Invalid Data Read From Stream"_s);
    if (Get32(record.constData()) != DirectoryMagic)
        throw EInvalidRepository(u"Invalid Repository Header Magic"_s);
    // The lengths of name, extra field and comment, which follow the fixed part in this order.
    // They must be read in full, or the next record would be looked for in the wrong place.
    const qint64 variable = qint64(Get16(record.constData() + 28)) + Get16(record.constData() + 30)
        + Get16(record.constData() + 32);
    const QByteArray rest = stream->read(variable);
    if (rest.size() != variable)
        throw EInvalidStream(u"Invalid Data Read From Stream"_s);
    return record + rest;
}

// Cuts the stream and leaves it positioned at its new end. Devices other than files and buffers
// cannot be cut here, so they pass only if they already have the wanted size.
void Truncate(QIODevice *stream, qint64 size)
{
    if (auto *file = qobject_cast<QFileDevice *>(stream)) {
        if (!file->resize(size))
            throw EInvalidStream(u"Unable to Write to stream"_s);
    } else if (auto *buffer = qobject_cast<QBuffer *>(stream)) {
        buffer->buffer().truncate(size);
    } else if (stream->size() != size) {
        throw EInvalidStream(u"Unable to Write to stream"_s);
    }
    stream->seek(size);
}

} // namespace

// --- TNanoComponent -----------------------------------------------------------------

TNanoComponent::~TNanoComponent()
{
    // The contents are detached by hand and not through Unbind, which would remove them from
    // FBound while it is being walked.
    for (TNanoContent *content : std::as_const(FBound))
        content->FContainer = nullptr, content->FState = 0;
}

void TNanoComponent::Bind(TNanoContent *content, int state)
{
    // A content belongs to one component at a time, so it leaves the old one's set first. Binding
    // again to the same component only updates the state.
    if (content->FContainer && content->FContainer != this)
        content->Unbind();
    content->FContainer = this;
    content->FState = state;
    FBound.insert(content);
}

void TNanoComponent::Progress(const QString &name, int percent)
{
    if (OnProgress)
        OnProgress(this, name, percent);
}

// --- TNanoContent -------------------------------------------------------------------

TNanoContent::TNanoContent()
{
    FStream.open(QIODevice::ReadWrite);
    Clear();
}

// A content still bound to a zip with bytes in its stream is stored as a complete entry at this
// point. Exceptions must not leave a destructor, hence the catch around Flush.
TNanoContent::~TNanoContent()
{
    try {
        Flush(true, true);
    } catch (...) {
        // Nothing can report here; the entry stays out of the archive.
    }
    Unbind();
}

void TNanoContent::Unbind()
{
    if (FContainer)
        FContainer->FBound.remove(this);
    FContainer = nullptr;
    FState = 0;
}

void TNanoContent::EmptyStream()
{
    FStream.buffer().resize(0); // keeps the memory for the next entry
    FStream.seek(0);
}

// Unbinds as well as resetting the fields, so a cleared content has to be bound again before it
// can be stored.
void TNanoContent::Clear()
{
    Unbind();
    FName.clear();
    FComment.clear();
    FDateTime = Now();
    EmptyStream();
    FExtraField.clear();
    FCompressedSize = FUncompressedSize = 0;
    FCompressionMethod = FVersionNeeded = FVersionMadeBy = FDiskNumberStart = 0;
    FInternalAttributes = 0;
    FExternalAttributes = 0;
    FProgress = TNanoAddRecord();
}

void TNanoContent::SetName(const QString &name)
{
    NanoCheckContentName(name);
    FName = NanoStoredName(name);
    // The further checks depend on the binding. A zip refuses blank names and names it has added;
    // an unzipper, which sets names from its directory, refuses only empty ones; an unbound
    // content gets neither check.
    if (auto *zip = qobject_cast<TNanoZip *>(FContainer)) {
        if (name.trimmed().isEmpty())
            throw EInvalidContent(u"Content name can not be blank"_s);
        if (zip->HasAdded(name))
            throw EInvalidContent(u"Content already in the Container"_s);
    } else if (qobject_cast<TNanoUnZip *>(FContainer)) {
        if (name.isEmpty())
            throw EInvalidContent(u"Content should not have been blank"_s);
    }
}

void TNanoContent::Flush(bool start, bool finish)
{
    auto *zip = qobject_cast<TNanoZip *>(FContainer);
    try {
        // Starting with an empty stream stores nothing, so destroying a content whose bytes have
        // already gone out does not begin another entry. A content bound to an unzipper gives a
        // null zip and is just emptied or cleared.
        if (zip && zip->Container() && !(start && FStream.size() == 0)) {
            FState = 1;
            // StoreContent takes the whole buffer whatever the position.
            FStream.seek(0);
            zip->StoreContent(this, FProgress, start, finish);
        }
    } catch (...) {
        // The bytes are dropped on failure too, so a later flush, the destructor's included, does
        // not store them again.
        if (finish)
            Clear();
        else
            EmptyStream();
        throw;
    }
    if (finish)
        Clear();
    else
        EmptyStream();
}

// --- TNanoZip -----------------------------------------------------------------------

TNanoZip::TNanoZip(QObject *owner)
    : TNanoComponent(owner)
    , FOutput(new char[BlockSize])
    , FDeflate(std::make_unique<z_stream_s>())
{
}

TNanoZip::~TNanoZip()
{
    // Frees only zlib's state. The directory and end record are not written here; that takes
    // SetContainer(nullptr) beforehand.
    if (FDeflating)
        deflateEnd(FDeflate.get());
}

void TNanoZip::SetCompressionMethod(TNanoCompressionMethod value)
{
    if (value != cmStored && value != cmDeflated)
        throw EInvalidCompressionMethod(u"Invalid Compression Compression Method"_s);
    FMethod = value;
}

// Looks up the same folded form that BeginEntry inserts, so case makes no difference.
bool TNanoZip::HasAdded(const QString &name) const
{
    return FNames.contains(FoldedName(name));
}

// Detaches from the container without writing to it. A count of -1 marks that no container is set.
void TNanoZip::Reset()
{
    FContainer = nullptr;
    FCount = -1;
    FDirectory.clear();
    FBias = 0;
    if (FDeflating) {
        deflateEnd(FDeflate.get());
        FDeflating = false;
    }
    FEntryOpen = false;
}

// Setting a stream starts an archive or continues the one in it; setting nullptr completes the
// archive. Switching straight from one stream to another is refused, because the first would be
// left without its directory.
void TNanoZip::SetContainer(QIODevice *stream)
{
    if (stream && stream == FContainer)
        return;
    if (stream && FContainer)
        throw EInvalidContent(u"Contains Data"_s);
    if (!stream) {
        if (!FContainer)
            return;
        if (FEntryOpen) {
            Reset();
            throw EInvalidContent(u"Content Contains Data"_s);
        }
        // The stream stands behind the last entry, which is where the directory will begin. Taking
        // FBias off makes the offset relative to the archive's start, as readers expect.
        const qint64 offset = FContainer->pos() - FBias;
        const QByteArray comment = ToAnsi(FComment);
        if (offset > MaxField32 || FDirectory.size() > MaxField32 || comment.size() > 0xFFFF) {
            Reset();
            throw EInvalidContainer(SizeLimits);
        }
        QByteArray end;
        Put32(end, EndRecordMagic);
        Put16(end, 0);
        Put16(end, 0);
        // The count appears twice, for this disk and for the whole archive, and ReadEndRecord
        // insists that both agree. BeginEntry caps the count at 0xFFFF, so the cast loses nothing.
        Put16(end, uint16_t(FCount));
        Put16(end, uint16_t(FCount));
        Put32(end, uint32_t(FDirectory.size()));
        Put32(end, uint32_t(offset));
        Put16(end, uint16_t(comment.size()));
        end += comment;
        // Container and directory are saved before Reset clears them. Resetting ahead of the
        // writes leaves the component detached even when a write fails.
        QIODevice *container = FContainer;
        const QByteArray directory = FDirectory;
        Reset();
        if (container->write(directory) != directory.size() || container->write(end) != end.size())
            throw EInvalidStream(u"Unable to Write to stream"_s);
        return;
    }
    FContainer = stream;
    // If the existing archive cannot be read, the component goes back to having no container.
    auto reset = qScopeGuard([this] { Reset(); });
    if (stream->size() == 0) {
        stream->seek(0);
        FCount = 0;
    } else {
        OpenForAppending();
    }
    reset.dismiss();
}

void TNanoZip::OpenForAppending()
{
    const EndRecord end = SeekDirectory(FContainer);
    FComment = FromAnsi(end.Comment);
    FBias = end.Bias;
    FCount = 0;
    FDirectory.clear();
    for (int i = 0; i < end.Count; ++i) {
        // The records are kept byte for byte, so old entries retain fields this code does not
        // interpret. All are read before the stream is cut, so a damaged directory raises while
        // the container is still unchanged.
        FDirectory += ReadDirectoryRecord(FContainer);
        ++FCount;
    }
    // New entries overwrite the old directory, which is written again with them.
    Truncate(FContainer, qint64(end.DirectoryOffset) + FBias);
}

void TNanoZip::AddContentPart(TNanoContent *content, bool start, bool finish)
{
    if (!content)
        throw EInvalidContent(u"Content event must be assigned"_s);
    // Bound before the flush, since Flush finds its zip through the content's container. Finishing
    // clears the content and thereby unbinds it; otherwise it stays bound for the next part.
    Bind(content, 1);
    if (content->Name().trimmed().isEmpty())
        throw EInvalidContent(u"Content name can not be blank"_s);
    content->Flush(start, finish);
}

void TNanoZip::BeginEntry(TNanoContent *content, TNanoAddRecord &progress)
{
    // One entry at a time: a second start would interleave two entries' data.
    if (FEntryOpen)
        throw EInvalidContent(u"Content Contains Data"_s);
    const QString folded = FoldedName(content->StoredName());
    if (FNames.contains(folded))
        throw EInvalidContent(u"Content already in the Container"_s);
    // The checks come before anything is written, so a refused entry leaves the container as it
    // was. The entry's start must fit the directory's 32-bit offset field.
    if (FCount >= 0xFFFF || FContainer->pos() - FBias > MaxField32)
        throw EInvalidContainer(SizeLimits);

    bool utf8Name = false, utf8Comment = false;
    const QByteArray name = NanoEncodeText(content->StoredName(), utf8Name);
    QByteArray comment = NanoEncodeText(content->Comment(), utf8Comment);
    const bool utf8 = utf8Name || utf8Comment;
    // One flag bit speaks for both texts, so with a UTF-8 name a comment encoded otherwise is
    // encoded again.
    if (utf8 && !utf8Comment)
        comment = content->Comment().toUtf8();
    if (name.size() > 0xFFFF)
        throw EInvalidContent(u"Invalid Content name: "_s + content->Name());
    if (comment.size() > 0xFFFF || content->ExtraField().size() > 0xFFFF || FExtraField.size() > 0xFFFF)
        throw EInvalidContainer(SizeLimits);

    const uint32_t stamp = NanoDateTimeToDos(content->DateTime());
    progress = TNanoAddRecord();
    progress.Name = content->Name();
    FNames.insert(folded);

    const uint16_t flags = uint16_t(NanoLevelFlags(FLevel) | (utf8 ? FlagUtf8 : 0));
    FCrc = 0;
    FLocalHeader = FContainer->pos();

    // The directory record is built now but held in progress until RecordEntry fills in the CRC
    // and sizes and appends it to FDirectory.
    QByteArray &record = progress.DirectoryRecord;
    Put32(record, DirectoryMagic);
    // Made by MS-DOS, as the program always wrote; entries with UTF-8 names claim
    // NTFS, as Windows tools do, because Info-ZIP's unzip reads the names of MS-DOS
    // entries as code page 437 even when they are flagged UTF-8.
    Put16(record, utf8 ? MadeByNtfs : 0);
    Put16(record, VersionNeededToExtract);
    Put16(record, flags);
    Put16(record, FMethod);
    Put32(record, stamp);
    Put32(record, 0); // CRC and sizes: patched when the entry ends
    Put32(record, 0);
    Put32(record, 0);
    Put16(record, uint16_t(name.size()));
    // The directory record carries the component's extra field, the local header the content's.
    // Their lengths may differ, so each header states its own.
    Put16(record, uint16_t(FExtraField.size()));
    Put16(record, uint16_t(comment.size()));
    Put16(record, 0);
    Put16(record, content->InternalAttributes());
    Put32(record, content->ExternalAttributes());
    // Relative to the archive's start: with 1000 bytes in front, a header at stream position 1300
    // is recorded as 300.
    Put32(record, uint32_t(FLocalHeader - FBias));
    record += name + FExtraField + comment;

    QByteArray local;
    Put32(local, LocalHeaderMagic);
    Put16(local, VersionNeededToExtract);
    Put16(local, flags);
    Put16(local, FMethod);
    Put32(local, stamp);
    Put32(local, 0);
    Put32(local, 0);
    Put32(local, 0);
    Put16(local, uint16_t(name.size()));
    Put16(local, uint16_t(content->ExtraField().size()));
    local += name + content->ExtraField();
    if (FContainer->write(local) != local.size())
        throw EInvalidStream(u"Unable to Write to stream"_s);

    FOutWaiting = 0;
    FIn = 0;
    FOut = 0;
    if (FMethod == cmDeflated) {
        *FDeflate = z_stream_s();
        // Negative window bits select raw deflate without zlib's own header and checksum, which is
        // what ZIP entries contain.
        if (deflateInit2(FDeflate.get(), int(FLevel), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EInternalError(u"Deflate Initialize Error"_s);
        FDeflating = true;
    }
    FEntryOpen = true;
    if (OnProgress) {
        // Only the first part's size is known here, so an entry added in several parts measures
        // its progress against that.
        progress.Total = content->Stream()->size();
        progress.LastPercent = 0;
        Progress(progress.Name, 0);
    }
}

// Every write is checked: a short one would leave an archive whose directory lies.
void TNanoZip::WriteOutput()
{
    // Sends what deflate has left in FOutput and counts it as compressed size. With nothing
    // waiting it does nothing.
    if (FOutWaiting > 0 && FContainer->write(FOutput.get(), FOutWaiting) != FOutWaiting)
        throw EInvalidStream(u"Unable to Write to stream"_s);
    FOut += FOutWaiting;
    FOutWaiting = 0;
}

// Runs one part of an entry. FCrc, FIn, FOut and the deflate state live in the component and carry
// over to the next part, so the parts form one continuous stream. BeginEntry stays outside the try
// block: if it fails, there is no open entry to finish.
void TNanoZip::StoreContent(TNanoContent *content, TNanoAddRecord &progress, bool start, bool finish)
{
    if (FMethod != cmStored && FMethod != cmDeflated)
        throw EInvalidCompressionMethod(u"Invalid Compression Compression Method"_s);
    if (start)
        BeginEntry(content, progress);
    else if (!FEntryOpen)
        throw EInvalidContent(u"Content has not been started"_s);

    try {
        // The content's own bytes go to the checksum, to deflate or straight to the container.
        QBuffer *stream = content->Stream();
        const QByteArray &bytes = stream->data();
        const qint64 size = bytes.size();
        for (qint64 offset = 0; offset < size;) {
            const char *block = bytes.constData() + offset;
            const qint64 got = std::min(BlockSize, size - offset);
            offset += got;
            // Checked before the block is counted or written, so FIn stays within the 32-bit
            // field.
            if (FIn + got > MaxField32)
                throw EInvalidContainer(SizeLimits);
            FCrc = uint32_t(crc32(FCrc, reinterpret_cast<const Bytef *>(block), uInt(got)));
            FIn += got;
            if (FMethod == cmDeflated) {
                z_stream_s &z = *FDeflate;
                z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block));
                z.avail_in = uInt(got);
                // One input block may fill the output buffer more than once or not at all. A full
                // buffer is written out first, since deflate needs room to proceed; a partly
                // filled one waits for the next block.
                while (z.avail_in > 0) {
                    if (FOutWaiting == BlockSize)
                        WriteOutput();
                    z.next_out = reinterpret_cast<Bytef *>(FOutput.get() + FOutWaiting);
                    z.avail_out = uInt(BlockSize - FOutWaiting);
                    deflate(&z, Z_NO_FLUSH);
                    FOutWaiting = BlockSize - z.avail_out;
                }
            } else {
                // Stored data bypasses FOutput, and its compressed size grows by exactly the bytes
                // read.
                WriteOutput();
                if (FContainer->write(block, got) != got)
                    throw EInvalidStream(u"Unable to Write to stream"_s);
                FOut += got;
            }
            if (OnProgress) {
                progress.LastRead = got;
                progress.Done += got;
                // Later parts add to what the first part's size promised.
                progress.Percent = std::min(100, Percent(progress.Done, progress.Total));
                if (progress.Percent != progress.LastPercent) {
                    progress.LastPercent = progress.Percent;
                    Progress(progress.Name, progress.Percent);
                }
            }
        }
    } catch (...) {
        // Not a scope guard: finishing writes to the container and may raise itself.
        if (finish)
            FinishEntry(content, progress);
        throw;
    }
    // Without finish the entry stays open, and the next call must come with start false.
    if (finish)
        FinishEntry(content, progress);
}

void TNanoZip::FinishEntry(TNanoContent *, TNanoAddRecord &progress)
{
    // Makes a second call harmless: once RecordEntry has run, the entry is closed and must not
    // enter the directory twice.
    if (!FEntryOpen)
        return;
    // The progress callback is inside the block as well, so an exception from it still gets the
    // entry recorded.
    try {
        if (OnProgress)
            Progress(progress.Name, 100);
        if (FMethod == cmDeflated) {
            z_stream_s &z = *FDeflate;
            z.next_in = nullptr;
            z.avail_in = 0;
            int result;
            // Z_OK means that deflate filled the buffer and has more to give, so the loop drains
            // it and calls again. Z_STREAM_END means the last bytes are out.
            do {
                if (FOutWaiting == BlockSize)
                    WriteOutput();
                z.next_out = reinterpret_cast<Bytef *>(FOutput.get() + FOutWaiting);
                z.avail_out = uInt(BlockSize - FOutWaiting);
                result = deflate(&z, Z_FINISH);
                FOutWaiting = BlockSize - z.avail_out;
            } while (result == Z_OK);
            if (result != Z_STREAM_END)
                throw EInvalidStream(u"Error in Deflate"_s);
        }
        WriteOutput();
    } catch (...) {
        // Not a scope guard: recording patches the container and may raise itself.
        RecordEntry(progress);
        throw;
    }
    RecordEntry(progress);
}

// The entry goes into the directory and its local header gets the final values, also
// when finishing failed, so that the archive stays consistent with what it holds.
void TNanoZip::RecordEntry(TNanoAddRecord &progress)
{
    // The state is closed before anything below can raise, so the component is ready for another
    // entry even if patching fails.
    if (FDeflating) {
        deflateEnd(FDeflate.get());
        FDeflating = false;
    }
    FEntryOpen = false;
    ++FCount;
    // The sizes are judged in 64 bits, because the casts below keep only the low 32. The error is
    // raised last, after the header and the position have been dealt with.
    const bool fits = FIn <= MaxField32 && FOut <= MaxField32;
    const auto in = uint32_t(FIn), out = uint32_t(FOut);
    QByteArray &record = progress.DirectoryRecord;
    // CRC, compressed and uncompressed size sit at 16, 20 and 24 in a directory record. In the
    // local header the same three start at 14, and there they go out in one write.
    Patch32(record.data() + 16, FCrc);
    Patch32(record.data() + 20, out);
    Patch32(record.data() + 24, in);
    FDirectory += record;
    record.clear();

    QByteArray sizes;
    Put32(sizes, FCrc);
    Put32(sizes, out);
    Put32(sizes, in);
    // The container goes back to the end of the data after patching, also when patching failed.
    // The next header or the directory would otherwise overwrite this entry.
    const qint64 position = FContainer->pos();
    const bool patched = FContainer->seek(FLocalHeader + 14) && FContainer->write(sizes) == sizes.size();
    FContainer->seek(position);
    if (!patched)
        throw EInvalidStream(u"Unable to Write to stream"_s);
    if (!fits)
        throw EInvalidContainer(SizeLimits);
}

// --- TNanoUnZip ---------------------------------------------------------------------

TNanoUnZip::TNanoUnZip(QObject *owner)
    : TNanoComponent(owner)
    , FInput(new char[BlockSize])
    , FTransfer(new char[BlockSize])
    , FInflate(std::make_unique<z_stream_s>())
{
}

TNanoUnZip::~TNanoUnZip()
{
    Reset();
}

// Drops an open entry without the CRC check of CloseEntry, so it does not raise for incomplete
// data and can run in the destructor.
void TNanoUnZip::Reset()
{
    if (FOpen || FInflating) {
        if (FInflating)
            inflateEnd(FInflate.get());
        FInflating = false;
        FOpen = false;
    }
    FContainer = nullptr;
    FEntries.clear();
    FBias = 0;
}

void TNanoUnZip::SetContainer(QIODevice *stream)
{
    // Runs even for the same stream, so setting a container again reads its directory afresh.
    Reset();
    if (!stream)
        return;
    FContainer = stream;
    // A directory that fails halfway leaves no partial list behind: the guard clears the entries
    // and the container.
    auto reset = qScopeGuard([this] { Reset(); });
    ReadDirectory();
    reset.dismiss();
}

void TNanoUnZip::ReadDirectory()
{
    const EndRecord end = SeekDirectory(FContainer);
    FBias = end.Bias;
    FEntries.reserve(end.Count);
    for (int i = 0; i < end.Count; ++i) {
        const QByteArray raw = ReadDirectoryRecord(FContainer);
        const char *r = raw.constData();
        TNanoContentSummary e;
        e.VersionMadeBy = Get16(r + 4);
        e.VersionNeeded = Get16(r + 6);
        e.Flags = Get16(r + 8);
        e.Method = Get16(r + 10);
        e.DosDateTime = Get32(r + 12);
        e.DateTime = NanoDosToDateTime(e.DosDateTime);
        e.Crc32 = Get32(r + 16);
        e.CompressedSize = Get32(r + 20);
        e.UncompressedSize = Get32(r + 24);
        e.FileNameLength = Get16(r + 28);
        e.ExtraFieldLength = Get16(r + 30);
        e.CommentLength = Get16(r + 32);
        e.DiskNumberStart = Get16(r + 34);
        e.InternalAttributes = Get16(r + 36);
        e.ExternalAttributes = Get32(r + 38);
        e.LocalHeaderOffset = Get32(r + 42);
        e.Encrypted = e.Flags & FlagEncrypted;
        const QByteArray name = raw.mid(DirectoryRecordSize, e.FileNameLength);
        e.ExtraField = raw.mid(DirectoryRecordSize + e.FileNameLength, e.ExtraFieldLength);
        const QByteArray comment = raw.mid(DirectoryRecordSize + e.FileNameLength + e.ExtraFieldLength);
        const bool utf8 = e.Flags & FlagUtf8;
        // The high byte of the version field names the system that made the entry, which the text
        // decoder takes along with the UTF-8 flag.
        const int host = e.VersionMadeBy >> 8;
        // For names not flagged as UTF-8 the extra field is asked first. An empty result falls
        // back to decoding the raw name bytes.
        e.FileName = utf8 ? QString() : NanoUnicodePath(e.ExtraField, name);
        if (e.FileName.isEmpty())
            e.FileName = NanoDecodeText(name, utf8, host);
        e.Comment = NanoDecodeText(comment, utf8, host);
        FEntries.push_back(std::move(e));
    }
}

// Searches in directory order without regard to case and returns the first match, or -1. The
// wanted name is put into stored form first, so that it is compared like with like.
int TNanoUnZip::IndexOfContent(const QString &name) const
{
    if (!FContainer)
        throw EInvalidContainer(u"Container must be assigned"_s);
    if (name.trimmed().isEmpty())
        throw EInvalidContent(u"Content name can not be blank"_s);
    if (name.size() > 256)
        throw EInvalidContent(u"Content name can not be longer than 256 characters"_s);
    const QString wanted = NanoStoredName(name);
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].FileName.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TNanoUnZip::OpenEntry(const TNanoContentSummary &entry)
{
    // Closing an entry that was read to its end checks its CRC, so this can raise on behalf of the
    // previous entry.
    CloseEntry();
    if (entry.Method != cmStored && entry.Method != cmDeflated)
        throw EInvalidCompressionMethod(u"Invalid Compression Compression Method"_s);
    char header[LocalHeaderSize];
    const qint64 position = qint64(entry.LocalHeaderOffset) + FBias;
    if (!FContainer->seek(position) || FContainer->read(header, LocalHeaderSize) != LocalHeaderSize)
        throw EEndOfStream(u"Premature end of stream"_s);
    if (Get32(header) != LocalHeaderMagic)
        throw EInvalidMagic(u"Invalid Container Magic"_s);
    if (Get16(header + 8) != entry.Method)
        throw EInvalidCompressionMethod(u"Invalid Compression Compression Method"_s);
    // With a data descriptor the local header may hold zeros because the values follow the data,
    // so the comparison applies only without that flag. The directory's values are used in both
    // cases.
    if (!(Get16(header + 6) & FlagDataDescriptor)) {
        if (Get32(header + 14) != entry.Crc32)
            throw EInvalidCRC(u"Invalid CRC"_s);
        if (Get32(header + 18) != entry.CompressedSize)
            throw EInvalidContainer(u"Invalid Compressed Size"_s);
        if (Get32(header + 22) != entry.UncompressedSize)
            throw EInvalidContainer(u"Invalid Uncompressed Size"_s);
        if (Get16(header + 26) != entry.FileNameLength)
            throw EInvalidContainer(u"Invalid Filename Size"_s);
    }
    // The lengths come from the local header, because its extra field may differ from the
    // directory's. Example: a header at 1300 with an 8-byte name and 4 extra bytes puts the data
    // at 1300 + 30 + 8 + 4 = 1342.
    FDataPosition = position + LocalHeaderSize + Get16(header + 26) + Get16(header + 28);
    FEncrypted = entry.Encrypted;
    FMethod = entry.Method;
    FExpectedCrc = entry.Crc32;
    FCrc = 0;
    FRemainingIn = entry.CompressedSize;
    FRemainingOut = entry.UncompressedSize;
    FInputStart = FInputAvailable = 0;
    if (FMethod == cmDeflated) {
        *FInflate = z_stream_s();
        if (inflateInit2(FInflate.get(), -MAX_WBITS) != Z_OK)
            throw EInternalError(u"Inflate Initialize Error"_s);
        FInflating = true;
    }
    // Set last, so an entry that failed any check above does not count as open.
    FOpen = true;
}

// Delivers up to size bytes, but not more than the entry's stated uncompressed size, and returns 0
// once that is reached. A short result is possible before the end, so callers go on until they get
// 0 and then look at FRemainingOut.
qint64 TNanoUnZip::ReadEntry(char *data, qint64 size)
{
    const qint64 wanted = std::min(size, FRemainingOut);
    qint64 delivered = 0;
    while (delivered < wanted) {
        if (FInputAvailable == 0) {
            if (FRemainingIn == 0)
                throw EEndOfStream(u"Premature end of stream"_s);
            const qint64 ask = std::min(FRemainingIn, BlockSize);
            // Seeks before each refill, since the container's position may have been moved between
            // two reads.
            const qint64 got = FContainer->seek(FDataPosition) ? FContainer->read(FInput.get(), ask) : -1;
            if (got > 0) {
                FDataPosition += got;
                FRemainingIn -= got;
                FInputStart = 0;
                FInputAvailable = got;
            }
            if (got < ask)
                break; // the container ends early: this read ends with what it has
        }
        const char *in = FInput.get() + FInputStart;
        qint64 produced = 0, consumed = 0;
        if (FMethod == cmStored) {
            produced = consumed = std::min(FInputAvailable, wanted - delivered);
            std::memcpy(data + delivered, in, std::size_t(produced));
        } else {
            if (FEncrypted)
                throw EInvalidPassword(u"Encrypted data is not supported"_s);
            z_stream_s &z = *FInflate;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
            z.avail_in = uInt(FInputAvailable);
            z.next_out = reinterpret_cast<Bytef *>(data + delivered);
            z.avail_out = uInt(wanted - delivered);
            // Inflates straight into the caller's buffer. Consumed and produced bytes are worked
            // out from what zlib left in its two counters; unused input stays in FInput for the
            // next round.
            const int result = inflate(&z, Z_SYNC_FLUSH);
            consumed = FInputAvailable - z.avail_in;
            produced = (wanted - delivered) - z.avail_out;
            FCrc = uint32_t(crc32(FCrc, reinterpret_cast<const Bytef *>(data + delivered), uInt(produced)));
            FInputStart += consumed;
            FInputAvailable -= consumed;
            delivered += produced;
            FRemainingOut -= produced;
            // A stream that ends with bytes in hand returns them; one that ends with none while
            // the entry still expects data is cut short.
            if (result == Z_STREAM_END) {
                if (delivered == 0)
                    throw EEndOfStream(u"Premature end of stream"_s);
                break;
            }
            // Damaged data, or no way on: an input chunk that only completes a block
            // header legitimately produces nothing and is not an error.
            if ((result != Z_OK && result != Z_BUF_ERROR)
                || (produced == 0 && consumed == 0 && FInputAvailable > 0))
                throw EInvalidCRC(u"Invalid CRC"_s);
            // The counters are already updated for inflated data; falling through would add the
            // same bytes to the CRC and totals twice.
            continue;
        }
        FCrc = uint32_t(crc32(FCrc, reinterpret_cast<const Bytef *>(data + delivered), uInt(produced)));
        FInputStart += consumed;
        FInputAvailable -= consumed;
        delivered += produced;
        FRemainingOut -= produced;
    }
    return delivered;
}

void TNanoUnZip::CloseEntry()
{
    if (!FOpen)
        return;
    // The CRC covers the whole entry, so it is compared only when every byte was delivered;
    // leaving an entry early raises nothing. An empty entry is complete at once, with FCrc still
    // 0.
    const bool complete = FRemainingOut == 0;
    if (FInflating)
        inflateEnd(FInflate.get());
    FInflating = false;
    // Cleared before the check can raise, so closing again does nothing.
    FOpen = false;
    if (complete && FCrc != FExpectedCrc)
        throw EInvalidCRC(u"Invalid CRC"_s);
}

void TNanoUnZip::GetContent(int index, TNanoContent *content)
{
    if (!FContainer)
        throw EInvalidContainer(u"Container must be assigned"_s);
    if (index < 0 || index >= ContentCount())
        throw EInvalidIndex(u"Invalid Index"_s);
    if (!content)
        throw EInvalidContent(u"Content must be assigned"_s);
    const TNanoContentSummary &entry = FEntries[std::size_t(index)];
    // Bound before SetName, which picks its checks by the component. State 2 marks a content being
    // read, where Flush sets 1 for one being stored.
    Bind(content, 2);
    content->SetName(entry.FileName);
    content->FComment = entry.Comment;
    content->FCompressedSize = entry.CompressedSize;
    content->FDateTime = entry.DateTime;
    content->FExternalAttributes = entry.ExternalAttributes;
    content->FInternalAttributes = entry.InternalAttributes;
    content->FExtraField = entry.ExtraField;
    content->FUncompressedSize = entry.UncompressedSize;
    content->FCompressionMethod = entry.Method;
    content->FVersionNeeded = entry.VersionNeeded;
    content->FVersionMadeBy = entry.VersionMadeBy;
    content->FDiskNumberStart = entry.DiskNumberStart;

    const QString name = content->Name();
    QBuffer *out = content->Stream();
    Progress(name, 0);
    try {
        OpenEntry(entry);
        int lastPercent = 0;
        qint64 total = 0;
        for (;;) {
            const qint64 got = ReadEntry(FTransfer.get(), BlockSize);
            // Zero covers both a finished entry and a container that ended early; the check after
            // the loop tells them apart.
            if (got <= 0)
                break;
            if (out->write(FTransfer.get(), got) != got)
                throw EInvalidStream(u"Unable to Write to stream"_s);
            total += got;
            const int percent = Percent(total, entry.UncompressedSize);
            if (OnProgress && percent != lastPercent) {
                lastPercent = percent;
                Progress(name, percent);
            }
        }
        // A cut entry must not read as a whole one.
        if (FRemainingOut > 0)
            throw EEndOfStream(u"Premature end of stream"_s);
    } catch (...) {
        // Not a scope guard: the last progress report may raise itself.
        Progress(name, 100);
        // A second error from closing is swallowed so that the caller gets the one that stopped
        // the extraction.
        try {
            CloseEntry();
        } catch (...) {
        }
        out->seek(0);
        throw;
    }
    Progress(name, 100);
    // The guard rewinds the stream even when CloseEntry raises for a wrong CRC. The extracted
    // bytes are then still in the content, readable from the start.
    const auto rewind = qScopeGuard([&] { out->seek(0); });
    CloseEntry();
}
