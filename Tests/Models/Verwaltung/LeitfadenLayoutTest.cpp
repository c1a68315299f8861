// The guide layout byte for byte: streams assembled here by hand from the format's tables.
#include "Models/u_LeitfadenLayout.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

/// Little-endian pieces of a stream, appended in order.
struct Bytes
{
    QByteArray data;

    // The conversion fixes the byte order whatever the host uses: 18 becomes 12 00 00 00 in hex.
    // Returning the object lets calls be chained, and as a chain runs from left to right, the
    // bytes land in reading order.
    Bytes &i32(qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    Bytes &u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    Bytes &u8(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &raw(const QByteArray &b)
    {
        data.append(b);
        return *this;
    }
    // Six 16-bit units make 12 bytes, with the version at byte 6. The offset 40 and the mid(16) in
    // the tests below count on that length.
    Bytes &magic(quint16 version) { return u16(0x2045).u16('V').u16('T').u16(version).u16(' ').u16(0x2046); }
    /// The typed integer and string values of a node record.
    Bytes &integer(qint32 v) { return u8(5).i32(v); }
    // The length counts encoded bytes, so the text must already be Windows-1252 when it comes in:
    // "Überholen" is 9 bytes here but would be 10 in UTF-8.
    Bytes &string(const QByteArray &ansi) { return u8(11).i32(qint32(ansi.size())).raw(ansi); }
};

// The leading 1 tells which shape the record has; a test below puts 2 there and expects the fields
// to stay unread. With a 16-byte identifier the record takes 41 bytes plus both texts: 5 + 21 + 5
// + 5 + 5.
QByteArray record(const QByteArray &oid, qint32 typ, const QByteArray &name, const QByteArray &bemerkung)
{
    return Bytes().integer(1).string(oid).integer(typ).string(name).string(bemerkung).data;
}

/// A version-2 base chunk with its body; children follow it inside the chunk.
QByteArray base2(quint32 children, quint16 states, const QByteArray &childChunks)
{
    Bytes b;
    // The fixed body is 17 bytes: 4 + 4 for child count and height, 2 for the states, 3 single
    // bytes and 4 at the end. The child chunks count towards the size too, since they lie inside
    // this chunk and not beside it.
    b.i32(2).i32(17 + qint32(childChunks.size()));
    b.i32(qint32(children)).i32(18).u16(states).u8(50).u8(0).u8(0).i32(0);
    return b.raw(childChunks).data;
}

QByteArray userChunk(const QByteArray &rec)
{
    return Bytes().i32(4).i32(qint32(rec.size())).raw(rec).data;
}

QByteArray captionChunk(const QString &name)
{
    Bytes b;
    // Captions are bare UTF-16 units, so the size is twice the character count: "Überholen" gives
    // 18.
    b.i32(3).i32(2 * qint32(name.size()));
    for (const QChar c : name)
        b.u16(c.unicode());
    return b.data;
}

// The size stands in front of the content, so the inner bytes must be finished first. Trees are
// therefore put together from the leaves upwards.
QByteArray nodeChunk(const QByteArray &inner)
{
    return Bytes().i32(1).i32(qint32(inner.size())).raw(inner).data;
}

constexpr quint16 Visible = 1 << 7;
// Adds up to 0xE0, the value the version 1 test writes as a single byte.
constexpr quint16 ExpandedWithChildren = (1 << 5) | (1 << 6) | (1 << 7);

// "Überholen" and "Fußgänger" in Windows-1252.
const QByteArray UeberholenAnsi = QByteArray("\xDC"
                                             "berholen");
// A hex escape takes in as many hex digits as follow it. Here g and n end the escapes, but the b
// and e of "berholen" would be swallowed, which is why the literal above is split in two.
const QByteArray GrundAnsi = QByteArray("Grundstufe: Fu\xDFg\xE4nger");

// Fields not set here keep the struct's defaults, and the comparisons rely on them: the expected
// bytes give such a node a height of 18 and the Visible state.
TLeitfadenLayoutNode node(const QString &oid, int typ, const QString &name, const QString &bemerkung)
{
    TLeitfadenLayoutNode n;
    n.OID = oid;
    n.Knotentyp = typ;
    n.Name = name;
    n.Bemerkung = bemerkung;
    return n;
}

/// A stage with one point, as the designer builds it.
QList<TLeitfadenLayoutNode> stageWithPoint()
{
    TLeitfadenLayoutNode stufe = node(u"A000000000000001"_s, 0, u"Grundstufe: Fußgänger"_s, QString());
    stufe.States = ExpandedWithChildren;
    stufe.Children << node(u"A000000000000002"_s, 1, u"Überholen"_s, u"mit Blick"_s);
    return { stufe };
}

QByteArray stageWithPointBytes(bool captions)
{
    // The point goes into the base chunk of its stage, so it comes before the stage's own record
    // and caption in the stream.
    const QByteArray punkt = nodeChunk(base2(0, Visible, {})
        + userChunk(record("A000000000000002", 1, UeberholenAnsi, "mit Blick"))
        + (captions ? captionChunk(u"Überholen"_s) : QByteArray()));
    const QByteArray stufe = nodeChunk(base2(1, ExpandedWithChildren, punkt)
        + userChunk(record("A000000000000001", 0, GrundAnsi, ""))
        + (captions ? captionChunk(u"Grundstufe: Fußgänger"_s) : QByteArray()));
    return Bytes().magic(2).i32(1).raw(stufe).data;
}

/// A chain of depth nodes without records, each the only child of the one above.
TLeitfadenLayoutNode chain(int depth)
{
    // This begins as the innermost node and is wrapped depth - 1 times: chain(1) is a lone node,
    // chain(3) a leaf with two parents above it.
    TLeitfadenLayoutNode node;
    node.HasRecord = false;
    for (int level = 1; level < depth; ++level) {
        TLeitfadenLayoutNode parent;
        parent.HasRecord = false;
        parent.Children << node;
        node = parent;
    }
    return node;
}

/// The bytes of chain(depth), assembled front to back: a node is 33 bytes and its children.
QByteArray chainBytes(int depth)
{
    Bytes b;
    b.magic(2).i32(1);
    for (int level = 1; level <= depth; ++level) {
        // Sizes can be worked out ahead because no record or caption follows the children. For a
        // depth of 2 the outer node gets 58 and 50 (25 + 33 and 17 + 33), the inner one 25 and 17.
        const qint32 below = 33 * (depth - level);
        b.i32(1).i32(25 + below).i32(2).i32(17 + below);
        b.i32(level < depth ? 1 : 0).i32(18).u16(Visible).u8(50).u8(0).u8(0).i32(0);
    }
    return b.data;
}

} // namespace

TEST(LeitfadenLayout, VersionTwoIsWrittenByteForByte)
{
    for (const bool captions : { true, false }) {
        SCOPED_TRACE(captions ? "with captions" : "without captions");
        const QByteArray written = TLeitfadenLayout::Write(stageWithPoint(), captions);
        const QByteArray expected = stageWithPointBytes(captions);
        // Comparing spaced hex text makes a failure print readable bytes, so the first differing
        // field can be found by its offset.
        EXPECT_EQ(written.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    }
}

TEST(LeitfadenLayout, TransientStatesAreWrittenAsZero)
{
    QList<TLeitfadenLayoutNode> nodes { node(u"A000000000000009"_s, 0, {}, {}) };
    // Setting every bit shows which ones the writer drops: 0xFFFF becomes 0xDDE9, so bits 1, 2, 4,
    // 9 and 13 (together 0x2216) are cleared.
    nodes[0].States = 0xFFFF;
    const QByteArray written = TLeitfadenLayout::Write(nodes, false);
    // magic 12, count 4, node header 8, base header 8, child count 4, height 4: the states
    const quint16 states = qFromLittleEndian<quint16>(written.constData() + 40);
    EXPECT_EQ(states, 0xDDE9);
    EXPECT_EQ(TLeitfadenLayout::Read(written).first().States, 0xDDE9);
}

TEST(LeitfadenLayout, VersionTwoIsReadWithOrWithoutCaptions)
{
    for (const bool captions : { true, false }) {
        SCOPED_TRACE(captions ? "with captions" : "without captions");
        // Both streams must give the same tree, so a node's name has to come from its record and
        // cannot depend on the caption chunk.
        EXPECT_EQ(TLeitfadenLayout::Read(stageWithPointBytes(captions)), stageWithPoint());
    }
}

TEST(LeitfadenLayout, VersionOneHasNoCountAndAShortBaseBody)
{
    // The body is 12 bytes here, 4 + 4 + 4 × 1: the states take one byte instead of two and the
    // closing 4 bytes are absent. The last two bytes must come back as CheckState 2 and CheckType
    // 1.
    const auto base1 = [](quint32 children, quint8 states, const QByteArray &childChunks) {
        Bytes b;
        b.i32(2).i32(12 + qint32(childChunks.size()));
        b.i32(qint32(children)).i32(20).u8(states).u8(50).u8(2).u8(1);
        return b.raw(childChunks).data;
    };
    const QByteArray punkt
        = nodeChunk(base1(0, 0x80, {}) + userChunk(record("B000000000000002", 1, UeberholenAnsi, "")));
    const QByteArray stufe1
        = nodeChunk(base1(1, 0xE0, punkt) + userChunk(record("B000000000000001", 0, "Stufe 1", "")));
    const QByteArray stufe2
        = nodeChunk(base1(0, 0x80, {}) + userChunk(record("B000000000000003", 0, "Stufe 2", "")));
    // No count follows the magic, so the reader has to go on to the end of the data to find the
    // second stage.
    const QList<TLeitfadenLayoutNode> read
        = TLeitfadenLayout::Read(Bytes().magic(1).raw(stufe1).raw(stufe2).data);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Name, u"Stufe 1"_s);
    EXPECT_EQ(read[0].Hoehe, 20u);
    EXPECT_EQ(read[0].States, 0xE0);
    ASSERT_EQ(read[0].Children.size(), 1);
    EXPECT_EQ(read[0].Children[0].OID, u"B000000000000002"_s);
    EXPECT_EQ(read[0].Children[0].Name, u"Überholen"_s);
    EXPECT_EQ(read[0].Children[0].Knotentyp, 1);
    EXPECT_EQ(read[0].Children[0].CheckState, 2);
    EXPECT_EQ(read[0].Children[0].CheckType, 1);
    EXPECT_EQ(read[1].OID, u"B000000000000003"_s);
}

TEST(LeitfadenLayout, UnknownChunksAreSkippedAndAnUnknownRecordLeavesTheNodeEmpty)
{
    // Chunk type 7 is not one the format's other helpers write. It sits between base and record,
    // so the name is found only if the reader steps over exactly the 3 bytes its size gives.
    const QByteArray fremd = Bytes().i32(7).i32(3).u8(1).u8(2).u8(3).data;
    // Well formed but for the leading 2. The node must still report a record, while its fields
    // stay at their defaults.
    const QByteArray neuerRecord
        = Bytes().integer(2).string("C000000000000001").integer(1).string("x").string("y").data;
    const QByteArray data
        = Bytes()
              .magic(2)
              .i32(2)
              .raw(nodeChunk(base2(0, Visible, {}) + fremd
                  + userChunk(record("C000000000000002", 0, "Stufe", "")) + captionChunk(u"Stufe"_s)))
              .raw(nodeChunk(base2(0, Visible, {}) + userChunk(neuerRecord)))
              .data;
    const QList<TLeitfadenLayoutNode> read = TLeitfadenLayout::Read(data);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Name, u"Stufe"_s);
    EXPECT_TRUE(read[1].HasRecord);
    EXPECT_TRUE(read[1].OID.isEmpty());
    EXPECT_EQ(read[1].Knotentyp, 0);
    EXPECT_TRUE(read[1].Name.isEmpty() && read[1].Bemerkung.isEmpty());
}

