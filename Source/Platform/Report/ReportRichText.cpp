/*
 * Turns markup into plain text and format runs in one pass from left to right. Parse copies
 * ordinary stretches as they are and hands "<" to tagAt and "&" to entityAt. Both report through
 * length how many characters they used and leave it at 1 when nothing matches, so the character
 * itself is printed and reading goes on behind it. Open tags are counted per format, and the
 * counts give each piece of text its run. Escape and FontOf keep no state.
 */
#include "Platform/Report/ReportRichText.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace ReportRichText {

namespace {

enum class TStyle { Bold, Italic, Underline, Break };

struct TTag
{
    QStringView Name;
    TStyle Style;
    bool Closing;
};

// Names are what stands between the brackets, with the slash as part of the name. Closing has no
// effect for Break. A longer tag added here needs a larger MaxTagLength.
constexpr std::array<TTag, 9> Tags { {
    { u"b", TStyle::Bold, false },
    { u"/b", TStyle::Bold, true },
    { u"i", TStyle::Italic, false },
    { u"/i", TStyle::Italic, true },
    { u"u", TStyle::Underline, false },
    { u"/u", TStyle::Underline, true },
    { u"br", TStyle::Break, false },
    { u"br/", TStyle::Break, false },
    { u"br /", TStyle::Break, false },
} };

// The longest tag with its brackets, and the longest entity with "&" and ";" (&#x10FFFF;).
constexpr qsizetype MaxTagLength = 6;
constexpr qsizetype MaxEntityLength = 10;

// The end of the markup that starts at at: the position of close within the longest
// markup from there, or -1. Looking no further keeps reading linear in the text, whatever
// number of "<" and "&" that close nothing it holds.
qsizetype closingAt(QStringView markup, qsizetype at, qsizetype maxLength, QChar close)
{
    // The opening character counts towards maxLength, hence the 1 less. For "<br />" at 0 the five
    // characters "br />" are searched, ">" is found at 4 and the result is 5.
    const qsizetype found = markup.mid(at + 1, maxLength - 1).indexOf(close);
    return found < 0 ? -1 : at + 1 + found;
}

// Sets length only on a match: "<b>" at 0 ends at 2, has the name "b" and the length 3.
const TTag *tagAt(QStringView markup, qsizetype at, qsizetype &length)
{
    const qsizetype end = closingAt(markup, at, MaxTagLength, u'>');
    if (end < 0)
        return nullptr;
    const QStringView name = markup.mid(at + 1, end - at - 1);
    for (const TTag &tag : Tags)
        if (name.compare(tag.Name, Qt::CaseInsensitive) == 0) {
            length = end - at + 1;
            return &tag;
        }
    return nullptr;
}

// The character of an entity at at (which holds "&"), or an empty text when there is none.
QString entityAt(QStringView markup, qsizetype at, qsizetype &length)
{
    const qsizetype end = closingAt(markup, at, MaxEntityLength, u';');
    if (end < 0)
        return {};
    const QStringView name = markup.mid(at + 1, end - at - 1);
    static const std::array<std::pair<QStringView, QStringView>, 6> named { {
        { u"amp", u"&" },
        { u"lt", u"<" },
        { u"gt", u">" },
        { u"quot", u"\"" },
        { u"apos", u"'" },
        { u"nbsp", u"\u00a0" },
    } };
    QString character;
    // Unlike tags, entity names are compared with case, so "&AMP;" stays as written.
    for (const auto &[entity, value] : named)
        if (name == entity)
            character = value.toString();
    if (character.isEmpty() && name.size() > 1 && name.front() == u'#') {
        const bool hex = name.at(1) == u'x' || name.at(1) == u'X';
        const QStringView digits = name.mid(hex ? 2 : 1);
        // Checked by hand because toUInt alone would also accept blanks around the digits.
        // "&#x41;" leaves the digits "41", read as hexadecimal 65, the letter A.
        bool ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [hex](QChar d) {
            return (d >= u'0' && d <= u'9') || (hex && QStringView(u"abcdefABCDEF").contains(d));
        });
        const uint code = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
        // Control characters other than the line end would reach the painter as they are.
        const bool printable = code == u'\n' || (code >= 0x20 && code != 0x7f);
        // Surrogates are no characters of their own, and values above 0x10ffff do not exist:
        // "&#9999999;" fits the length limit but is printed as written. A code above 0xffff
        // becomes two QChars, which the run lengths count as two.
        if (ok && printable && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff)) {
            const char32_t ucs4 = code;
            character = QString::fromUcs4(&ucs4, 1);
        }
    }
    if (!character.isEmpty())
        length = end - at + 1;
    return character;
}

} // namespace

