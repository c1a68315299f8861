// The school's forms with the data the print dialogs hand over at the edges: rows that only
// fill the form, address parts left empty, certificates printed blank. What is not there
// stays blank: no "0 min", no stray comma, no date of day 0.
#include "DataModules/u_ReportFunctions.h"
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportSampleData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both tests get their templates and samples through here. A file that can't be opened is recorded
// as a test failure and yields an empty byte array, so the caller carries on with empty text
// instead of stopping at this point.
QByteArray readReportFile(const QString &name)
{
    // STANDARD_REPORTS_DIR has to be a string literal, because it is joined to the slash at
    // compile time. The name is relative to that directory and may hold a subdirectory, as
    // "Samples/…" does.
    QFile file(QStringLiteral(STANDARD_REPORTS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return {};
    }
    return file.readAll();
}

// Runs a template from file to finished pages: load the text, apply the JSON data, lay it out. The
// data must be applied before Prepare, since the pages returned are built from it. An EReportError
// is not caught here; both tests catch it around their call, so that one broken form is reported
// and the loop goes on.
TPreparedReport prepared(const QString &templateFile, const QByteArray &json)
{
    TReport report;
    report.LoadFromText(QString::fromUtf8(readReportFile(templateFile)));
    // The JSON has two parts in these tests: "variables" with single values and "datasets" with
    // named lists of rows. A date is written as an object such as {"date": "2024-02-29"}, while a
    // plain 0 stands for a date that is not set.
    const TReportSampleData data = TReportSampleData::FromJson(json);
    data.ApplyTo(report);
    return report.Prepare();
}

// The texts of all pages, one entry per printed text (its lines joined by blanks).
QStringList renderedTexts(const QString &templateFile, const QByteArray &json)
{
    const TPreparedReport pages = prepared(templateFile, json);
    QStringList texts;
    // Texts are appended page by page, so a search over the result covers the whole document and
    // not just its first page.
    for (int page = 0; page < pages.PageCount(); ++page)
        texts += pages.PageTexts(page);
    return texts;
}

class FormTemplates : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The functions have to be registered before a
    // form that calls them is prepared.
    static void SetUpTestSuite() { RegisterReportFunctions(); }
};

