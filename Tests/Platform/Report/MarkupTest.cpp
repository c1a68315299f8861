/*
 * Checks how report markup becomes text plus formatted runs, and how those runs survive into
 * prepared items and line breaking. The first tests call the parser directly and compare its text
 * and a digit mask built from the runs. A later one takes a whole template through load, prepare,
 * in-place edit and save, since markup there passes through XML decoding and expression values
 * before it is read. The last measures wrapped lines run by run, each in its own font. Positions
 * and lengths count UTF-16 units of the text left after tags and entities are resolved.
 */
#include "Platform/Report/PreparedReport.h"
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportRichText.h"
#include "ReportTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One digit per character of the text: 1 bold, 2 italic, 4 underlined, added up.
QString formatMask(const TReportRichText &rich)
{
    // The mask is built from the runs alone, so it comes out as long as the text only if
    // unformatted stretches have runs too. Bold and italic together give 3, all three formats 7.
    QString mask;
    for (const TReportTextRun &run : rich.Runs)
        mask += QString(
            run.Length, QChar(u'0' + (run.Bold ? 1 : 0) + (run.Italic ? 2 : 0) + (run.Underline ? 4 : 0)));
    return mask;
}

// The runs cover the text in order, without gaps or empty runs, and neighbours differ.
void expectWellFormedRuns(const TReportRichText &rich)
{
    // Holds the position where the next run has to start. With an empty text it stays 0 and
    // matches the size without a run.
    qsizetype at = 0;
    for (qsizetype i = 0; i < rich.Runs.size(); ++i) {
        const TReportTextRun &run = rich.Runs.at(i);
        EXPECT_EQ(run.Start, at) << "run " << i;
        EXPECT_GT(run.Length, 0) << "run " << i;
        // Two neighbours of equal format should have been one run, so a tag that changes nothing,
        // such as a nested second <b>, must not split the text.
        if (i > 0) {
            EXPECT_FALSE(run.SameFormat(rich.Runs.at(i - 1))) << "run " << i;
        }
        at = run.Start + run.Length;
    }
    EXPECT_EQ(at, rich.Text.size());
}

} // namespace

