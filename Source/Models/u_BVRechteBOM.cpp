/*
 * Holds the rights of a profile as byte arrays and converts them to and from the rights stream.
 * For saving, each group writes itself into one payload, which PackBlock deflates and puts behind
 * a header with length and checksum. Loading goes back through UnpackBlock, or reads twelve groups
 * directly from a version 1 stream. Groups are found by position alone, so the list in
 * CreateGroups and the numbers in the typed accessors have to agree.
 */
#include "Models/u_BVRechteBOM.h"

#include "Platform/Rtl/Ansi.h"
#include "Platform/Rtl/Exception.h"

#include <QScopeGuard>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int BlockHeaderSize = 12; // 64-bit payload length, 32-bit Adler-32
// A profile's payload is 525 bytes; a recorded length far beyond is damage, not data.
constexpr qint64 MaxPayloadSize = 1 << 20;
// The ten named groups and the first two reserve groups; groups 13 to 15 are not touched by a
// version 1 read.
constexpr int Version1Groups = 12;

[[noreturn]] void unknownFormat()
{
    throw EReadError(u"Unbekanntes Speicherformat!"_s);
}

// The inner call with Z_NULL yields the Adler-32 start value 1, which is also the checksum of an
// empty payload.
quint32 adler32Of(const QByteArray &data)
{
    return static_cast<quint32>(adler32(adler32(0L, Z_NULL, 0),
        reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size())));
}

// Puts the lowest byte first on any machine: 525 as qint64 becomes 0D 02 and six zero bytes.
template <class T> void appendLE(QByteArray &out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.append(static_cast<char>((static_cast<quint64>(value) >> (8 * i)) & 0xFF));
}

// Counterpart of appendLE: 0D 02 00 00 gives 13 + 2 * 256 = 525. The caller ensures that sizeof(T)
// bytes exist from offset on.
template <class T> T readLE(const QByteArray &in, int offset)
{
    quint64 v = 0;
    // Without the cast to quint8, a signed char of 0x80 or more would be sign-extended and set all
    // higher bits.
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<quint64>(static_cast<quint8>(in.at(offset + static_cast<int>(i)))) << (8 * i);
    return static_cast<T>(v);
}

} // namespace

// --- one group ---------------------------------------------------------------------------

TCustomRechte::TCustomRechte(QObject *owner)
    : TCustomBinStreamableObject(owner)
    , FRights(GetMaxIndex() + 1, char(arNone))
{
}

TAccessRight TCustomRechte::GetAccessRight(int index) const
{
    if (index < 0 || index >= FRights.size())
        throw Exception(u"GetAccessRight Index Fehler: %1"_s.arg(index));
    return static_cast<TAccessRight>(static_cast<quint8>(FRights.at(index)));
}

void TCustomRechte::SetAccessRight(int index, TAccessRight value)
{
    if (index < 0 || index >= FRights.size())
        throw Exception(u"SetAccessRight Index Fehler: %1"_s.arg(index));
    // Assigning the level already held returns before SetDirty, so it does not mark the group as
    // changed.
    if (static_cast<quint8>(FRights.at(index)) == value)
        return;
    FRights[index] = static_cast<char>(value);
    SetDirty(true);
}

void TCustomRechte::ReadFields(TComponentReader &reader, int version)
{
    switch (version) {
    case 2: {
        const QByteArray bytes = ToAnsi(reader.ReadString());
        if (bytes.isEmpty())
            return;
        // A longer stored array widens this one, so entries without a name here survive the next
        // WriteFields.
        if (bytes.size() > FRights.size())
            FRights.resize(bytes.size(), char(arNone));
        // Overwrites only the stored length: 5 bytes fill indexes 0 to 4, and 5 to 30 keep their
        // values.
        FRights.replace(0, bytes.size(), bytes);
        return;
    }
    case 1: {
        const TVersion1Layout layout = Version1Layout();
        // Reads every stored Integer, even one whose index lies outside the array, to keep the
        // reader in step.
        for (int i = 0; i < layout.Rights; ++i) {
            const auto value = static_cast<char>(reader.ReadInteger() & 0xFF);
            if (i < FRights.size())
                FRights[i] = value;
        }
        // The reserve values are dropped but must be consumed, or the next group would start
        // inside this one.
        for (int i = 0; i < layout.Reserve; ++i)
            reader.ReadInteger();
        return;
    }
    default:
        // never written; reading on would take the next group's bytes for this one's
        unknownFormat();
    }
}

