/*
 * Converts between QString and single bytes with one 32-entry table, indexed when decoding and
 * searched when encoding; ToAnsi and IsAnsiRepresentable share toByte and so agree on what has a
 * byte.
 */
#include "Platform/Rtl/Ansi.h"

#include <array>

namespace {

// 0x80..0x9F; the five undefined bytes map to their C1 control code points.
constexpr std::array<char16_t, 32> HighTable = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Outside 0x80 to 0x9F byte and code point are equal. Others are searched: U+2014 at index 23
// gives 0x97. The result is -1 when nothing matches.
int toByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (HighTable[static_cast<size_t>(i)] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QByteArray ToAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Runs over UTF-16 units, so a character stored as a surrogate pair becomes two question
    // marks.
    for (QChar ch : text) {
        const int b = toByte(ch.unicode());
        out.append(static_cast<char>(b < 0 ? '?' : b));
    }
    return out;
}

QString FromAnsi(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // char may be signed; without the cast, high bytes would be negative and miss the table
        // range.
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(HighTable[b - 0x80u]) : QChar(char16_t(b)));
    }
    return out;
}

bool IsAnsiRepresentable(const QString &text)
{
    for (QChar ch : text)
        if (toByte(ch.unicode()) < 0)
            return false;
    return true;
}
