/*
 * Checks a pseudo-random generator against known numbers, and OID texts from creation through
 * validation to conversion. A generated OID is 16 hex digits: a random 32-bit part, then the
 * second of creation, each with its lowest byte first, and the Int64 conversions read and write
 * the same layout. The clock is global state, which a test replaces and has to put back.
 */
#include "Core/u_Utilities.h"
#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RandGen, IsTheParkMillerMinimalStandardSequence)
{
    TRandGen zero(0); // seed 0 becomes 1
    EXPECT_EQ(zero.Next(), 16807u);
    EXPECT_EQ(zero.Next(), 282475249u);
    EXPECT_EQ(zero.Next(), 1622650073u);
    TRandGen gen(1);
    quint32 v = 0;
    for (int i = 0; i < 10000; ++i)
        v = gen.Next();
    EXPECT_EQ(v, 1043618065u); // the published check value after 10,000 steps from seed 1
    TRandGen high(0x7FFFFFFEu); // the largest state: 16807 × a mod (2^31 − 1) without overflow
    // This state is −1 modulo 2^31 − 1, so the next one is 2147483647 − 16807 = 2147466840; the
    // product needs 64 bits on the way.
    EXPECT_EQ(high.Next(), static_cast<quint32>((16807ull * 0x7FFFFFFEull) % 0x7FFFFFFFull));
    // The bound lies above the generator's states, so Random gives the number of Next unreduced: 5
    // × 16807 = 84035.
    EXPECT_EQ(TRandGen(5).Random(0xFFFFFFFFu), TRandGen(5).Next());
}

TEST(RandGen, RandomizeTakesAStrongSeedInRange)
{
    TRandGen a, b;
    a.Randomize();
    b.Randomize();
    EXPECT_NE(a.State(), b.State());
    EXPECT_GE(a.State(), 1u);
    EXPECT_LT(a.State(), 0x7FFFFFFFu);
}

TEST(OID, GeneratedOIDsCarryRandomPartAndSecondOfCreation)
{
    EXPECT_EQ(TNextOIDGeneratorUUID::FormatOID(0x12345678u, 0x5F000000u), u"785634120000005F"_s);
    // A fixed clock puts both OIDs in the same second, so their last 8 digits must agree and only
    // the random first 8 may differ.
    SetClock([] { return EncodeDateTime(2024, 3, 5, 10, 30, 15, 999); });
    TOIDUuid a, b;
    a.GetNextValue();
    b.GetNextValue();
    SetClock({});
    EXPECT_NE(a.AsString().left(8), b.AsString().left(8));
    EXPECT_EQ(a.AsString().mid(8), b.AsString().mid(8));
    // 2024-03-05 10:30:15 as seconds since 31 Dec 1969, milliseconds dropped
    EXPECT_EQ(HexOIDHighPart(a.AsString()), 1709634615u + 86400u);
    EXPECT_TRUE(IsValidOID(a.AsString()));
    EXPECT_EQ(a.AsString(), a.AsString().toUpper());
}

TEST(OID, TextChecksAndNullValues)
{
    TOIDUuid oid;
    oid.SetAsString(QString());
    EXPECT_TRUE(oid.IsNull());
    try {
        oid.SetAsString(u"123"_s);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Es ist keine gültige OID (Länge <> 16 Byte)"_s);
    }
    oid.SetAsVariant(u"kurz"_s); // unchecked
    EXPECT_EQ(oid.AsString(), u"kurz"_s);
    oid.SetToNull();
    EXPECT_TRUE(oid.IsNull());
    EXPECT_EQ(oid.AsString(), QString(16, u' '));

    const struct
    {
        const char *name;
        QString text;
        bool isNull, isValid;
    } cases[] = {
        { "empty", u""_s, true, false },
        { "16 blanks", QString(16, u' '), true, false },
        { "shipped record", u"DEF0000000017300"_s, false, true },
        { "15 characters", u"DEF000000001730"_s, false, false },
        { "any 16 characters", u"xyz-ÄÖÜ-12345678"_s, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Valid means 16 characters that are not all blank; hex digits are not required, so a
        // valid OID may still have no Int64 value.
        EXPECT_EQ(IsNullOID(c.text), c.isNull);
        EXPECT_EQ(IsValidOID(c.text), c.isValid);
    }
    TOIDUuid x, y;
    x.SetAsString(u"A000000000000000"_s);
    y.SetAsString(u"a000000000000000"_s);
    EXPECT_LT(x.Compare(y), 0); // ordinal, case-sensitive
    EXPECT_FALSE(EqualStr(x.AsString(), y.AsString()));
}

TEST(OID, Int64Conversions)
{
    // The first pair of digits is the lowest byte, so 01 in front gives 1 and not 2^56.
    EXPECT_EQ(HexOIDToInt64(u"0100000000000000"_s), 1);
    EXPECT_EQ(HexOIDToInt64(u"785634120000005F"_s), 0x5F00000012345678ll);
    EXPECT_EQ(HexOIDToInt64(u"785634120000005f"_s), HexOIDToInt64(u"785634120000005F"_s));
    // A character that is no hex digit and a wrong length (13 here) both give 0 instead of
    // raising.
    EXPECT_EQ(HexOIDToInt64(u"78563412000000G5"_s), 0);
    EXPECT_EQ(HexOIDToInt64(u"7856341200000"_s), 0);
    EXPECT_EQ(HexOIDHighPart(u"785634120000005F"_s), 0x5F000000u);
    for (const QString &x : { u"00ff00ff00ff00ff"_s, u"FFFFFFFFFFFFFFFF"_s, u"0123456789abcdef"_s })
        EXPECT_EQ(Int64ToHexOID(HexOIDToInt64(x)), x.toUpper());
}