void TCustomRechte::WriteFields(TComponentWriter &writer) const
{
    writer.WriteString(FromAnsi(FRights));
}

// --- all groups ----------------------------------------------------------------------------

TRechte::TRechte(QObject *owner)
    : TCustomRechte(owner)
{
    CreateGroups();
}

TRechte::~TRechte() = default;

void TRechte::CreateGroups()
{
    // The place in this list is the group number minus one and also the order in the stream. The
    // new groups are complete before the assignment destroys the old ones.
    FGroups = { std::make_unique<TRechteDatei>(), std::make_unique<TRechteFahrschueler>(),
        std::make_unique<TRechteStammdaten>(), std::make_unique<TRechteLeitfaden>(),
        std::make_unique<TRechtePlanung>(), std::make_unique<TRechteBerichte>(),
        std::make_unique<TRechteExtras>(), std::make_unique<TRechteFahrschuelerInfo>(),
        std::make_unique<TRechteHauptpunkte>(), std::make_unique<TRechteBerichtmanager>(),
        std::make_unique<TRechteDummyObject>(), std::make_unique<TRechteDummyObject>(),
        std::make_unique<TRechteDummyObject>(), std::make_unique<TRechteDummyObject>(),
        std::make_unique<TRechteDummyObject>() };
}

void TRechte::Reset()
{
    CreateGroups();
}

TCustomRechte *TRechte::Gruppe(int number) const
{
    if (number < 1 || number > GroupCount)
        return nullptr;
    return FGroups.at(static_cast<size_t>(number - 1)).get();
}

TRechteDatei *TRechte::RechteDatei() const
{
    // The typed accessors cast without a check at run time, so each number must name the entry
    // that CreateGroups fills with that class.
    return static_cast<TRechteDatei *>(Gruppe(1));
}
TRechteFahrschueler *TRechte::RechteFahrschueler() const
{
    return static_cast<TRechteFahrschueler *>(Gruppe(2));
}
TRechteStammdaten *TRechte::RechteStammdaten() const
{
    return static_cast<TRechteStammdaten *>(Gruppe(3));
}
TRechteLeitfaden *TRechte::RechteLeitfaden() const
{
    return static_cast<TRechteLeitfaden *>(Gruppe(4));
}
TRechtePlanung *TRechte::RechtePlanung() const
{
    return static_cast<TRechtePlanung *>(Gruppe(5));
}
TRechteBerichte *TRechte::RechteBerichte() const
{
    return static_cast<TRechteBerichte *>(Gruppe(6));
}
TRechteExtras *TRechte::RechteExtras() const
{
    return static_cast<TRechteExtras *>(Gruppe(7));
}
TRechteFahrschuelerInfo *TRechte::RechteFahrschuelerInfo() const
{
    return static_cast<TRechteFahrschuelerInfo *>(Gruppe(8));
}
TRechteHauptpunkte *TRechte::RechteHauptpunkte() const
{
    return static_cast<TRechteHauptpunkte *>(Gruppe(9));
}
TRechteBerichtmanager *TRechte::RechteBerichtmanager() const
{
    return static_cast<TRechteBerichtmanager *>(Gruppe(10));
}

