/*
 * Holds an ini file as a list of lines, each with its bytes, its kind and, for headers and
 * entries, the decoded name and value. Reading fills that list once; lookups walk it from the
 * first matching header to the next one, and the typed readers and writers go through the string
 * methods. Writes change the list in memory and set a modified flag, and the update step turns the
 * lines back into bytes and replaces the file. A failed read is remembered so that a later save is
 * refused.
 */
#include "Platform/Rtl/IniFile.h"

#include "Platform/Rtl/Ansi.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Utf8Bom = "\xEF\xBB\xBF";

// True for 0x80 to 0xBF, the bytes that may follow a lead byte: 0xBC & 0xC0 is 0x80, while a lead
// byte such as 0xC3 gives 0xC0.
bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at i, 0 when there is none.
int utf8SequenceLength(const QByteArray &bytes, qsizetype i)
{
    // The cast keeps bytes from 0x80 up positive where char is signed; the range comparisons below
    // need that. The index i must lie inside bytes.
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = at(i);
    const qsizetype left = bytes.size() - i;
    if (b < 0x80)
        return 1;
    int length;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        // Lone continuation bytes, 0xC0 and 0xC1 (overlong forms only) and everything from 0xF5 up
        // cannot start a sequence.
        return 0;
    }
    // The length test must come first: it keeps at(i + 1) from reading past the end when a
    // sequence is cut off.
    if (left < length || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (!isContinuation(at(i + k)))
            return 0;
    return length;
}

// Decides sequence by sequence, not for the whole text, so a line may mix both encodings. The
// bytes C3 BC become one "ü"; a lone FC followed by "l" is no valid sequence, goes through
// FromAnsi, and decoding resumes at the "l". The loop moves on by at least one byte each time.
QString decodeTolerant(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            out += FromAnsi(bytes.mid(i, 1));
            ++i;
        } else {
            out += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return out;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Values are read trimmed and without one pair of enclosing quotes, as the Windows
// reader of such files does; so a value that would lose blanks or quotes that way is
// written inside double quotes.
QString encodeValue(const QString &value)
{
    // front() and back() below need a value that is not empty.
    if (value.isEmpty())
        return value;
    // A value "a" that already has its quotes is written as ""a"", and decodeValue takes off just
    // the outer pair. Quotes at one end only, or a single quote character, come back unchanged and
    // need no wrapping.
    const bool needsQuotes = value.front().isSpace() || value.back().isSpace()
        || (value.size() >= 2 && value.front() == value.back() && isQuote(value.front()));
    return needsQuotes ? u'"' + value + u'"' : value;
}

QString decodeValue(const QString &text)
{
    const QString v = text.trimmed();
    if (v.size() >= 2 && v.front() == v.back() && isQuote(v.front()))
        return v.mid(1, v.size() - 2);
    return v;
}

// An entry is exactly one line, so a break inside a name or value would split it at the next read.
// A NUL character is refused in the same way.
bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(0));
}

