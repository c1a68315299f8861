/*
 * Turns a guide's tree of nodes into the stored byte stream and back. Write puts out a header of
 * six 16-bit units and the count of top-level nodes, then putNode recurses through the tree. Read
 * checks the header and lets readNode rebuild the same nesting through a TReader, which holds the
 * position and refuses to go past the data. The stream is made of chunks with a type and a size,
 * and child nodes lie inside the base chunk of their parent. Damage raises ELeitfadenLayoutError,
 * except in a node record, whose failure only leaves that node with empty values.
 */
#include "Models/u_LeitfadenLayout.h"

#include "Platform/Rtl/Ansi.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t MagicOpen = 0x2045;
constexpr char16_t MagicClose = 0x2046;
constexpr qint32 ChunkNode = 1;
constexpr qint32 ChunkBase = 2;
constexpr qint32 ChunkCaption = 3;
constexpr qint32 ChunkUser = 4;
// initialised, disabled, expanded, has children, visible, selected, all children hidden,
// clearing, multi-line, toggling, filtered; the rest is transient and never written
constexpr quint16 StoredStates = 0b1101'1101'1110'1001;
// Each value in a node record is preceded by one of these tag bytes; readRecord rejects the record
// when the tag is not the one it expects at that place.
constexpr quint8 TagInteger = 5;
constexpr quint8 TagString = 11;
constexpr qint32 RecordVersion = 1;

const QString MsgFormat = u"Unable to load tree structure, the format is wrong."_s;
const QString MsgVersion = u"Unable to load tree structure, the version is unknown."_s;
const QString MsgNoData = u"Unable to load tree structure, not enough data available."_s;
const QString MsgNoAnchor = u"Stream data corrupt. A node's anchor chunk is missing."_s;
const QString MsgAfterEnd = u"Stream data corrupt. Unexpected data after node's end position."_s;

// Called on entry to each node, in both directions, so a damaged stream cannot drive the recursion
// arbitrarily deep. Levels 1 to 64 pass; level 65 raises.
void refuseDepth(int depth)
{
    if (depth > TLeitfadenLayout::MaxDepth)
        throw ELeitfadenLayoutError(
            u"Der Leitfaden ist mehr als %1 Ebenen tief verschachtelt."_s.arg(TLeitfadenLayout::MaxDepth));
}

// --- writing -----------------------------------------------------------------------------

template <class T> void put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void putChunkHeader(QByteArray &out, qint32 type, qsizetype size)
{
    put<qint32>(out, type);
    put<qint32>(out, static_cast<qint32>(size));
}

// The size of the chunk whose header starts at header: every byte written after the header.
void patchChunkSize(QByteArray &out, qsizetype header)
{
    const auto size = static_cast<qint32>(out.size() - header - 8);
    qToLittleEndian(size, out.data() + header + 4);
}

void putInteger(QByteArray &out, qint32 value)
{
    put<quint8>(out, TagInteger);
    put<qint32>(out, value);
}

// The length is that of the converted bytes, not of the QString, because readRecord steps over the
// text by this number.
void putString(QByteArray &out, const QString &value)
{
    const QByteArray bytes = ToAnsi(value);
    put<quint8>(out, TagString);
    put<qint32>(out, static_cast<qint32>(bytes.size()));
    out.append(bytes);
}

// The order of the five values is the format: readRecord expects exactly this sequence. With all
// texts empty the record has 25 bytes, five for each value.
QByteArray nodeRecord(const TLeitfadenLayoutNode &node)
{
    QByteArray record;
    putInteger(record, RecordVersion);
    putString(record, node.OID);
    putInteger(record, node.Knotentyp);
    putString(record, node.Name);
    putString(record, node.Bemerkung);
    return record;
}