TReportRichText Parse(const QString &markup)
{
    TReportRichText out;
    // Counters rather than flags, so in "<b><b>x</b>y</b>" the y is still bold after the first
    // closing tag.
    int bold = 0;
    int italic = 0;
    int underline = 0;
    auto append = [&](QStringView text) {
        if (text.isEmpty())
            return;
        TReportTextRun run;
        run.Bold = bold > 0;
        run.Italic = italic > 0;
        run.Underline = underline > 0;
        // Text in an unchanged format extends the last run, which keeps neighbours different:
        // "a&amp;b" arrives in three pieces but gives one run of length 3. "a<b>b</b>c" gives
        // three runs, starting at 0, 1 and 2.
        if (!out.Runs.isEmpty() && out.Runs.last().SameFormat(run)) {
            out.Runs.last().Length += text.size();
        } else {
            // Read before the text is appended below, so it is the position of the new piece.
            run.Start = out.Text.size();
            run.Length = text.size();
            out.Runs.append(run);
        }
        out.Text += text;
    };
    const QStringView source(markup);
    qsizetype i = 0;
    while (i < source.size()) {
        // Ordinary characters up to the next one that may start markup or a line end.
        qsizetype next = i;
        while (next < source.size() && source.at(next) != u'<' && source.at(next) != u'&'
            && source.at(next) != u'\r')
            ++next;
        append(source.mid(i, next - i));
        i = next;
        if (i >= source.size())
            break;
        const QChar c = source.at(i);
        qsizetype length = 1;
        if (c == u'\r') {
            append(u"\n");
            if (i + 1 < source.size() && source.at(i + 1) == u'\n')
                length = 2;
        } else if (c == u'<') {
            if (const TTag *tag = tagAt(source, i, length)) {
                int *depth = nullptr;
                switch (tag->Style) {
                case TStyle::Bold:
                    depth = &bold;
                    break;
                case TStyle::Italic:
                    depth = &italic;
                    break;
                case TStyle::Underline:
                    depth = &underline;
                    break;
                case TStyle::Break:
                    append(u"\n");
                    break;
                }
                // Stopping at 0 drops a stray closing tag; a negative count would swallow the next
                // opening one.
                if (depth)
                    *depth = tag->Closing ? std::max(0, *depth - 1) : *depth + 1;
            } else {
                // Only the "<" is used up; the rest of an unknown tag is read as ordinary text, so
                // "<x>" prints unchanged.
                append(u"<");
            }
        } else {
            const QString character = entityAt(source, i, length);
            append(character.isEmpty() ? QStringView(u"&") : QStringView(character));
        }
        i += length;
    }
    return out;
}

// Reads each input character once, so the "&" of an entity it has written is not escaped again:
// "a<b" becomes "a&lt;b". Quotes can stay, as Parse gives them no meaning.
QString Escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += u"&amp;"_s;
        else if (c == u'<')
            out += u"&lt;"_s;
        else if (c == u'>')
            out += u"&gt;"_s;
        else
            out += c;
    }
    return out;
}

// Runs only add formats: a bold item stays bold in a run that is not.
TReportFont FontOf(const TReportFont &base, const TReportTextRun &run)
{
    TReportFont font = base;
    font.Bold = font.Bold || run.Bold;
    font.Italic = font.Italic || run.Italic;
    font.Underline = font.Underline || run.Underline;
    return font;
}

} // namespace ReportRichText