// Refuses names that read() would not give back: surrounding blanks are trimmed there, "]" ends a
// section name, the first "=" ends a key, and a line starting with "[" or ";" is taken for a
// header or a comment.
void checkName(const QString &section, const QString &key)
{
    const bool badSection = section.isEmpty() || section.trimmed() != section || section.contains(u']')
        || hasLineBreak(section);
    const bool badKey = key.isEmpty() || key.trimmed() != key || key.contains(u'=') || key.startsWith(u'[')
        || key.startsWith(u';') || hasLineBreak(key);
    // Both texts go into one arg call, so a "%2" inside the key is not itself replaced.
    if (badSection || badKey)
        throw Exception(u"Der Schlüssel \"%1\" im Abschnitt [%2] kann nicht in einer Ini-Datei stehen."_s.arg(
            key, section));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : FFileName(std::move(fileName))
{
    read();
}

// Fills FLines from the file. It does not throw: a file that exists but cannot be opened or read
// completely leaves the list empty and sets FReadFailed, which UpdateFile checks.
void TIniFile::read()
{
    QFile file(FFileName);
    if (FFileName.isEmpty() || !file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        FReadFailed = true;
        return;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        FReadFailed = true;
        return;
    }
    if (data.startsWith(Utf8Bom)) {
        FUtf8Bom = true;
        data.remove(0, Utf8Bom.size());
    }
    // The first line break sets the style for the whole file when it is saved; a file without any
    // break keeps "\n".
    const qsizetype firstBreak = data.indexOf('\n');
    if (firstBreak > 0 && data[firstBreak - 1] == '\r')
        FLineBreak = "\r\n";
    // A break at the end of the data yields one empty piece after it. Dropping that piece keeps
    // each save from adding a blank line.
    QList<QByteArray> rawLines = data.split('\n');
    if (!rawLines.isEmpty() && rawLines.last().isEmpty())
        rawLines.removeLast();
    FLines.reserve(static_cast<size_t>(rawLines.size()));
    for (QByteArray &raw : rawLines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line;
        const QString text = decodeTolerant(raw);
        const QString trimmed = text.trimmed();
        // raw is moved from here, so it has to be decoded before this step.
        line.raw = std::move(raw);
        if (trimmed.startsWith(u'[')) {
            // For "[Druck] x" the bracket is at 6 and mid(1, 5) gives "Druck"; without a closing
            // bracket the rest of the line is the name.
            const qsizetype close = trimmed.indexOf(u']');
            line.kind = Line::Section;
            line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (!trimmed.startsWith(u';')) {
            // Only the first "=" separates, so "a=b=c" has the key "a" and the value "b=c". Lines
            // without "=" or with nothing before it stay Other and are merely carried along.
            // Entries above the first header are kept too, but no lookup reaches them.
            const qsizetype eq = text.indexOf(u'=');
            const QString key = eq < 0 ? QString() : text.left(eq).trimmed();
            if (!key.isEmpty()) {
                line.kind = Line::Entry;
                line.name = key;
                line.value = decodeValue(text.mid(eq + 1));
            }
        }
        FLines.push_back(std::move(line));
    }
}

// Index of the first header with that name, or -1. Later sections of the same name are not seen by
// reads and writes.
qsizetype TIniFile::findSection(const QString &section) const
{
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].kind == Line::Section && sameName(FLines[i].name, section))
            return static_cast<qsizetype>(i);
    return -1;
}

// Index just past the section, which is the next header or the size of FLines. header must be the
// index of a header line, not -1.
qsizetype TIniFile::sectionEnd(qsizetype header) const
{
    auto i = static_cast<size_t>(header) + 1;
    while (i < FLines.size() && FLines[i].kind != Line::Section)
        ++i;
    return static_cast<qsizetype>(i);
}

std::vector<qsizetype> TIniFile::entriesOf(const QString &section) const
{
    std::vector<qsizetype> entries;
    const qsizetype header = findSection(section);
    if (header < 0)
        return entries;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (FLines[static_cast<size_t>(i)].kind == Line::Entry)
            entries.push_back(i);
    return entries;
}

// With duplicate keys the first one counts. The index is valid only until lines are inserted or
// erased.
qsizetype TIniFile::findEntry(const QString &section, const QString &key) const
{
    for (const qsizetype i : entriesOf(section))
        if (sameName(FLines[static_cast<size_t>(i)].name, key))
            return i;
    return -1;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Line &line : FLines)
        if (line.kind == Line::Section)
            names << line.name;
    return names;
}

// Duplicate keys are listed as often as they occur, although ReadString sees only the first.
QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    for (const qsizetype i : entriesOf(section))
        keys << FLines[static_cast<size_t>(i)].name;
    return keys;
}

// Values are the decoded ones, without enclosing quotes, so these lines can differ from the text
// in the file.
QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList values;
    for (const qsizetype i : entriesOf(section))
        values << FLines[static_cast<size_t>(i)].name + u'=' + FLines[static_cast<size_t>(i)].value;
    return values;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype i = findEntry(section, key);
    return i < 0 ? defaultValue : FLines[static_cast<size_t>(i)].value;
}

namespace {

// The key's text through parse; defaultValue when it is missing or cannot be read.
template <class T, class Parse>
T readParsed(const TIniFile &ini, const QString &section, const QString &key, T defaultValue, Parse parse)
{
    // A missing key reaches parse as empty text, so the default depends on parse refusing that. A
    // value left half-filled by a failed parse is discarded.
    T value {};
    return parse(ini.ReadString(section, key, QString()), value) ? value : defaultValue;
}

} // namespace

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    return readParsed(*this, section, key, defaultValue, TryStrToInt);
}

qint64 TIniFile::ReadInt64(const QString &section, const QString &key, qint64 defaultValue) const
{
    return readParsed(*this, section, key, defaultValue, TryStrToInt64);
}

// Text that is not an integer, such as "ja", gives the default and not false.
bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double defaultValue) const
{
    return readParsed(*this, section, key, defaultValue, TryStrToFloat);
}