TEST(ReportMarkup, ReadsTagsAndEntitiesAndKeepsEverythingElseAsWritten)
{
    // Some cases sit right at a limit. "&#x01F600;" has 10 characters and is read, while one more
    // zero makes 11 and it stays as written; "<br />" with 6 is a tag, with 7 it is text. 1114112
    // is one past the last Unicode code point. In "crossed", a closing tag ends its own format
    // alone: a is bold (1), b both (3), c italic (2), d plain (0).
    const struct
    {
        const char *Name;
        const char16_t *Markup;
        const char16_t *Text;
        const char16_t *Mask; // nullptr: no format anywhere
    } cases[] = {
        { "without markup", u"Minuten  (Gesamtdauer)", u"Minuten  (Gesamtdauer)", nullptr },
        { "one bold word", u"der <b>aller</b> Fahrlehrer", u"der aller Fahrlehrer", u"00001111100000000000" },
        { "nested", u"<b>a<i>b<u>c</u></i>d</b>e", u"abcde", u"13710" },
        { "same tag nested", u"<b>a<b>b</b>c</b>d", u"abcd", u"1110" },
        { "crossed", u"<b>a<i>b</b>c</i>d", u"abcd", u"1320" },
        { "tags in capitals", u"<B>a</B><I>b</I><U>c</U>", u"abc", u"124" },
        { "not closed", u"a<u>bc", u"abc", u"044" },
        { "closing without opening", u"a</b>b</i>c", u"abc", nullptr },
        { "empty format", u"<b></b>x", u"x", nullptr },
        { "line breaks", u"a<br>b<BR/>c<br />d", u"a\nb\nc\nd", nullptr },
        { "line ends", u"a\r\nb\rc\nd", u"a\nb\nc\nd", nullptr },
        { "blanks as written", u"<b> a  </b> b", u" a   b", u"111100" },
        { "unknown tags stay", u"<font color=\"red\">x</font><s>y</s>",
            u"<font color=\"red\">x</font><s>y</s>", nullptr },
        { "tag with blanks stays", u"< b>x</ b>", u"< b>x</ b>", nullptr },
        { "lone brackets", u"Dauer < 45 > 30", u"Dauer < 45 > 30", nullptr },
        { "tag not ended", u"a <b and <i>c</i>", u"a <b and c", u"0000000002" },
        { "entities", u"&amp;&lt;&gt;&quot;&apos;&nbsp;", u"&<>\"'\u00a0", nullptr },
        { "escaped tags are text", u"&lt;b&gt;x&lt;/b&gt;", u"<b>x</b>", nullptr },
        { "numeric entities", u"&#228;&#xFC;&#X00DF;&#128512;", u"äüß\U0001F600", nullptr },
        { "the longest entity, and one longer", u"&#x01F600;&#x001F600;", u"\U0001F600&#x001F600;", nullptr },
        { "the longest tag, and one longer", u"a<br />b<br  />c", u"a\nb<br  />c", nullptr },
        { "unknown entities stay", u"&copy; AT&T &amp", u"&copy; AT&T &amp", nullptr },
        { "invalid numbers stay", u"&#0;&#xD800;&#;&#x;&#12a;&#1114112;&#+5;",
            u"&#0;&#xD800;&#;&#x;&#12a;&#1114112;&#+5;", nullptr },
        { "entity inside bold", u"<b>R&amp;D</b>", u"R&D", u"111" },
        { "empty", u"", u"", u"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TReportRichText rich = ReportRichText::Parse(QString::fromUtf16(c.Markup));
        EXPECT_EQ(rich.Text, QString::fromUtf16(c.Text));
        // Without a mask the expected zeros take their number from the parsed text, which the line
        // above has compared already. A character beyond the 16-bit range, such as U+1F600, counts
        // as two.
        EXPECT_EQ(formatMask(rich), c.Mask ? QString::fromUtf16(c.Mask) : QString(rich.Text.size(), u'0'));
        expectWellFormedRuns(rich);
    }
}

TEST(ReportMarkup, EscapedValuesReadBackAsTheirOwnText)
{
    // The second value already looks escaped. Its "&amp;" must return as five characters and its
    // "&#65;" must not turn into "A", so Escape has to replace ampersands as well as brackets.
    for (const QString &value : { u"<b>x</b>"_s, u"R&D &amp; <br> &#65;"_s, u"Öztürk, Anna"_s, QString() }) {
        SCOPED_TRACE(value.toStdString());
        const TReportRichText rich = ReportRichText::Parse(ReportRichText::Escape(value));
        EXPECT_EQ(rich.Text, value);
        EXPECT_EQ(formatMask(rich), QString(value.size(), u'0'));
    }
}

// Markup that closes nothing is read in one pass: each "<" and "&" looks ahead only as far as
// the longest tag or entity reaches. Two million of each, which a search to the end of the text
// from each of them takes minutes over, are read as written well within the bound.
TEST(ReportMarkup, BracketsAndAmpersandsThatCloseNothingAreReadInOnePass)
{
    QString markup;
    markup.reserve(4'000'010);
    for (int i = 0; i < 2'000'000; ++i)
        markup += u"<&"_s;
    // The last "<" and "&" of the loop now have a ">" and a ";" within reach, yet what lies
    // between is no tag or entity, so they stay text. The "<b>" itself is read and never closed.
    markup += u"<b>x;"_s; // a closing bracket and semicolon at the very end
    QElapsedTimer timer;
    timer.start();
    const TReportRichText rich = ReportRichText::Parse(markup);
    EXPECT_LT(timer.elapsed(), 20'000) << "milliseconds";
    // Of 4,000,005 characters the three of "<b>" vanish, which leaves the 4,000,000 from the loop
    // and "x;", both bold.
    EXPECT_EQ(rich.Text.size(), 4'000'002);
    EXPECT_TRUE(rich.Text.startsWith(u"<&<&"_s));
    EXPECT_TRUE(rich.Text.endsWith(u"<&x;"_s));
    EXPECT_EQ(formatMask(rich), QString(4'000'000, u'0') + u"11"_s);
}

namespace {

QString markupPage(const QString &items)
{
    // The items go in unescaped, so they must be well-formed XML, with markup brackets written as
    // entities or inside CDATA.
    return u"<report version=\"1\"><variable name=\"Name\" type=\"text\">O'Brien</variable>"
           u"<page width=\"100\" height=\"60\" marginLeft=\"10\" marginTop=\"10\"><band "
           u"height=\"40\">%1</band>"
           u"</page></report>"_s.arg(items);
}

// The pointer leads into the item list of the first page and holds only while that list is
// unchanged. A helper that returns a value cannot use ASSERT, so it records a failure and returns
// null, and callers must check before they dereference.
const TPreparedItem *itemNamed(const TPreparedReport &prepared, const QString &name)
{
    for (const TPreparedItem &item : prepared.Pages.first().Items)
        if (item.Name == name)
            return &item;
    ADD_FAILURE() << "no item " << name.toStdString();
    return nullptr;
}

} // namespace

// Markup counts only in texts marked html; values of expressions are text even there, and a
// text edited in the preview is read again.
TEST(ReportMarkup, OnlyTextsMarkedHtmlReadTheirMarkup)
{
    TReport report;
    // Two decodings follow each other here. XML turns "&lt;b&gt;" into "<b>", which the markup
    // reader then takes as a tag where html is set. CDATA skips the first step, so its "&amp;"
    // reaches the markup reader intact. In Plain, "&amp;amp;" is decoded once and ends as "&amp;".
    report.LoadFromText(markupPage(
        u"<text name=\"Html\" width=\"80\" height=\"6\" html=\"true\">Minuten  (Gesamtdauer der Fahrstunden "
        u"&lt;b&gt;aller&lt;/b&gt; Fahrlehrer)</text>"
        u"<text name=\"Cdata\" top=\"6\" width=\"80\" height=\"6\" html=\"true\"><![CDATA[<i>[Name]</i> "
        u"&amp; "
        u"Co]]></text>"
        u"<text name=\"Plain\" top=\"12\" width=\"80\" height=\"6\">&lt;b&gt;aller&lt;/b&gt; &amp;amp;</text>"
        u"<text name=\"Value\" top=\"18\" width=\"80\" height=\"6\" html=\"true\">&lt;u&gt;[Name]&lt;/u&gt;</text>"_s));
    // Replaces the template's value before Prepare with one that contains a tag and an ampersand,
    // to show that neither is read as markup.
    report.SetVariable(u"Name"_s, TReportValue::FromText(u"<b>Müller & Söhne</b>"_s));
    TPreparedReport prepared = report.Prepare();

    const TPreparedItem *html = itemNamed(prepared, u"Html"_s);
    ASSERT_TRUE(html);
    EXPECT_EQ(html->Lines, QStringList { u"Minuten  (Gesamtdauer der Fahrstunden aller Fahrlehrer)"_s });
    ASSERT_EQ(html->Runs.size(), 3);
    // The text before the bold word is 38 characters long, both blanks after "Minuten" included,
    // and "aller" has 5. The flags stand in the order bold, italic, underlined.
    EXPECT_EQ(html->Runs.at(1), (TReportTextRun { 38, 5, true, false, false }));

    const TPreparedItem *cdata = itemNamed(prepared, u"Cdata"_s);
    ASSERT_TRUE(cdata);
    EXPECT_EQ(cdata->Lines, QStringList { u"<b>Müller & Söhne</b> & Co"_s });
    ASSERT_EQ(cdata->Runs.size(), 2);
    EXPECT_TRUE(cdata->Runs.first().Italic && !cdata->Runs.first().Bold);
    // The italic run covers the whole inserted value, its literal "<b>" and "</b>" counted: 3 + 6
    // + 3 + 5 + 4 = 21. The second run is the plain " & Co".
    EXPECT_EQ(cdata->Runs.first().Length, 21);

    const TPreparedItem *plain = itemNamed(prepared, u"Plain"_s);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Lines, QStringList { u"<b>aller</b> &amp;"_s });
    // A text not marked html has no runs at all, whereas Parse gives even text without tags one
    // unformatted run.
    EXPECT_TRUE(plain->Runs.isEmpty());

    const TPreparedItem *value = itemNamed(prepared, u"Value"_s);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->Lines, QStringList { u"<b>Müller & Söhne</b>"_s });
    EXPECT_EQ(value->Runs, (QList<TReportTextRun> { { 0, 21, false, false, true } }));

    // The preview's in-place editor changes the markup, which is read again.
    const int index = static_cast<int>(html - prepared.Pages.first().Items.data());
    // The item keeps its html mark, so the new string is parsed: "neu " fills 0 to 3 and the
    // italic word starts at 4.
    prepared.SetItemText(0, index, u"neu <i>kursiv</i>"_s);
    EXPECT_EQ(prepared.PageTexts(0).at(index), u"neu kursiv"_s);
    EXPECT_EQ(prepared.Pages.first().Items[index].Runs,
        (QList<TReportTextRun> { { 0, 4, false, false, false }, { 4, 6, false, true, false } }));

    // Saved with the template and read again.
    const QString saved = report.SaveToText();
    // The edit above changed the prepared report, not the template, so the saved text still holds
    // the original wording, with its tags escaped for XML.
    EXPECT_TRUE(saved.contains(u"html=\"true\">Minuten  (Gesamtdauer der Fahrstunden &lt;b&gt;aller"_s))
        << saved.toStdString();
    TReport again;
    again.LoadFromText(saved);
    EXPECT_EQ(again.SaveToText(), saved);
}