// Written in place, the sizes filled in when the children are done: each byte once.
void putNode(QByteArray &out, const TLeitfadenLayoutNode &node, bool withCaptions, int depth)
{
    refuseDepth(depth);
    const qsizetype nodeHeader = out.size();
    putChunkHeader(out, ChunkNode, 0);
    const qsizetype baseHeader = out.size();
    putChunkHeader(out, ChunkBase, 0);
    // The fixed part up to the children has 17 bytes (4 + 4 + 2 + 1 + 1 + 1 + 4); readNode takes
    // the same widths in the same order for version 2.
    put<quint32>(out, static_cast<quint32>(node.Children.size()));
    put<quint32>(out, node.Hoehe);
    put<quint16>(out, node.States & StoredStates);
    put<quint8>(out, node.Alignment);
    put<quint8>(out, node.CheckState);
    put<quint8>(out, node.CheckType);
    put<quint32>(out, 0);
    for (const TLeitfadenLayoutNode &child : node.Children)
        putNode(out, child, withCaptions, depth + 1);
    // Must come before the record and the caption are appended, otherwise their bytes would count
    // as part of the base chunk.
    patchChunkSize(out, baseHeader);
    if (node.HasRecord) {
        const QByteArray record = nodeRecord(node);
        putChunkHeader(out, ChunkUser, record.size());
        out.append(record);
    }
    // Depends on the name alone, not on HasRecord. The size is in bytes, two for each UTF-16 unit:
    // a name of 5 units gives 10. Read takes the name from the record and skips this chunk.
    if (withCaptions && !node.Name.isEmpty()) {
        putChunkHeader(out, ChunkCaption, 2 * node.Name.size());
        for (const QChar c : node.Name)
            put<quint16>(out, c.unicode());
    }
    // Last, since the node's size covers the base chunk with all children, the record and the
    // caption.
    patchChunkSize(out, nodeHeader);
}

// --- reading -----------------------------------------------------------------------------

class TReader
{
public:
    explicit TReader(const QByteArray &data)
        : FData(data)
    {
    }

    qsizetype Pos() const { return FPos; }
    qsizetype Size() const { return FData.size(); }
    bool AtEnd() const { return FPos >= FData.size(); }

    template <class T> T get()
    {
        need(sizeof(T));
        const T value = qFromLittleEndian<T>(FData.constData() + FPos);
        FPos += sizeof(T);
        return value;
    }
    QByteArray bytes(qsizetype count)
    {
        need(count);
        const QByteArray result = FData.mid(FPos, count);
        FPos += count;
        return result;
    }
    void skip(qsizetype count)
    {
        need(count);
        FPos += count;
    }
    void need(qsizetype count) const
    {
        // Compared with the remaining bytes instead of adding to the position, so a huge size from
        // the stream cannot overflow. Negative sizes are refused as well.
        if (count < 0 || count > FData.size() - FPos)
            throw ELeitfadenLayoutError(MsgNoData);
    }

private:
    const QByteArray &FData;
    qsizetype FPos = 0;
};

// The record's values; false when it is not a record of the known version or is cut short.
bool readRecord(const QByteArray &record, TLeitfadenLayoutNode &node)
{
    qsizetype pos = 0;
    const auto integer = [&](qint32 &value) {
        if (record.size() - pos < 5 || quint8(record.at(pos)) != TagInteger)
            return false;
        value = qFromLittleEndian<qint32>(record.constData() + pos + 1);
        pos += 5;
        return true;
    };
    const auto string = [&](QString &value) {
        if (record.size() - pos < 5 || quint8(record.at(pos)) != TagString)
            return false;
        const qint32 length = qFromLittleEndian<qint32>(record.constData() + pos + 1);
        pos += 5;
        if (length < 0 || length > record.size() - pos)
            return false;
        value = FromAnsi(record.mid(pos, length));
        pos += length;
        return true;
    };
    qint32 version = 0;
    qint32 knotentyp = 0;
    // Collected in a local node first, so a record that breaks off midway changes nothing in the
    // caller's node.
    TLeitfadenLayoutNode read;
    if (!integer(version) || version != RecordVersion || !string(read.OID) || !integer(knotentyp)
        || !string(read.Name) || !string(read.Bemerkung))
        return false;
    node.OID = read.OID;
    node.Knotentyp = knotentyp;
    node.Name = read.Name;
    node.Bemerkung = read.Bemerkung;
    return true;
}

