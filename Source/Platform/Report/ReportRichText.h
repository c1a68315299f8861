#pragma once
// Texts with simple markup for text items marked html="true": bold, italic and
// underlined runs and a few entities, turned into the plain text that is printed and
// the formats of its runs. Layout and painter break and draw it like a plain text.
#include "Platform/Report/ReportTemplate.h"

#include <QList>
#include <QString>

/// The format of a run of a text without markup, on top of its item's font.
struct TReportTextRun
{
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const TReportTextRun &) const = default;
    bool SameFormat(const TReportTextRun &other) const
    {
        return Bold == other.Bold && Italic == other.Italic && Underline == other.Underline;
    }
};

struct TReportRichText
{
    /// The text as printed: tags removed, entities replaced, line ends as LF.
    QString Text;
    /// Runs covering Text from its start to its end, in order; neighbours differ in format.
    /// Empty for an empty text.
    QList<TReportTextRun> Runs;
};

namespace ReportRichText {

/// Reads markup: <b>, <i> and <u> with their closing tags (in either case, nested; a
/// format runs to the end when its tag is not closed, a closing tag without its opening
/// tag is dropped), <br> (also <br/>, <br />) as a line break, and the entities &amp;
/// &lt; &gt; &quot; &apos; &nbsp; and &#N; &#xH;. Everything else, other tags and
/// unknown entities among it, stays as written: a "<" that opens none of these tags is
/// printed. Blanks and line ends are kept as in plain texts (CR LF and CR become LF).
/// One pass, linear in the text: a "<" or "&" looks no further than the longest tag or
/// entity reaches for its end (texts come from templates of exchange files and packages).
TReportRichText Parse(const QString &markup);

/// The markup that Parse reads back as text: &, < and > as entities. Values of
/// expressions enter texts with markup through it, so data never formats a text.
QString Escape(const QString &text);

/// The font of a run: the item's font with the run's formats added.
TReportFont FontOf(const TReportFont &base, const TReportTextRun &run);

} // namespace ReportRichText