void TRechte::ReadFields(TComponentReader &reader, int version)
{
    if (version != 1 && version != 2)
        unknownFormat();
    // all or nothing: a profile read halfway would grant a mix of two profiles
    std::array<QByteArray, GroupCount> before;
    // The copies keep the array lengths too, so a group widened by a failed read returns to its
    // old size.
    for (size_t i = 0; i < FGroups.size(); ++i)
        before[i] = FGroups[i]->AccessRightBytes();
    // Runs when an exception leaves the method, whichever group raised it.
    auto restore = qScopeGuard([&] {
        for (size_t i = 0; i < FGroups.size(); ++i)
            FGroups[i]->SetAccessRightBytes(before[i]);
    });
    if (version == 2) {
        // UnpackBlock reports damage as an empty payload and does not raise; the groups then find
        // no data to read.
        const QByteArray payload = UnpackBlock(ToAnsi(reader.ReadString()));
        TComponentReader inner(payload);
        for (const auto &group : FGroups)
            group->ReadData(&inner);
    } else {
        for (int i = 0; i < Version1Groups; ++i)
            FGroups[static_cast<size_t>(i)]->ReadData(&reader);
    }
    // Reached only after the last group was read; from here on the new rights stay.
    restore.dismiss();
}

void TRechte::WriteFields(TComponentWriter &writer) const
{
    QByteArray payload;
    TComponentWriter inner(payload);
    for (const auto &group : FGroups)
        group->WriteData(&inner);
    // the block holds bytes of 128 and above: the writer stores it as a UTF-8 text
    writer.WriteString(FromAnsi(PackBlock(payload)));
}

QByteArray TRechte::PackBlock(const QByteArray &payload)
{
    QByteArray block;
    appendLE<qint64>(block, payload.size());
    appendLE<quint32>(block, adler32Of(payload));

    z_stream zs {};
    // Negative window bits mean raw deflate without zlib's own header and checksum, so the block
    // carries its own Adler-32. UnpackBlock must use the same setting.
    if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Exception(u"Die Rechte können nicht komprimiert werden."_s);
    // deflateBound gives the largest possible output, so one deflate call with Z_FINISH can
    // complete the stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(payload.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload.constData()));
    zs.avail_in = static_cast<uInt>(payload.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const auto written = static_cast<qsizetype>(zs.total_out);
    // Comes before the test of rc, so zlib's memory is also freed when compression failed.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw Exception(u"Die Rechte können nicht komprimiert werden."_s);
    block.append(out.left(written));
    return block;
}

QByteArray TRechte::UnpackBlock(const QByteArray &block)
{
    // Asks for at least 13 bytes, the header and one byte of data, which also covers the fixed
    // offsets read below.
    if (block.size() < BlockHeaderSize + 1)
        return {};
    const qint64 length = readLE<qint32>(block, 0); // the low four bytes are the length read
    // A length with bit 31 set arrives as a negative number; it is refused before it sizes the
    // buffer.
    if (length < 0 || length > MaxPayloadSize)
        return {};
    const quint32 checksum = readLE<quint32>(block, 8);

    // one byte more than recorded: a stream that inflates beyond its length is damaged
    QByteArray payload(static_cast<qsizetype>(length) + 1, '\0');
    z_stream zs {};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData() + BlockHeaderSize));
    zs.avail_in = static_cast<uInt>(block.size() - BlockHeaderSize);
    zs.next_out = reinterpret_cast<Bytef *>(payload.data());
    zs.avail_out = static_cast<uInt>(payload.size());
    const int rc = inflate(&zs, Z_FINISH);
    const auto produced = static_cast<qint64>(zs.total_out);
    inflateEnd(&zs);
    // For a recorded 525 the buffer takes 526 bytes: a stream with more data either does not end
    // or yields 526, and both are refused.
    if (rc != Z_STREAM_END || produced != length)
        return {};
    // Drops the spare byte first, because the checksum covers the payload alone.
    payload.truncate(static_cast<qsizetype>(length));
    return adler32Of(payload) == checksum ? payload : QByteArray();
}
