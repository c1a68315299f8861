/*
 * Tests loading and saving of report templates. Templates come from files or from short XML bodies
 * that page() completes, go through LoadFromText and are then compared as saved text, as objects
 * found by name or by the error they raise. A successful load replaces what the report held, while
 * a failed one must leave it as it was. The cases are tables run in a loop, with SCOPED_TRACE
 * naming the failing row.
 */
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportError.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Wraps body in the smallest template the loader takes, a version and one page, so that a case
// shows only the part it is about.
QString page(const QString &body)
{
    return u"<report version=\"1\"><page>%1</page></report>"_s.arg(body);
}

} // namespace

TEST(ReportTemplate, SavesTheCanonicalTextByteForByte)
{
    // The file itself must be in the form that SaveToText writes, since one different blank or
    // attribute order fails the comparison.
    const QString text = TestTemplate(u"Rechnung.xml"_s);
    TReport report;
    report.LoadFromText(text);
    EXPECT_EQ(report.SaveToText().toStdString(), text.toStdString());
    const QString liste = TestTemplate(u"Liste.xml"_s);
    // The same report is loaded again, so anything left over from the first template would show up
    // in the saved text.
    report.LoadFromText(liste);
    EXPECT_EQ(report.SaveToText().toStdString(), liste.toStdString());
}

TEST(ReportTemplate, KeepsVariablesOfEveryTypeAndChangedSwitches)
{
    TReport report;
    // The text holds what XML or the expression syntax could change: two blanks in a row, a line
    // break, doubled brackets and escaped angle brackets.
    report.LoadFromText(page(
        u"<subreport name=\"Teil\"/><band name=\"Kopf\" height=\"5\">"
        "<text name=\"Hinweis\" width=\"50\" height=\"5\">Text  mit\nZeilen [[und]] &lt;Zeichen&gt;</text>"
        "<picture name=\"Logo\" width=\"10\" height=\"10\" fit=\"stretch\"/></band>"_s));
    report.SetVariable(u"Text"_s, TReportValue::FromText(u"O'Brien & \"Söhne\""_s));
    report.SetVariable(u"Zahl"_s, TReportValue::FromInteger(-42));
    report.SetVariable(u"Bruch"_s, TReportValue::FromFloat(0.1));
    // Raw -12345 is -1.2345, so all four decimals of the currency have to survive.
    report.SetVariable(u"Geld"_s, TReportValue::FromCurrency(Currency::FromRaw(-12345)));
    report.SetVariable(u"Tag"_s, TReportValue::FromDateTime(EncodeDate(2024, 2, 29)));
    report.SetVariable(u"Zeit"_s, TReportValue::FromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 7)));
    report.SetVariable(u"Ja"_s, TReportValue::FromBoolean(true));
    report.SetVariable(u"Nichts"_s, TReportValue());
    report.SetVariable(QString(), TReportValue::FromInteger(1)); // ignored
    // Visible is switched off after loading, so the false value can reach the second report only
    // through the saved text.
    report.FindObject(u"Teil"_s)->Visible = false;
    const QString saved = report.SaveToText();

    TReport again;
    again.LoadFromText(saved);
    // Saving the reloaded report must give the same text, so nothing is lost or added on the way.
    EXPECT_EQ(again.SaveToText(), saved);
    // The names are expected in the order in which they were set, and the variable with the empty
    // name is missing.
    EXPECT_EQ(again.VariableNames(),
        (QStringList {
            u"Text"_s, u"Zahl"_s, u"Bruch"_s, u"Geld"_s, u"Tag"_s, u"Zeit"_s, u"Ja"_s, u"Nichts"_s }));
    for (const QString &name : report.VariableNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(again.Variable(name), report.Variable(name));
    }
    EXPECT_FALSE(again.FindObject(u"Teil"_s)->Visible);
    // Found by "hinweis" although the template says "Hinweis": the lookup ignores case. The
    // static_cast does no check and relies on the template declaring this name as a text.
    const auto *hint = static_cast<const TReportTextItem *>(again.FindObject(u"hinweis"_s));
    // Source is the text before evaluation: the XML escapes are resolved, but the doubled brackets
    // are still there.
    EXPECT_EQ(hint->Text.Source(), u"Text  mit\nZeilen [[und]] <Zeichen>"_s);
    EXPECT_EQ(static_cast<const TReportPictureItem *>(again.FindObject(u"Logo"_s))->Fit, TReportFit::Stretch);
}