// Each case is checked from two sides: no printed text may match the filler pattern, and each
// expected text must turn up somewhere. The second check matters because a form that printed
// nothing at all would pass the first one.
TEST_F(FormTemplates, WhatIsNotThereStaysBlank)
{
    // Two lessons and the empty rows the daily record appends up to its line count.
    QByteArray tagesnachweis
        = R"({"variables": {"Datum": {"date": "2024-02-29"}, "Fahrschule": "Fahrschule Sonnenschein",
        "Fahrlehrer": "Weiß, Jörg", "IsStunden": true, "IsZeitraum": false},
        "datasets": {"Tagesnachweis": [
          {"Fahrschueler": "O'Brien, Sean", "Taetigkeit": "Übungsstunde", "Klasse": "B", "ZeitVon": "08:00",
           "ZeitBis": "08:45", "Dauer": 45, "DauerSonstiges": 0},
          {"Fahrschueler": "", "Taetigkeit": "Unterricht", "Klasse": "", "ZeitVon": "09:00",
           "ZeitBis": "10:30", "Dauer": 0, "DauerSonstiges": 90})";
    // Two lessons and sixteen empty rows make eighteen rows, and "18" is among the texts the case
    // expects. The empty rows carry 0 for both durations, so the sums stay at 45 and 90 minutes.
    for (int i = 0; i < 16; ++i)
        tagesnachweis
            += R"(, {"Fahrschueler": "", "Taetigkeit": "", "Klasse": "", "ZeitVon": "", "ZeitBis": "",
            "Dauer": 0, "DauerSonstiges": 0})";
    // Closes the row array, the "datasets" object and the outer object. The text above is left
    // open until here so that the loop can append its rows; a row added after this point would
    // make the JSON invalid.
    tagesnachweis += "]}}";

    const struct
    {
        const char *name;
        QString templateFile;
        QByteArray json;
        // Parts of texts, not whole ones. They also pin down how gaps close up: with no street the
        // suffix "Hinterhaus" is left out and the name is followed by "Ulm", and with no town the
        // school's address ends in "89073" without a comma or dot.
        QStringList present;
    } cases[] = {
        { "daily record with empty rows", u"17300_Tagesnachweis.xml"_s, tagesnachweis,
            { u"O'Brien, Sean"_s, u"45"_s, u"90"_s, u"45 min"_s, u"90 min"_s, u"18"_s } },
        { "confirmation without street suffix and town", u"17600_Bestaetigung.xml"_s,
            R"({"datasets": {"Bestätigung": [{"Anrede": "", "Vorname": "Zoë", "Nachname": "Müller-O'Neill",
                "Geburtsname": "", "Strasse": "Hauptstr. 1", "StrasseZusatz": "", "PLZ": "89073", "Ort": "",
                "Geburtsdatum": 0, "Datum": {"date": "2024-02-29"}, "ZeitVon": {"date": "1899-12-30T16:30:00"},
                "ZeitBis": 0, "Klassen": 32, "FahrschuleName": "Fahrschule Süd", "FahrschuleStrasse": "",
                "FahrschulePLZ": "89231", "FahrschuleOrt": "Neu-Ulm", "FahrschuleTelefon": "0731 98 76 54",
                "FahrschuleEMail": ""}]}})",
            { u"Zoë Müller-O'Neill Hauptstr. 1 89073"_s, u"von 16:30 Uhr"_s, u"Fahrschule Süd"_s,
                u"89231 Neu-Ulm Telefon 0731 98 76 54"_s } },
        { "confirmation with the town only", u"17600_Bestaetigung.xml"_s,
            R"({"datasets": {"Bestätigung": [{"Anrede": "Herr", "Vorname": "Jörg", "Nachname": "Weiß",
                "Geburtsname": "", "Strasse": "", "StrasseZusatz": "Hinterhaus", "PLZ": "", "Ort": "Ulm",
                "Geburtsdatum": {"date": "2006-02-28"}, "Datum": {"date": "2024-02-29"}, "ZeitVon": 0,
                "ZeitBis": 0, "Klassen": 0, "FahrschuleName": "Fahrschule Mitte", "FahrschuleStrasse":
                "Karlstraße 4", "FahrschulePLZ": "", "FahrschuleOrt": "Ulm", "FahrschuleTelefon": "",
                "FahrschuleEMail": "info@mitte.de"}]}})",
            { u"Herr Jörg Weiß  Ulm"_s, u"geboren am 28.02.2006,"_s,
                u"Karlstraße 4 · Ulm info@mitte.de"_s } },
        { "blank first-aid certificate", u"17800_TeilnahmeEH.xml"_s,
            R"({"datasets": {"TeilnahmebescheinigungEH": [{"SchuelerAnrede": "", "SchuelerVorname": "",
                "SchuelerNachname": "", "SchuelerGeburtsdatum": 0, "Ausbildungsleiter": "", "DatumVon": 0,
                "DatumBis": 0, "Lehrgangsdatum": 0, "Lehrgangsort": "", "FahrschuleName": "",
                "FahrschuleStrasse": "", "FahrschulePLZ": "", "FahrschuleOrt": "", "FahrschuleTelefon": "",
                "FahrschuleEMail": ""}]}})",
            { u"Ort, Datum"_s, u"Stempel der ausbildenden Stelle"_s } },
        { "course certificate with one day and no date of handing over", u"17804_TeilnahmeFSB96.xml"_s,
            R"({"datasets": {"TeilnahmebescheinigungFSB96": [{"SchuelerName": "Öztürk, Ayşe",
                "SchuelerVorname": "Ayşe", "SchuelerNachname": "Öztürk", "SchuelerGeburtsdatum": 0,
                "SchuelerGeburtsort": "", "DatumVon": {"date": "2024-04-06"}, "DatumBis": {"date": "2024-04-06"},
                "Aushaendigungsort": "Ulm", "Aushaendigungsdatum": 0, "FahrschuleName": "Fahrschule Gößwein",
                "FahrschuleStrasse": "Münsterplatz 3", "FahrschulePLZ": "89073", "FahrschuleOrt": "",
                "FahrschuleTelefon": "", "FahrschuleEMail": ""}]}})",
            { u"Öztürk, Ayşe"_s, u"06.04.2024"_s, u"Ulm"_s, u"Stempel der Fahrschule"_s,
                u"Fahrschule Gößwein"_s, u"Münsterplatz 3 · 89073"_s } },
        { "blank B196 certificate", u"17806_TeilnahmeFSB196.xml"_s,
            R"({"datasets": {"TeilnahmebescheinigungFSB196": [{"SchuelerName": "", "SchuelerVorname": "",
                "SchuelerNachname": "", "SchuelerGeburtsdatum": 0, "SchuelerGeburtsort": "", "DatumVon": 0,
                "DatumBis": 0, "FuehrerscheinNr": "", "Aushaendigungsort": "", "Aushaendigungsdatum": 0,
                "FahrschuleName": "", "FahrschuleStrasse": "", "FahrschulePLZ": "", "FahrschuleOrt": "", "FahrschuleTelefon": "",
                "FahrschuleEMail": ""}]}})",
            { u"Führerscheinnummer"_s, u"Geburtsort"_s } },
        { "blank B197 certificate", u"17807_TeilnahmeFSB197.xml"_s,
            R"({"datasets": {"TeilnahmebescheinigungFSB197": [{"SchuelerName": "", "SchuelerVorname": "",
                "SchuelerNachname": "", "SchuelerGeburtsdatum": 0, "SchuelerGeburtsort": "",
                "DatumAusbildungVon": 0, "DatumAusbildungBis": 0, "Theoriestunden": 0, "DatumPraxisfahrt": 0,
                "Aushaendigungsort": "", "Aushaendigungsdatum": 0, "FahrschuleName": "", "FahrschuleStrasse": "",
                "FahrschulePLZ": "", "FahrschuleOrt": "", "FahrschuleTelefon": "",
                "FahrschuleEMail": ""}]}})",
            { u"Theoriestunden (à 45 Minuten)"_s, u"Datum der Praxisfahrt"_s } },
    };
    // Filler a form must not print: a zero, a day-0 date, a comma, "bis" or a separator dot
    // with nothing before it, a blank before a comma, a separator dot with nothing after it.
    static const QRegularExpression filler(
        u"^0( min)?$|30\\.12\\.1899|^\\s*[,·]|\\s,|^\\s*bis\\s|[,·]\\s*$|\\(\\)"_s,
        QRegularExpression::MultilineOption);
    // The pattern above works on single lines, as MultilineOption lets ^ and $ match at line
    // breaks too. "0 min" is caught but "90 min" is not, because the zero must start the line.
    // 30.12.1899 is what a date value of 0 turns into when printed; a time such as 16:30 is stored
    // on that same day, so only its time part may show. Empty brackets count as filler as well.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        // A form that fails to load or prepare is reported under its case name, and the remaining
        // cases still run.
        try {
            texts = renderedTexts(c.templateFile, c.json);
        } catch (const EReportError &e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        // EXPECT and not ASSERT, so one run lists each offending text of a form along with the
        // texts that are missing.
        for (const QString &text : texts)
            EXPECT_FALSE(filler.match(text).hasMatch()) << "\"" << text.toStdString() << "\"";
        // It is enough that one text contains the expected part. On failure the message shows all
        // printed texts, separated by "|", which tells a missing value from one that was formatted
        // differently.
        for (const QString &expected : c.present)
            EXPECT_TRUE(std::any_of(
                texts.cbegin(), texts.cend(), [&](const QString &t) { return t.contains(expected); }))
                << expected.toStdString() << "\nin: " << texts.join(u"|"_s).toStdString();
    }
}

