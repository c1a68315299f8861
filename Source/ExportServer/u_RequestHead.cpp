/*
 * Finds the end of a request head in the bytes received so far, then splits the head into its
 * fields. RequestHeadLength comes first: ParseRequestHead relies on the line ends and the closing
 * empty line checked there, and takes exactly the bytes counted. While the length is still 0,
 * AuthorizationOfPartialHead can read its one field from the lines that are there.
 */
#include "ExportServer/u_RequestHead.h"

#include <QList>

#include <algorithm>

namespace {
bool isTokenChar(char c)
{
    return c > 0x20 && c < 0x7f && !QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c);
}
} // namespace

qsizetype RequestHeadLength(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\n') {
            if (i == 0 || bytes.at(i - 1) != '\r')
                return -1;
            // The CR before this LF is checked already, so an LF two back makes the line empty.
            // The earliest end is i = 3, giving length 4.
            if (i >= 3 && bytes.at(i - 2) == '\n')
                return i + 1;
        } else if (c == '\r') {
            // A CR as the last byte so far stays undecided, since its LF may come with the next
            // read.
            if (i + 1 < bytes.size() && bytes.at(i + 1) != '\n')
                return -1;
        } else if ((c >= 0 && c < 0x20 && c != '\t') || c == 0x7f) {
            return -1;
        }
    }
    return 0;
}

std::optional<TRequestHead> ParseRequestHead(QByteArrayView head)
{
    TRequestHead result;
    result.Length = head.size();
    // Cuts the two closing CR LF pairs, so head must hold at least these four bytes.
    QByteArray text = head.chopped(4).toByteArray();
    text.removeIf([](char c) { return c == '\r'; }); // each one ends a line, as RequestHeadLength found
    const QList<QByteArray> lines = text.split('\n');
    // method, target and version, each of them there, with one blank between them
    const QList<QByteArray> request = lines.first().split(' ');
    if (request.size() != 3 || request.at(0).isEmpty()
        || !std::all_of(request.at(0).cbegin(), request.at(0).cend(), isTokenChar) || request.at(1).isEmpty()
        || (request.at(2) != "HTTP/1.1" && request.at(2) != "HTTP/1.0"))
        return std::nullopt;
    result.Method = request.at(0);
    result.Target = request.at(1);
    bool hasLength = false;
    bool hasHost = false;
    bool hasAuthorization = false;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // A missing colon gives -1, an empty name 0. A blank before the colon or at the start of a
        // folded line is no token character, so both are refused.
        if (colon <= 0 || !std::all_of(line.cbegin(), line.cbegin() + colon, isTokenChar))
            return std::nullopt;
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            result.ContentLength = value.toLongLong(&ok);
            const bool digits
                = std::all_of(value.cbegin(), value.cend(), [](char c) { return c >= '0' && c <= '9'; });
            // toLongLong also takes a sign, which the digit test refuses; that test passes an
            // empty value, hence isEmpty. Eighteen digits stay below the qint64 limit of about
            // 9.2e18.
            if (hasLength || !ok || !digits || value.isEmpty() || value.size() > 18)
                return std::nullopt;
            hasLength = true;
        } else if (name == "transfer-encoding") {
            result.HasTransferEncoding = true;
        } else if (name == "upgrade") {
            result.HasUpgrade = true;
        } else if (name == "host") {
            if (hasHost)
                return std::nullopt;
            hasHost = true;
        } else if (name == "expect") {
            result.ExpectsContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        } else if (name == "authorization") {
            if (hasAuthorization) // an empty one too: two readers could take either
                return std::nullopt;
            hasAuthorization = true;
            result.Authorization = value;
        }
    }
    // HTTP/1.1 names its host; a request without one is malformed
    if (!hasHost && request.at(2) == "HTTP/1.1")
        return std::nullopt;
    return result;
}

QByteArray AuthorizationOfPartialHead(QByteArrayView bytes)
{
    constexpr QByteArrayView Name("authorization:");
    // the lines that have come whole after the request line
    qsizetype start = bytes.indexOf("\r\n");
    while (start >= 0) {
        start += 2;
        const qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0)
            break;
        const QByteArrayView line = bytes.sliced(start, end - start);
        if (line.size() > Name.size() && line.first(Name.size()).compare(Name, Qt::CaseInsensitive) == 0)
            return line.sliced(Name.size()).trimmed().toByteArray();
        // This CR LF also opens the next line, so the search goes on from it, not past it.
        start = end;
    }
    return {};
}
