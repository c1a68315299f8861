/*
 * Converts between what ZIP headers hold and what the program uses: entry names, text bytes, DOS
 * timestamps and deflate level flags. The functions keep no state between calls. Names are held
 * with "/" and turned to "\" only for display. NanoUnicodePath returns an empty string when the
 * extra field has no matching name, so its result must be tested before use.
 */
#include "Containers/NanoZipUnzipCommon.h"

#include "Platform/Rtl/Ansi.h"

#include <QDate>
#include <QStringDecoder>
#include <zlib.h>

using namespace Qt::StringLiterals;

// The result occupies bits 1 and 2 of the entry's general purpose flags. It only records the
// deflate effort; inflating does not depend on it.
uint16_t NanoLevelFlags(TNanoCompressionLevel level)
{
    switch (level) {
    case TNanoCompressionLevel::clFastest:
        return 6;
    case TNanoCompressionLevel::clFaster:
        return 4;
    case TNanoCompressionLevel::clTightest:
        return 2;
    default:
        return 0;
    }
}

void NanoCheckContentName(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() < 32 || c == u'*' || c == u':' || c == u'?')
            throw EInvalidContent(u"Invalid Content name: "_s + name);
}

QString NanoStoredName(const QString &name)
{
    return QString(name).replace(u'\\', u'/');
}

QString NanoDisplayName(const QString &storedName)
{
    // A stored name of exactly "-" is shown as empty, so this conversion cannot be reversed for
    // it.
    if (storedName == u"-"_s)
        return {};
    return QString(storedName).replace(u'/', u'\\');
}

QByteArray NanoEncodeText(const QString &text, bool &utf8)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    utf8 = !ascii;
    return ascii ? text.toLatin1() : text.toUtf8();
}

namespace {

bool ValidUtf8(const QByteArray &bytes, QString &text)
{
    // Stateless makes a sequence cut off at the end count as an error. The assignment below runs
    // the decoding, so hasError must come after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

QString NanoDecodeText(const QByteArray &bytes, bool utf8Flag, int hostSystem)
{
    if (utf8Flag)
        return QString::fromUtf8(bytes);
    // Info-ZIP's zip on Unix and macOS stores names in the system's UTF-8 without
    // setting the flag.
    constexpr int HostUnix = 3, HostMacOsX = 19;
    QString text;
    if ((hostSystem == HostUnix || hostSystem == HostMacOsX) && ValidUtf8(bytes, text))
        return text;
    return FromAnsi(bytes);
}

QString NanoUnicodePath(const QByteArray &extraField, const QByteArray &rawName)
{
    const auto *p = reinterpret_cast<const unsigned char *>(extraField.constData());
    const qsizetype size = extraField.size();
    for (qsizetype i = 0; i + 4 <= size;) {
        const int id = p[i] | p[i + 1] << 8;
        const int length = p[i + 2] | p[i + 3] << 8;
        if (i + 4 + length > size)
            break;
        if (id == 0x7075 && length >= 5 && p[i + 4] == 1) {
            const uint32_t crc = uint32_t(p[i + 5]) | uint32_t(p[i + 6]) << 8 | uint32_t(p[i + 7]) << 16
                | uint32_t(p[i + 8]) << 24;
            const auto nameCrc = uint32_t(
                crc32(0, reinterpret_cast<const Bytef *>(rawName.constData()), uInt(rawName.size())));
            // The CRC ties the Unicode name to the raw header name; on a mismatch the field is
            // skipped and the walk goes on. With length 14, the name is the 9 bytes after the
            // version byte and CRC.
            if (crc == nameCrc)
                return QString::fromUtf8(extraField.mid(i + 9, length - 5));
        }
        i += 4 + length;
    }
    return {};
}

uint32_t NanoDateTimeToDos(TDateTime value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    if (year < 1980 || year > 2107)
        return 0;
    // 2024-03-15 10:30:45 gives date 0x586F and time 0x53D6; seconds are halved, so 45 reads back
    // as 44.
    const uint32_t date = uint32_t(year - 1980) << 9 | uint32_t(month) << 5 | uint32_t(day);
    const uint32_t time = uint32_t(hour) << 11 | uint32_t(minute) << 5 | uint32_t(second / 2);
    return date << 16 | time;
}

TDateTime NanoDosToDateTime(uint32_t stamp)
{
    int second = int(stamp & 0x1F) * 2;
    int minute = int(stamp >> 5) & 0x3F;
    int hour = int(stamp >> 11) & 0x1F;
    int day = int(stamp >> 16) & 0x1F;
    int month = int(stamp >> 21) & 0x0F;
    const int year = int(stamp >> 25) + 1980;

    if (month < 1)
        month = 1;
    else if (month > 12)
        month = 12;
    // The month must be clamped first, because an invalid date has 0 days.
    const int monthLength = QDate(year, month, 1).daysInMonth();
    if (day < 1)
        day = 1;
    else if (day > monthLength)
        day = monthLength;

    // Must precede the hour clamp, which would turn 24:00:00 into midnight.
    if (hour == 24 && minute == 0 && second == 0)
        return Now(); // a valid DOS time, but no time of day
    if (minute > 59)
        minute = 59;
    if (hour > 23)
        hour = 0;
    if (second > 59)
        second = 59;
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second);
}
