// The request head and the first bytes of a connection as the export server judges them
// before anything else reads them: outside bytes, so malformed ones are refused whole.
#include "ExportServer/u_FirstBytes.h"
#include "ExportServer/u_RequestHead.h"

#include <gtest/gtest.h>

TEST(RequestHead, LengthAndFieldsOfWholeHeadsOnly)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        int ends; ///< 1: at its empty line, 0: not yet, -1: malformed bytes
        bool parsed;
        qint64 contentLength;
        QByteArray authorization;
    } cases[] = {
        { "incomplete", "GET / HTTP/1.1\r\nHost: x\r\n", 0, false, 0, {} },
        { "whole with a body following",
            "PUT /u HTTP/1.1\r\nContent-Length: 12\r\nAuthorization: Basic QQ==\r\n\r\nbody", 1, true, 12,
            "Basic QQ==" },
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype length = RequestHeadLength(c.bytes);
        EXPECT_EQ(length, c.ends > 0 ? c.bytes.indexOf("\r\n\r\n") + 4 : c.ends);
        if (length <= 0)
            continue;
        const std::optional<TRequestHead> head = ParseRequestHead(QByteArrayView(c.bytes).first(length));
        ASSERT_EQ(head.has_value(), c.parsed);
        if (head) {
            EXPECT_EQ(head->Length, length);
            EXPECT_EQ(head->ContentLength, c.contentLength);
            EXPECT_EQ(head->Authorization, c.authorization);
        }
    }
}

TEST(FirstBytes, AHandshakeBeginsWithItsWholeFirstRecord)
{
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
        EXPECT_EQ(JudgeFirstBytes(QByteArrayView(c.bytes).first(std::min<qsizetype>(5, c.bytes.size())),
                      c.bytes.size(), c.tls),
            c.expected);
    }
}
