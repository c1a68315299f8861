/*
 * Turns a typed phrase into a date in two steps: one pattern splits the lower-cased text into one
 * or two words and an optional signed day count, then baseDay resolves the words against today and
 * the count is added. When the pattern or the words do not fit, the result is false and value
 * stays untouched.
 */
#include "Platform/Widgets/SmartDateInput.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Sunday first, as QDate counts them modulo 7.
const QStringList Wochentage = { u"sonntag"_s, u"montag"_s, u"dienstag"_s, u"mittwoch"_s, u"donnerstag"_s,
    u"freitag"_s, u"samstag"_s };
const QStringList Ordinalzahlen
    = { u"erster"_s, u"zweiter"_s, u"dritter"_s, u"vierter"_s, u"fünfter"_s, u"sechster"_s, u"siebter"_s };

// The day a word (or ordinal and weekday) names; invalid when none.
QDate baseDay(const QString &first, const QString &second, QDate today)
{
    int ordinal = 1;
    QString word = first;
    if (!second.isEmpty()) {
        // An unknown first word gives -1 + 1 = 0, which marks it as no ordinal.
        ordinal = static_cast<int>(Ordinalzahlen.indexOf(first)) + 1;
        if (ordinal == 0)
            return {};
        word = second;
    }
    const qsizetype weekday = Wochentage.indexOf(word);
    if (weekday >= 0) {
        // Adding 7 before the modulo keeps the distance within 0 to 6: on a Wednesday (3) "montag"
        // (1) gives (1 - 3 + 7) % 7 = 5, and "zweiter montag" 5 + 7 = 12.
        const int ahead = (static_cast<int>(weekday) - today.dayOfWeek() % 7 + 7) % 7;
        return today.addDays(ahead + 7 * (ordinal - 1));
    }
    if (!second.isEmpty())
        return {};
    if (word == u"heute"_s || word == u"jetzt"_s)
        return today;
    if (word == u"gestern"_s)
        return today.addDays(-1);
    if (word == u"morgen"_s)
        return today.addDays(1);
    if (word == u"adm"_s)
        return QDate(today.year(), today.month(), 1);
    if (word == u"edm"_s)
        return QDate(today.year(), today.month(), today.daysInMonth());
    return {};
}

} // namespace

bool SmartTextToDate(const QString &text, TDateTime now, bool withTime, TDateTime &value)
{
    static const QRegularExpression pattern(
        u"^\\s*(\\p{L}+)(?:\\s+(\\p{L}+))?\\s*(?:([+-])\\s*(\\d{1,5}))?\\s*$"_s);
    const QRegularExpressionMatch m = pattern.match(text.toLower());
    if (!m.hasMatch())
        return false;
    QDate day = baseDay(m.captured(1), m.captured(2), ToQDate(now));
    if (!day.isValid())
        return false;
    if (m.hasCaptured(3))
        day = day.addDays(m.captured(3) == u"-"_s ? -m.captured(4).toInt() : m.captured(4).toInt());
    value = FromQDate(day);
    // The day count is already in value, so "jetzt+1" is tomorrow at the present time.
    if (withTime && m.captured(1) == u"jetzt"_s && !m.hasCaptured(2))
        value += TimeOf(now);
    return true;
}