TLeitfadenLayoutNode readNode(TReader &in, quint16 version, int depth)
{
    refuseDepth(depth);
    const qint32 type = in.get<qint32>();
    const qint32 size = in.get<qint32>();
    if (type != ChunkNode)
        throw ELeitfadenLayoutError(MsgNoAnchor);
    // Checked before end is computed, so a negative or too large size from the stream is refused
    // here.
    in.need(size);
    const qsizetype end = in.Pos() + size;
    TLeitfadenLayoutNode node;
    // The struct's default is true; only a user chunk sets it again.
    node.HasRecord = false;
    while (in.Pos() < end) {
        const qint32 chunkType = in.get<qint32>();
        const qint32 chunkSize = in.get<qint32>();
        switch (chunkType) {
        case ChunkBase: {
            // The count is not used to reserve memory. If it is too large, the children's reads
            // run out of data and raise.
            const quint32 count = in.get<quint32>();
            node.Hoehe = in.get<quint32>();
            if (version >= 2) {
                node.States = in.get<quint16>() & StoredStates;
                node.Alignment = in.get<quint8>();
                node.CheckState = in.get<quint8>();
                node.CheckType = in.get<quint8>();
                in.skip(4);
            } else {
                // Before version 2 the states take one byte instead of two, and the four bytes
                // after the check type do not exist.
                node.States = in.get<quint8>();
                node.Alignment = in.get<quint8>();
                node.CheckState = in.get<quint8>();
                node.CheckType = in.get<quint8>();
            }
            for (quint32 i = 0; i < count; ++i)
                node.Children.append(readNode(in, version, depth + 1));
            break;
        }
        case ChunkUser: {
            // Set even when the record is unreadable: the node had one, so Write will give it a
            // record again, then with empty values.
            node.HasRecord = true;
            if (!readRecord(in.bytes(chunkSize), node)) {
                node.OID.clear();
                node.Knotentyp = 0;
                node.Name.clear();
                node.Bemerkung.clear();
            }
            break;
        }
        default: // captions are the tree's copies of the names; other chunks are not ours
            in.skip(chunkSize);
            break;
        }
    }
    // A chunk or child that reaches beyond the node's declared size leaves the position past end
    // and is caught here.
    if (in.Pos() != end)
        throw ELeitfadenLayoutError(MsgAfterEnd);
    return node;
}

} // namespace

bool TLeitfadenLayoutNode::operator==(const TLeitfadenLayoutNode &other) const
{
    // The sizes are compared here so that the loop below can index both lists. States are compared
    // with all their bits, so a node with transient bits set differs from its copy written and
    // read back.
    if (HasRecord != other.HasRecord || OID != other.OID || Knotentyp != other.Knotentyp || Name != other.Name
        || Bemerkung != other.Bemerkung || Hoehe != other.Hoehe || States != other.States
        || Alignment != other.Alignment || CheckState != other.CheckState || CheckType != other.CheckType
        || Children.size() != other.Children.size())
        return false;
    for (qsizetype i = 0; i < Children.size(); ++i)
        if (!(Children.at(i) == other.Children.at(i)))
            return false;
    return true;
}

// An empty list gives 16 bytes: twelve for the header and four for the count 0. The version goes
// in as the code unit 2, not as the digit '2'.
QByteArray TLeitfadenLayout::Write(const QList<TLeitfadenLayoutNode> &nodes, bool withCaptions)
{
    QByteArray out;
    for (const char16_t unit : { MagicOpen, u'V', u'T', char16_t(Version), u' ', MagicClose })
        put<quint16>(out, unit);
    put<qint32>(out, static_cast<qint32>(nodes.size()));
    for (const TLeitfadenLayoutNode &node : nodes)
        putNode(out, node, withCaptions, 1);
    return out;
}

// Empty data is not an empty layout: the first get raises. The result is returned only when all
// nodes were read, so a caller gets no partial tree.
QList<TLeitfadenLayoutNode> TLeitfadenLayout::Read(const QByteArray &data)
{
    TReader in(data);
    quint16 magic[6];
    for (quint16 &unit : magic)
        unit = in.get<quint16>();
    if (magic[0] != MagicOpen || magic[1] != u'V' || magic[2] != u'T' || magic[5] != MagicClose)
        throw ELeitfadenLayoutError(MsgFormat);
    const quint16 version = magic[3];
    if (version > Version)
        throw ELeitfadenLayoutError(MsgVersion);
    QList<TLeitfadenLayoutNode> nodes;
    if (version >= 2) {
        const qint32 count = in.get<qint32>();
        for (qint32 i = 0; i < count; ++i)
            nodes.append(readNode(in, version, 1));
    } else {
        // Streams before version 2 carry no count of top-level nodes, so nodes are read until the
        // data ends.
        while (!in.AtEnd())
            nodes.append(readNode(in, version, 1));
    }
    return nodes;
}
