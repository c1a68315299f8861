// The request head, its credentials and the first bytes of a connection as the export server
// judges them before anything else reads them: outside bytes, so malformed ones are refused whole.
#include "ExportServer/u_BasicCredentials.h"
#include "ExportServer/u_FirstBytes.h"
#include "ExportServer/u_RequestHead.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Feeds tables of byte strings to the functions that judge a connection's opening bytes, its
// request head and its login, without a socket or a running server. A head is read in two steps:
// RequestHeadLength finds where it ends, and only then does ParseRequestHead get exactly that many
// bytes. AuthorizationOfPartialHead works earlier, on a head that may still lack its end, and
// ParseBasicCredentials takes the value of an authorization field alone. The tests share no state,
// and each row's name goes into the trace, so a failure tells which input broke.
TEST(RequestHead, LengthAndFieldsOfWholeHeadsOnly)
{
    // The row with a control character gives its size, 26, because a QByteArray built from a plain
    // literal would stop at the embedded NUL and the row would test a shorter, merely incomplete
    // head.
    const struct
    {
        const char *name;
        QByteArray bytes;
        int ends; ///< 1: at its empty line, 0: not yet, -1: malformed bytes
        bool parsed;
        // Compared only for heads that parse, so the zero in refused rows is a filler. The
        // 19-digit length would still fit a qint64: it is refused for its number of digits, not
        // because it overflows.
        qint64 contentLength;
        QByteArray authorization;
        // The default lets rows that have no Expect field leave this value out.
        bool expectsContinue = false;
    } cases[] = {
        { "incomplete", "GET / HTTP/1.1\r\nHost: x\r\n", 0, false, 0, {} },
        { "whole with a body following",
            "PUT /u HTTP/1.1\r\nHost: a\r\nContent-Length: 12\r\nAuthorization: Basic QQ==\r\n\r\nbody", 1,
            true, 12, "Basic QQ==" },
        { "bare line feed", "GET / HTTP/1.1\nHost: x\r\n\r\n", -1, false, 0, {} },
        { "carriage return inside a line", "GET / HTTP/1.1\rX\r\n\r\n", -1, false, 0, {} },
        { "control character", QByteArray("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 26), -1, false, 0, {} },
        { "two lengths", "PUT / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 1, false, 0,
            {} },
        { "signed length", "PUT / HTTP/1.1\r\nContent-Length: +1\r\n\r\n", 1, false, 0, {} },
        { "length beyond 18 digits", "PUT / HTTP/1.1\r\nContent-Length: 1000000000000000000\r\n\r\n", 1,
            false, 0, {} },
        { "two authorizations", "GET / HTTP/1.1\r\nAuthorization: a\r\nAuthorization: b\r\n\r\n", 1, false, 0,
            {} },
        { "space in a field name", "GET / HTTP/1.1\r\nContent Length: 1\r\n\r\n", 1, false, 0, {} },
        { "request line without version", "GET /\r\n\r\n", 1, false, 0, {} },
        { "two hosts", "GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\n\r\n", 1, false, 0, {} },
        { "waits for 100 Continue",
            "PUT /u HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nExpect: 100-Continue\r\n\r\n", 1, true, 3, {},
            true },
        { "expects something else",
            "PUT /u HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nExpect: 200-ok\r\n\r\n", 1, true, 3, {},
            false },
        { "an empty authorization, then one",
            "GET / HTTP/1.1\r\nHost: a\r\nAuthorization:\r\nAuthorization: b\r\n\r\n", 1, false, 0, {} },
        { "HTTP/1.1 without a host", "GET / HTTP/1.1\r\n\r\n", 1, false, 0, {} },
        { "HTTP/1.0 without a host", "GET / HTTP/1.0\r\n\r\n", 1, true, 0, {} },
        { "another version", "GET / HTTP/2.7\r\nHost: a\r\n\r\n", 1, false, 0, {} },
        { "a word for a version", "GET / banana\r\nHost: a\r\n\r\n", 1, false, 0, {} },
        { "a request line of two blanks", "  \r\nHost: a\r\n\r\n", 1, false, 0, {} },
        { "no target", "GET  HTTP/1.1\r\nHost: a\r\n\r\n", 1, false, 0, {} },
        { "a method with a separator", "GE(T / HTTP/1.1\r\nHost: a\r\n\r\n", 1, false, 0, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The result has three meanings: a positive length up to and including the empty line, 0
        // while more bytes are needed, -1 once the bytes can't become a head.
        const qsizetype length = RequestHeadLength(c.bytes);
        // The 4 counts the "\r\n\r\n" itself: in "GET / HTTP/1.0\r\n\r\n" it is found at 14, so
        // the length is 18.
        EXPECT_EQ(length, c.ends > 0 ? c.bytes.indexOf("\r\n\r\n") + 4 : c.ends);
        // Without a complete head there is nothing to parse, and first() must not be given -1.
        if (length <= 0)
            continue;
        // Cuts off what follows the head, such as the four bytes "body" of the second row, so the
        // parser sees the head alone.
        const std::optional<TRequestHead> head = ParseRequestHead(QByteArrayView(c.bytes).first(length));
        // A failed ASSERT leaves the whole test, so the rows after it are not run; the EXPECTs
        // below let the loop go on.
        ASSERT_EQ(head.has_value(), c.parsed);
        if (head) {
            EXPECT_EQ(head->Length, length);
            EXPECT_EQ(head->ContentLength, c.contentLength);
            EXPECT_EQ(head->Authorization, c.authorization);
            EXPECT_EQ(head->ExpectsContinue, c.expectsContinue);
        }
    }
}

// The verdict depends on the bytes seen, on how many have arrived and on whether the server speaks
// TLS. In plain HTTP a single byte is enough for Request; with TLS the first record must have
// arrived to its last byte.
TEST(FirstBytes, AHandshakeBeginsWithItsWholeFirstRecord)
{
    // The five header bytes end in the record's length, 0x0200 or 512, high byte first; 5 + 512
    // gives the 517.
    const QByteArray record = QByteArray::fromHex("1603010200") + QByteArray(0x200, '\x01'); // 517 bytes
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool tls;
        TFirstBytes expected;
    } cases[] = {
        { "nothing", {}, true, TFirstBytes::None },
        { "a byte of a head", "G", false, TFirstBytes::Request },
        { "part of a record header", record.first(3), true, TFirstBytes::Partial },
        { "a record without its last byte", record.chopped(1), true, TFirstBytes::Partial },
        { "the whole record", record, true, TFirstBytes::Request },
        { "a head sent to TLS", "GET / HTTP/1.1\r\n", true, TFirstBytes::Closed },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only up to five bytes are shown, while the full count goes in separately. The rows with
        // 516 and 517 bytes thus show the same header and differ in the count alone: Partial for
        // the first, Request for the second. The minimum keeps first() inside shorter input, such
        // as the empty row.
        EXPECT_EQ(JudgeFirstBytes(QByteArrayView(c.bytes).first(std::min<qsizetype>(5, c.bytes.size())),
                      c.bytes.size(), c.tls),
            c.expected);
    }
}

// One spelling of a main OID and a login hash only: every other one would cost a derivation of
// its own for credentials that the cache of confirmed logins knows already.
TEST(BasicCredentials, OnlyTheCanonicalSpellingOfAMainOIDAndALoginHash)
{
    // Sixteen upper-case hexadecimal digits; the rows below show that the same digits in lower
    // case are refused.
    const QByteArray user = "A000000000000001";
    // Ends in a different digit than the rest, so a value that lost or shifted its end would not
    // compare equal.
    const QByteArray hash = QByteArray(63, 'a') + 'b';
    const QByteArray canonical = (user + ':' + hash).toBase64();
    // 16 digits, a colon and 64 digits make 81 bytes, and base64 turns each three bytes into four
    // characters: 27 * 4 = 108.
    ASSERT_EQ(canonical.size(), 108);
    QByteArray strayBits = canonical;
    strayBits[107] = 'F'; // "...Yg==" is the canonical end, another character leaves bits set
    // Several rows keep the usual size and break something else. With the colon elsewhere, 15 + 1
    // + 65 is again 81 bytes, so the colon's position has to be checked, not just the length.
    const struct
    {
        const char *name;
        QByteArray authorization;
        bool parsed;
    } cases[] = {
        { "canonical", "Basic " + canonical, true },
        { "characters a lenient decoder skips", "Basic " + canonical.left(50) + "!*.~" + canonical.mid(50),
            false },
        { "without its padding", "Basic " + canonical.chopped(2), false },
        { "stray bits in its last character", "Basic " + strayBits, false },
        { "padding inside", "Basic " + canonical.left(52) + "AA==" + canonical.mid(56), false },
        { "another scheme", "Bearer " + canonical, false },
        { "two spaces", "Basic  " + canonical, false },
        { "lower-case school", "Basic " + (user.toLower() + ':' + hash).toBase64(), false },
        { "upper-case hash", "Basic " + (user + ':' + hash.toUpper()).toBase64(), false },
        { "hash one digit short", "Basic " + (user + ':' + hash.chopped(1)).toBase64(), false },
        { "hash one digit long", "Basic " + (user + ':' + hash + 'a').toBase64(), false },
        { "colon elsewhere", "Basic " + (user.chopped(1) + ':' + hash + 'a').toBase64(), false },
        { "empty", "Basic ", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TLoginCredentials> credentials = ParseBasicCredentials(c.authorization);
        // Must stop the test on a mismatch, because the block below reads the credentials.
        ASSERT_EQ(credentials.has_value(), c.parsed);
        if (credentials) {
            EXPECT_EQ(credentials->MainOID, QString::fromLatin1(user));
            EXPECT_EQ(credentials->LoginHash, QString::fromLatin1(hash));
            // The same main OID as a number, its digits read as hexadecimal. The leading A sets
            // the top bit, so the value exceeds a signed 64-bit integer and needs the unsigned
            // literal.
            EXPECT_EQ(credentials->School(), 0xA000000000000001ULL);
        }
    }
}

// The credentials of a head still on its way, once their line has come whole: a hint of which
// school a connection names before its head is complete.
TEST(RequestHead, TheCredentialsOfAHeadOnItsWayAreReadOnceTheirLineIsWhole)
{
    // An empty expectation means that no credentials can be read yet. A value cut short can look
    // complete, as "Basic QUJD" does, so only the line end after it proves that nothing more
    // belongs to it.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray authorization;
    } cases[] = {
        { "the request line only", "GET /Admin/auth HTTP/1.1\r\n", "" },
        { "no credentials yet", "GET /Admin/auth HTTP/1.1\r\nHost: a\r\nX-Pad: aaa", "" },
        { "their line on its way", "GET /Admin/auth HTTP/1.1\r\nAuthorization: Basic QUJD", "" },
        { "their line whole", "GET /Admin/auth HTTP/1.1\r\nHost: a\r\nAuthorization: Basic QUJD\r\nX-P",
            "Basic QUJD" },
        { "its name in small letters, blanks around", "GET / HTTP/1.1\r\nauthorization:  Basic QUJD \r\n",
            "Basic QUJD" },
        { "a request line that looks like it", "Authorization: Basic QUJD\r\n", "" },
        { "a name that only begins alike", "GET / HTTP/1.1\r\nAuthorizations: Basic QUJD\r\n", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first line is passed over as the request line even if it reads like the field. After
        // it the name must match whole, in either case, and blanks around the value are dropped.
        EXPECT_EQ(AuthorizationOfPartialHead(c.bytes), c.authorization);
    }
}