TDateTime TIniFile::ReadDate(const QString &section, const QString &key, TDateTime defaultValue) const
{
    return readParsed(*this, section, key, defaultValue, [](const QString &text, TDateTime &value) {
        const bool ok = TryStrToDateTime(text, value);
        // A time behind the date is accepted and then cut off, so the result is the day alone.
        value = DateOf(value);
        return ok;
    });
}

TDateTime TIniFile::ReadTime(const QString &section, const QString &key, TDateTime defaultValue) const
{
    return readParsed(*this, section, key, defaultValue, TryStrToTime);
}

TColor TIniFile::ReadColor(const QString &section, const QString &key, TColor defaultValue) const
{
    return readParsed(*this, section, key, defaultValue, TryStringToColor);
}

// All checks come before the first change, so an exception leaves the lines as they were. An
// existing entry is rewritten in place; a new one is inserted, with its section if needed.
void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    checkName(section, key);
    if (hasLineBreak(value))
        throw Exception(
            u"Der Wert von \"%1\" im Abschnitt [%2] enthält einen Zeilenumbruch und kann nicht gespeichert werden."_s
                .arg(key, section));
    const qsizetype existing = findEntry(section, key);
    if (existing >= 0) {
        Line &line = FLines[static_cast<size_t>(existing)];
        // An equal value leaves the line's own spacing and quoting alone and does not make the
        // file count as modified.
        if (line.value == value)
            return;
        line.value = value;
        // The key keeps the spelling it has in the file, even when the caller writes it in other
        // case.
        line.raw = (line.name + u'=' + encodeValue(value)).toUtf8();
        FModified = true;
        return;
    }
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key;
    entry.value = value;
    entry.raw = (key + u'=' + encodeValue(value)).toUtf8();
    qsizetype header = findSection(section);
    if (header < 0) {
        // A blank line sets the new section off, unless the file is empty or already ends with
        // one.
        if (!FLines.empty() && !FLines.back().raw.trimmed().isEmpty())
            FLines.push_back(Line {});
        Line head;
        head.kind = Line::Section;
        head.name = section;
        head.raw = (u'[' + section + u']').toUtf8();
        FLines.push_back(std::move(head));
        header = static_cast<qsizetype>(FLines.size()) - 1;
    }
    // after the section's last entry, so that blank lines and comments stay at its end
    const std::vector<qsizetype> entries = entriesOf(section);
    // With the header at 4, entries at 5 and 6 and a comment at 7, the new entry goes to 7 and the
    // comment moves to 8.
    const qsizetype insertAt = entries.empty() ? header + 1 : entries.back() + 1;
    FLines.insert(FLines.begin() + insertAt, std::move(entry));
    FModified = true;
}

// Written in decimal: an entry holding "$1F" is rewritten as "31" when 31 is stored, because
// WriteString compares texts, not numbers.
void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteInt64(const QString &section, const QString &key, qint64 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? u"1"_s : u"0"_s);
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

void TIniFile::WriteDate(const QString &section, const QString &key, TDateTime value)
{
    WriteString(section, key, DateToStr(value));
}

// Only hours, minutes and seconds are stored; the date and any milliseconds are dropped.
void TIniFile::WriteTime(const QString &section, const QString &key, TDateTime value)
{
    WriteString(section, key, TimeToStr(value));
}

void TIniFile::WriteColor(const QString &section, const QString &key, TColor value)
{
    WriteString(section, key, ColorToString(value));
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const qsizetype i = findEntry(section, key);
    if (i < 0)
        return;
    FLines.erase(FLines.begin() + i);
    FModified = true;
}

// Removes every section of that name, with the comments and blank lines up to the next header.
// Erasing shifts the later lines, so the header is searched anew each round.
void TIniFile::EraseSection(const QString &section)
{
    for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
        FLines.erase(FLines.begin() + header, FLines.begin() + sectionEnd(header));
        FModified = true;
    }
}

// Does nothing without changes, even for a file that could not be read. The modified flag is
// cleared only after the commit, so after an exception the changes are still in memory and the
// call can be repeated.
void TIniFile::UpdateFile()
{
    if (!FModified)
        return;
    const auto failed = [this] {
        return Exception(u"In %1 kann nicht geschrieben werden"_s.arg(QDir::toNativeSeparators(FFileName)));
    };
    if (FReadFailed || FFileName.isEmpty())
        throw failed();
    QByteArray data;
    if (FUtf8Bom)
        data += Utf8Bom;
    // Each line gets the same break, so mixed line ends become uniform and a last line without a
    // break gains one.
    for (const Line &line : FLines) {
        data += line.raw;
        data += FLineBreak;
    }
    // Until commit succeeds the old file stays in place; leaving early discards the temporary
    // file.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw failed();
    FModified = false;
}