// The school's letterhead on every form that has one (invoices and contracts from the variables
// their callers set): a long branch name takes two lines, bottom-aligned above the address,
// and neither runs into the logo or the rule below; an invoice's sender line above the window
// address keeps it whole.
TEST_F(FormTemplates, LongSchoolNameFitsTheLetterhead)
{
    // The ampersand, the apostrophe and the dash are part of the check: the printed lines are
    // later compared with this string, so a character lost or escaped on the way from the JSON to
    // the page would show.
    const QString longName = u"Fahrschule Müller-Lüdenscheidt & O'Brien – Zweigstelle Neu-Ulm"_s;
    const QStringList forms { u"17100_BescheinigungPraxis"_s, u"17102_BescheinigungPraxisBus"_s,
        u"17104_BescheinigungTheorie"_s, u"17106_BescheinigungKompakt"_s, u"17108_BescheinigungMofa"_s,
        u"17600_Bestaetigung"_s, u"17800_TeilnahmeEH"_s, u"17802_TeilnahmeLSM"_s, u"17804_TeilnahmeFSB96"_s,
        u"17806_TeilnahmeFSB196"_s, u"17807_TeilnahmeFSB197"_s, u"16206_Rechnung"_s,
        u"16207_Abschlussrechnung"_s, u"30100-1_AllgemeineGeschaeftsbedingungen"_s,
        u"30100-2_Ausbildungsvertrag"_s };
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        // The form's sample with the long name in every row that carries one.
        QJsonObject sample
            = QJsonDocument::fromJson(readReportFile(u"Samples/"_s + form + u".json"_s)).object();
        // Qt's JSON classes hand out copies. A changed row must therefore be written back to its
        // array, the array to its dataset, the datasets to the sample; leave out one step and the
        // form is silently tested with its original short name.
        QJsonObject datasets = sample.value(u"datasets"_s).toObject();
        for (auto set = datasets.begin(); set != datasets.end(); ++set) {
            QJsonArray rows = set.value().toArray();
            for (auto row = rows.begin(); row != rows.end(); ++row) {
                QJsonObject fields = row->toObject();
                // Only fields that exist are replaced. Adding the name to other rows would give
                // the form data that its sample does not have.
                if (fields.contains(u"FahrschuleName"_s))
                    fields.insert(u"FahrschuleName"_s, longName);
                *row = fields;
            }
            *set = rows;
        }
        sample.insert(u"datasets"_s, datasets);
        // invoices and contracts take the letterhead from variables
        QJsonObject variables = sample.value(u"variables"_s).toObject();
        if (variables.contains(u"Filiale_Name"_s))
            variables.insert(u"Filiale_Name"_s, longName);
        sample.insert(u"variables"_s, variables);

        TPreparedReport report;
        try {
            report = prepared(form + u".xml"_s, QJsonDocument(sample).toJson());
        } catch (const EReportError &e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        // Guards the access to the first page below. Unlike the failure in the catch block, a
        // failed ASSERT ends the whole test, so the forms after this one are not checked.
        ASSERT_GE(report.PageCount(), 1);
        const auto &items = report.Pages.first().Items;
        // Finds the first item of that name on the first page, or cend() if there is none. The
        // iterators point into report, which must stay unchanged while they are in use.
        const auto named = [&](const QString &name) {
            return std::find_if(
                items.cbegin(), items.cend(), [&](const TPreparedItem &item) { return item.Name == name; });
        };
        // The forms name their letterhead items in two ways, "Briefkopf" or "Fahrschule". The item
        // found here decides which address item belongs to it.
        const bool briefkopf = named(u"Briefkopf"_s) != items.cend();
        const auto name = named(briefkopf ? u"Briefkopf"_s : u"Fahrschule"_s);
        const auto address = named(briefkopf ? u"BriefkopfAnschrift"_s : u"FahrschuleAnschrift"_s);
        const auto logo = named(u"Logo"_s);
        // These three iterators are dereferenced below, so a missing item has to end the test
        // here.
        ASSERT_NE(name, items.cend());
        ASSERT_NE(address, items.cend());
        ASSERT_NE(logo, items.cend());

        // Joining the lines with a blank must give back the full name, which proves that wrapping
        // broke it between words and cut nothing off. Exactly two lines are required: on one line
        // the form would not have been tested with a wrapped name.
        EXPECT_EQ(name->Lines.join(u' '), longName);
        EXPECT_EQ(name->Lines.size(), 2);
        EXPECT_EQ(name->VAlign, TReportVAlign::Bottom);
        // Line count times line height must fit the box, and below each line must fit its width.
        // Together they show that the text stays inside its rectangle, which the comparisons of
        // rectangles that follow rely on.
        EXPECT_LE(name->Lines.size() * ReportTextMetrics::LineHeight(name->Font), name->Rect.height());
        for (const QString &line : name->Lines)
            EXPECT_LE(ReportTextMetrics::TextWidth(name->Font, line), name->Rect.width())
                << line.toStdString();
        EXPECT_LE(name->Rect.right(), logo->Rect.left());
        EXPECT_LE(name->Rect.bottom(), address->Rect.top());
        EXPECT_LE(
            address->Lines.size() * ReportTextMetrics::LineHeight(address->Font), address->Rect.height());
        // This item decides the path: where it exists, its own fit and its place below the address
        // are checked and the search for the rule is skipped.
        const auto sender = named(u"Absender"_s);
        if (sender != items.cend()) {
            EXPECT_TRUE(sender->Lines.join(u' ').startsWith(longName));
            EXPECT_LE(
                sender->Lines.size() * ReportTextMetrics::LineHeight(sender->Font), sender->Rect.height());
            for (const QString &line : sender->Lines)
                EXPECT_LE(ReportTextMetrics::TextWidth(sender->Font, line), sender->Rect.width())
                    << line.toStdString();
            EXPECT_LE(address->Rect.bottom(), sender->Rect.top());
            continue; // the invoices have no rule under the letterhead
        }
        // The rule under the letterhead is the first line below the address.
        const auto rule = std::find_if(address, items.cend(),
            [](const TPreparedItem &item) { return item.ItemType == TPreparedItem::Type::Line; });
        // The search starts at the address and follows the order of the items, not their position
        // on the page. It relies on the rule coming after the address in that order and on no
        // other line standing between them.
        ASSERT_NE(rule, items.cend());
        EXPECT_LE(address->Rect.bottom(), rule->Rect.top());
    }
}

} // namespace