// A text with markup breaks as the same text without markup where its runs have the item's
// font, and where they are bold each line still fits the width in its own fonts.
TEST(ReportMarkup, WrapsInTheFontsOfItsRuns)
{
    const QString words = u"Die Fahrschülerin übernimmt die Kosten der Prüfung und der Anmeldung "
                          u"vollständig und fristgerecht, auch  mit  doppelten Blanks"_s;
    TReportFont font;
    font.Size = 8;
    const double width = 37;
    // The words contain no bracket or ampersand, so parsing leaves them unchanged in a single run,
    // and both ways of breaking must agree.
    const TReportRichText plain = ReportRichText::Parse(words);
    QStringList lines;
    for (const auto &[start, length] : ReportTextMetrics::BreakRichLines(plain, font, width, true))
        lines.append(plain.Text.mid(start, length));
    EXPECT_EQ(lines, ReportTextMetrics::BreakLines(words, font, width, true));

    QString marked = words;
    marked.replace(u"Kosten der Prüfung"_s, u"<b>Kosten der Prüfung</b>"_s)
        .replace(u"vollständig"_s, u"<b><i>vollständig</i></b>"_s);
    // No blank precedes the long word, so it joins "Blanks" into one unbreakable piece that starts
    // in the plain font and goes on in bold.
    marked += u"<b>Überlangeswortohneblanksdasnichtpasst</b>"_s;
    const TReportRichText rich = ReportRichText::Parse(marked);
    const auto ranges = ReportTextMetrics::BreakRichLines(rich, font, width, true);
    // Makes sure the text really wraps; with one or two lines the checks below would show little.
    ASSERT_GE(ranges.size(), 4);
    QString joined;
    for (const auto &[start, length] : ranges) {
        double measured = 0;
        for (const TReportTextRun &run : rich.Runs) {
            // Cuts the run to the part inside this line. For a line from 30 to 41 and a run from
            // 38 to 43 that is 38 to 41; a run outside the line gives from >= to and is skipped.
            const qsizetype from = std::max(start, run.Start);
            const qsizetype to = std::min(start + length, run.Start + run.Length);
            if (from < to)
                measured += ReportTextMetrics::TextWidth(
                    ReportRichText::FontOf(font, run), rich.Text.mid(from, to - from));
        }
        EXPECT_LE(measured, width) << rich.Text.mid(start, length).toStdString();
        // Ranges may leave out the blanks at a break, so the joined lines are compared with the
        // text after removing blanks from both.
        joined += rich.Text.mid(start, length);
    }
    // Lines break at blanks or inside the over-long word only.
    EXPECT_EQ(QString(joined).remove(u' '), QString(rich.Text).remove(u' '));

    // Without wrapping, lines end at line ends only.
    const TReportRichText breaks = ReportRichText::Parse(u"<b>a</b><br>b\nc"_s);
    // The text is "a\nb\nc", and the ranges skip the line ends at 1 and 3. The tiny width of 1
    // must have no effect while wrapping is off.
    EXPECT_EQ(ReportTextMetrics::BreakRichLines(breaks, font, 1, false),
        (QList<std::pair<qsizetype, qsizetype>> { { 0, 1 }, { 2, 1 }, { 4, 1 } }));
}