TEST(ReportTemplate, RefusesFaultyTemplatesAndKeepsThePreviousOne)
{
    const struct
    {
        const char *name;
        QString text;
        QString message;
    } cases[] = {
        { "empty", u"  "_s, u"Die Berichtsvorlage ist leer."_s },
        { "not XML", u"<report version=\"1\">"_s, u"Der Text endet mitten in der Vorlage."_s },
        { "other root", u"<bericht/>"_s, u"beginnt mit dem Element „report“"_s },
        { "no version", u"<report/>"_s, u"fehlt das Attribut „version“"_s },
        { "newer version", u"<report version=\"2\"/>"_s, u"Version 2"_s },
        { "document type with entity",
            u"<!DOCTYPE report [<!ENTITY x \"xxxxxxxx\">]><report version=\"1\">&x;</report>"_s,
            u"Dokumenttyp-Angaben und Entitäten sind nicht erlaubt"_s },
        { "unknown element", page(u"<tabelle/>"_s), u"Das Element „tabelle“ ist in „page“ nicht erlaubt"_s },
        { "unknown attribute", page(u"<band hoehe=\"5\"/>"_s),
            u"Das Element „band“ kennt das Attribut „hoehe“ nicht"_s },
        { "data without row", page(u"<data dataset=\"D\"/>"_s), u"fehlt das Element „row“"_s },
        { "two page headers", page(u"<pageHeader/><pageHeader/>"_s), u"höchstens einen Seitenkopf"_s },
        { "bad number", page(u"<band height=\"5,5\"/>"_s), u"„5,5“ des Attributs „height“"_s },
        { "negative height", page(u"<band height=\"-1\"/>"_s), u"keine erlaubte Zahl"_s },
        { "bad colour", page(u"<band><text color=\"red\"/></band>"_s), u"#rrggbb"_s },
        { "bad flag", page(u"<band visible=\"ja\"/>"_s), u"„true“ oder „false“"_s },
        { "bad choice", page(u"<band><text align=\"links\"/></band>"_s), u"„left“, „center“, „right“"_s },
        { "margins larger than the page",
            u"<report version=\"1\"><page width=\"20\" marginLeft=\"10\" marginRight=\"10\"/></report>"_s,
            u"Ränder"_s },
        { "faulty expression with its line",
            u"<report version=\"1\">\n<page>\n<band>\n<text>[1 +]</text></band></page></report>"_s,
            u"(Zeile 4)"_s },
        { "faulty condition", page(u"<band printIf=\"a ==\"/>"_s), u"Der Ausdruck „a ==“ ist fehlerhaft"_s },
        { "variable value without type",
            u"<report version=\"1\"><variable name=\"V\">x</variable></report>"_s, u"keinen Typ"_s },
        { "variable value of the wrong type",
            u"<report version=\"1\"><variable name=\"V\" type=\"date\">29.02.2024</variable></report>"_s,
            u"passt nicht zum Typ"_s },
        { "sum without a data band", page(u"<band><text>[SUM(1)]</text></band>"_s),
            u"keinen Datenbereich"_s },
        { "sum over a missing band",
            page(u"<data dataset=\"D\"><row/></data><band><text>[SUM(D.A, 'X')]</text></band>"_s),
            u"Datenbereich „X“, den es nicht gibt"_s },
        { "sum in a group condition",
            page(u"<data dataset=\"D\"><group condition=\"SUM(D.A)\"/><row/></data>"_s),
            u"keine Summen erlaubt"_s },
        { "broken picture data", page(u"<band><picture name=\"Logo\">AAAA</picture></band>"_s),
            u"lassen sich nicht lesen"_s },
        { "sub-reports nested too deep",
            page(QString(u"<subreport>"_s).repeated(100) + QString(u"</subreport>"_s).repeated(100)),
            u"zu tief ineinander verschachtelt"_s },
        { "not Base64", page(u"<band><picture name=\"Logo\">**</picture></band>"_s),
            u"kein gültiges Base64"_s },
    };
    TReport report;
    // The band "Bleibt" marks the template that was loaded last without an error.
    report.LoadFromText(page(u"<band name=\"Bleibt\"/>"_s));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReportError([&] { report.LoadFromText(c.text); }, c.message);
        // The band must still be found after every refused text, so a load may not touch the
        // current template before the new one is known to be good.
        EXPECT_NE(report.FindObject(u"Bleibt"_s), nullptr);
    }
}

TEST(ReportTemplate, RefusesPictureNamesThatLeaveThePictureFolder)
{
    // The name of a picture item counts as the picture's name when there is no picture attribute,
    // so ".." is refused there too. In the last case the attribute is present and the slash in the
    // name does no harm.
    const struct
    {
        const char *name;
        QString attributes;
        bool accepted;
    } cases[] = {
        { "plain name", u"name=\"Logo\""_s, true },
        { "name with blank and umlaut", u"name=\"Unterschrift Müller\""_s, true },
        { "parent folder", u"name=\"..\""_s, false },
        { "parent path", u"picture=\"../geheim\""_s, false },
        { "slash", u"picture=\"a/b\""_s, false },
        { "backslash", u"picture=\"..\\\\Windows\\\\x\""_s, false },
        { "absolute path", u"picture=\"/etc/passwd\""_s, false },
        { "drive", u"picture=\"C:logo\""_s, false },
        { "picture attribute wins over the name", u"name=\"a/b\" picture=\"Logo\""_s, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new report for each case keeps an accepted template from affecting the next one.
        TReport report;
        const QString text = page(u"<band><picture %1/></band>"_s.arg(c.attributes));
        if (c.accepted)
            EXPECT_NO_THROW(report.LoadFromText(text));
        else
            ExpectReportError([&] { report.LoadFromText(text); }, u"ist nicht erlaubt"_s);
    }
}