TEST(LeitfadenLayout, ANodeWithoutRecordIsWrittenWithoutUserChunk)
{
    TLeitfadenLayoutNode leer;
    leer.HasRecord = false;
    // Captions are switched on in the call below, yet the expected node ends after its base chunk:
    // neither record nor caption is written for it.
    const QByteArray expected = Bytes().magic(2).i32(1).raw(nodeChunk(base2(0, Visible, {}))).data;
    EXPECT_EQ(
        TLeitfadenLayout::Write({ leer }, true).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(TLeitfadenLayout::Read(expected), QList<TLeitfadenLayoutNode> { leer });
}

TEST(LeitfadenLayout, ADamagedStreamNamesWhatIsWrong)
{
    const QByteArray good = stageWithPointBytes(true);
    QByteArray extra = Bytes().magic(2).i32(1).data;
    {
        // a node whose last chunk runs two bytes past the end its size gives
        const QByteArray inner = base2(0, Visible, {}) + userChunk(record("D000000000000001", 0, "S", ""))
            + Bytes().i32(7).i32(4).i32(0).data;
        // The inner chunks take 25 + 50 + 12 = 87 bytes but the node claims 85, so its last chunk
        // ends past the node. The stream itself holds enough data, which sets this case apart from
        // the cut ones.
        extra += Bytes().i32(1).i32(qint32(inner.size()) - 2).raw(inner).data;
    }
    const struct
    {
        const char *name;
        QByteArray data;
        // The exact text is part of the test, so rewording a message in the reader means changing
        // it here as well.
        QString message;
    } cases[] = {
        { "wrong magic", Bytes().u16(0x2045).u16('X').u16('T').u16(2).u16(' ').u16(0x2046).i32(0).data,
            u"Unable to load tree structure, the format is wrong."_s },
        { "wrong closing unit", Bytes().u16(0x2045).u16('V').u16('T').u16(2).u16(' ').u16(0x2047).i32(0).data,
            u"Unable to load tree structure, the format is wrong."_s },
        { "version 3", Bytes().magic(3).i32(0).data,
            u"Unable to load tree structure, the version is unknown."_s },
        { "shorter than the magic", good.left(7),
            u"Unable to load tree structure, not enough data available."_s },
        { "cut inside a node", good.left(good.size() - 5),
            u"Unable to load tree structure, not enough data available."_s },
        { "more nodes counted than stored", Bytes().magic(2).i32(2).raw(good.mid(16)).data,
            u"Unable to load tree structure, not enough data available."_s },
        { "no anchor chunk", Bytes().magic(2).i32(1).raw(base2(0, Visible, {})).data,
            u"Stream data corrupt. A node's anchor chunk is missing."_s },
        { "data after the node's end", extra,
            u"Stream data corrupt. Unexpected data after node's end position."_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Reaching the line after this one means that the damage went unnoticed. An exception
            // of another type is not caught here and fails the test too.
            TLeitfadenLayout::Read(c.data);
            ADD_FAILURE() << "no error";
        } catch (const ELeitfadenLayoutError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(LeitfadenLayout, NestingDeeperThanTheBoundIsRefused)
{
    // The bound itself must still work in both directions. The depths follow the constant but the
    // message below spells out 64, so both have to change together.
    const int deepest = TLeitfadenLayout::MaxDepth;
    EXPECT_EQ(TLeitfadenLayout::Write({ chain(deepest) }, false).toHex(' '), chainBytes(deepest).toHex(' '));
    EXPECT_EQ(TLeitfadenLayout::Read(chainBytes(deepest)), QList<TLeitfadenLayoutNode> { chain(deepest) });

    const QString message = u"Der Leitfaden ist mehr als 64 Ebenen tief verschachtelt."_s;
    // One level too many tests the edge. The 20000 levels, about 660 KB, exist as bytes and are
    // not built as nested nodes, and must end in the same message.
    for (const int depth : { deepest + 1, 20000 }) {
        SCOPED_TRACE(depth);
        try {
            TLeitfadenLayout::Read(chainBytes(depth));
            ADD_FAILURE() << "read";
        } catch (const ELeitfadenLayoutError &e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    try {
        TLeitfadenLayout::Write({ chain(deepest + 1) }, false);
        ADD_FAILURE() << "written";
    } catch (const ELeitfadenLayoutError &e) {
        EXPECT_EQ(e.Message(), message);
    }
}
