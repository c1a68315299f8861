/*
 * Pins the byte format of the component stream from three sides: exact bytes for single values, a
 * round trip from writer to reader, and damaged input that must raise. The writer appends to a
 * byte array, and the reader must ask for the values in the order they were written. The
 * conversion between double and 80-bit extended and the line-wrapped Base64 helpers are checked on
 * their own.
 */
#include "Platform/Rtl/ComponentStream.h"
#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
} // namespace

TEST(ComponentStream, ValuesHaveTheirExactBytes)
{
    // A tag byte comes first and numbers follow with the low byte first: 1000 is 0x03E8, so tag 03
    // is followed by E8 03. The tag depends on the value: "Müller" is not plain ASCII, so it takes
    // tag 14 and a four-byte length of 7, because ü fills two bytes in UTF-8.
    const struct
    {
        const char *name;
        std::function<void(TComponentWriter &)> write;
        QByteArray bytes;
    } cases[] = {
        { "int 100", [](auto &w) { w.WriteInteger(100); }, hex("0264") },
        { "int -128", [](auto &w) { w.WriteInteger(-128); }, hex("0280") },
        { "int 1000", [](auto &w) { w.WriteInteger(1000); }, hex("03E803") },
        { "int 100000", [](auto &w) { w.WriteInteger(100000); }, hex("04A0860100") },
        { "int 2^32", [](auto &w) { w.WriteInteger(4294967296ll); }, hex("130000000001000000") },
        { "Maurer", [](auto &w) { w.WriteString(u"Maurer"_s); }, hex("06064D6175726572") },
        { "Müller", [](auto &w) { w.WriteString(u"Müller"_s); }, hex("14070000004DC3BC6C6C6572") },
        { "long ASCII", [](auto &w) { w.WriteString(QString(256, u'a')); },
            hex("0C00010000") + QByteArray(256, 'a') },
        { "true, false",
            [](auto &w) {
                w.WriteBoolean(true);
                w.WriteBoolean(false);
            },
            hex("0908") },
        { "currency 1,5", [](auto &w) { w.WriteCurrency(Currency::FromRaw(15000)); },
            hex("10983A000000000000") },
        { "extended 1.0", [](auto &w) { w.WriteFloat(1.0); }, hex("050000000000000080FF3F") },
        { "extended -2.5", [](auto &w) { w.WriteFloat(-2.5); }, hex("0500000000000000A000C0") },
        { "ident", [](auto &w) { w.WriteIdent(u"fskB"_s); }, hex("0704") + "fskB" },
        { "wide", [](auto &w) { w.WriteWideString(u"€"_s); }, hex("1201000000AC20") },
        { "list",
            [](auto &w) {
                w.WriteListBegin();
                w.WriteListEnd();
            },
            hex("0100") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out;
        TComponentWriter w(out);
        c.write(w);
        EXPECT_EQ(out.toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString());
    }
}

TEST(ComponentStream, ExtendedConversionIsExactBothWays)
{
    const double values[]
        = { 0.0, -0.0, 1.0, -1.0, 0.1, 1e300, -1e-300, 45351.75, std::numeric_limits<double>::denorm_min(),
              std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity() };
    for (double v : values) {
        SCOPED_TRACE(v);
        unsigned char ext[10];
        DoubleToExtended(v, ext);
        const double back = ExtendedToDouble(ext);
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
    }
    // 1/3 in extended precision rounds to the nearest double
    const unsigned char third[10] = { 0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFD, 0x3F };
    // The low 11 of the 64 mantissa bits do not fit a double; here they are 0x2AB, below the half
    // of 0x400, so the value rounds down to the double 1/3.
    EXPECT_EQ(ExtendedToDouble(third), 1.0 / 3.0);
    unsigned char nan[10];
    DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), nan);
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan)));
}

TEST(ComponentStream, ReaderReadsWhatTheWriterWrites)
{
    QByteArray out;
    TComponentWriter w(out);
    w.WriteSignature();
    w.WriteListBegin();
    w.WriteInteger(-70000);
    w.WriteString(u"Größe"_s);
    w.WriteWideString(u"日本"_s);
    w.WriteFloat(12.25);
    w.WriteCurrency(Currency::FromRaw(-1));
    w.WriteDate(45351.5);
    w.WriteBoolean(true);
    w.WriteListEnd();

    TComponentReader r(out);
    r.ReadSignature();
    r.ReadListBegin();
    EXPECT_EQ(r.ReadInteger(), -70000);
    EXPECT_EQ(r.ReadString(), u"Größe"_s);
    // ReadString also accepts what WriteWideString wrote, so the caller need not know which form
    // is stored.
    EXPECT_EQ(r.ReadString(), u"日本"_s);
    EXPECT_EQ(r.ReadFloat(), 12.25);
    EXPECT_EQ(r.ReadCurrency().Raw(), -1);
    EXPECT_EQ(r.ReadDate(), 45351.5);
    EXPECT_TRUE(r.ReadBoolean());
    // True only because every value has been read; ReadListEnd then consumes the end mark, which
    // leaves nothing in the stream.
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_TRUE(r.AtEnd());
}

TEST(ComponentStream, DamagedInputRaisesReadErrors)
{
    const QByteArray noSignature = "TPF1";
    TComponentReader r1(noSignature);
    EXPECT_THROW(r1.ReadSignature(), EReadError);
    const QByteArray wrongTag = hex("06");
    TComponentReader r2(wrongTag);
    EXPECT_THROW(r2.ReadInteger(), EReadError);
    // The length byte promises five characters but only two follow.
    const QByteArray truncated = hex("06054D61");
    TComponentReader r3(truncated);
    EXPECT_THROW(r3.ReadString(), EReadError);
}

TEST(Base64Lines, BreaksAfter76CharactersAndDecodesLeniently)
{
    EXPECT_EQ(EncodeBase64Lines(QByteArray(57, 'x')).size(), 76);
    const QString two = EncodeBase64Lines(QByteArray(58, 'x'));
    // 57 bytes fill a line of 76 characters; the 58th takes four more, padding included, after a
    // line break of two. No break follows the last line.
    EXPECT_EQ(two.size(), 76 + 2 + 4);
    EXPECT_EQ(two.mid(76, 2), u"\r\n"_s);
    EXPECT_EQ(DecodeBase64Lenient(two), QByteArray(58, 'x'));
    EXPECT_EQ(DecodeBase64Lenient(u"TW\r\n F\n"_s), QByteArray("Ma")); // 3 characters give 2 bytes
    // Two characters carry 12 bits, enough for one whole byte, and the missing padding is
    // accepted.
    EXPECT_EQ(DecodeBase64Lenient(u"TQ"_s), QByteArray("M"));
}
