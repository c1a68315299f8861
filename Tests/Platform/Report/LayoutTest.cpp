/*
 * Lays out report templates with test data and checks the prepared pages: their texts, page
 * breaks, positions and error messages. A test loads a template, binds datasets by name, sets
 * variables where needed and then calls Prepare. The result is read directly from the prepared
 * pages or exported to PDF and read back as text, and the two differ for items that are not
 * printed. Datasets are bound by pointer and belong to the test, so they must live through each
 * Prepare that uses them. The last test reads an object dataset without any report.
 */
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportPainter.h"
#include "ReportTestSupport.h"
#include "TestObjects.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Currency keeps four decimals, so cents are multiplied by 100: 5500 cents become raw 550000,
// which is 55.00.
TReportValue money(int64_t cents)
{
    return TReportValue::FromCurrency(Currency::FromRaw(cents * 100));
}

// The two F rows stand next to each other, so a group on Kategorie meets them as one run. One text
// is long enough to wrap. The amounts add up to 63583 cents, or 635.83. The caller owns the
// dataset and must keep it while a report uses it.
std::unique_ptr<TMemoryDataset> invoiceItems()
{
    auto ds = std::make_unique<TMemoryDataset>(
        u"Rechnungsposten"_s, QStringList { u"Kategorie"_s, u"Buchtext"_s, u"Betrag"_s, u"MwStSatz"_s });
    const struct
    {
        const char16_t *kategorie;
        const char16_t *text;
        int64_t cents;
    } rows[] = {
        { u"G", u"Grundbetrag für die Klasse(n) B", 35000 },
        { u"F", u"Übungsfahrt für Klasse B am 05.03.2024 Dauer: 1 Std. (55,00 €/Std.)", 5500 },
        { u"F",
            u"Überlandfahrt für Klasse B am 12.03.2024 Dauer: 2:10 Std. (65,00 €/Std.), mit einem Text, "
            u"der so lang ist, dass er umbrechen muss und die Zeile wächst",
            14083 },
        { u"P", u"Prüfungsgebühr Theorie", 9000 },
    };
    for (const auto &r : rows)
        ds->AppendRow({ TReportValue::FromText(QString::fromUtf16(r.kategorie)),
            TReportValue::FromText(QString::fromUtf16(r.text)), money(r.cents),
            TReportValue::FromFloat(19) });
    return ds;
}

// Exports into memory, so no file is left behind.
QByteArray pdfOf(const TPreparedReport &prepared)
{
    QBuffer buffer;
    TPdfOptions options;
    options.Title = prepared.Title;
    ExportReportPdf(prepared, &buffer, options);
    return buffer.data();
}

// Reads the prepared pages, not the PDF, and therefore includes items meant for the preview only.
// Pages are joined by the same line break as texts, so a page change can't be seen in the result.
QString allTexts(const TPreparedReport &prepared)
{
    QStringList texts;
    for (int i = 0; i < prepared.PageCount(); ++i)
        texts += prepared.PageTexts(i);
    return texts.join(u'\n');
}

// The page attributes follow the tag name directly and must bring their own leading space. Both
// values go into one arg call, which replaces them in a single pass, so a percent sign in the body
// is not taken for a placeholder.
QString minimalTemplate(const QString &body, const QString &pageAttributes = {})
{
    return u"<report version=\"1\"><page%1>%2</page></report>"_s.arg(pageAttributes, body);
}

// The values depend only on the index, which keeps golden texts stable. Some persons are special:
// number 5 has no birth date and number 7 has an apostrophe in the name.
std::vector<std::unique_ptr<TReportTestPerson>> people(int count)
{
    std::vector<std::unique_ptr<TReportTestPerson>> list;
    for (int i = 1; i <= count; ++i) {
        auto p = std::make_unique<TReportTestPerson>();
        // The number is padded to two digits, so person 4 is "Nachname 04".
        p->Nachname = i == 7 ? u"O'Brien"_s : u"Nachname %1"_s.arg(i, 2, 10, QChar(u'0'));
        p->Vorname = i % 3 == 0 ? u"Jürgen"_s : u"Anna"_s;
        // Month and day stay within 1 to 12 and 1 to 28, so each combination is a valid date.
        // Person 4 gets 05.05.2006.
        p->Geburtsdatum = i == 5 ? 0 : EncodeDate(2006, 1 + i % 12, 1 + i % 28);
        p->Stunden = i;
        // A step of 12.345 per person uses the decimals beyond the cent; person 4 owes raw 493800,
        // which is 49.38.
        p->Offen = Currency::FromRaw(i * 123450);
        p->Sehtest = i % 2 == 0;
        p->Klasse = i % 4 == 0 ? TReportTestPerson::fskA : TReportTestPerson::fskB;
        list.push_back(std::move(p));
    }
    return list;
}

// The pointers are borrowed: the list must outlive every dataset bound to them.
QList<QObject *> objects(const std::vector<std::unique_ptr<TReportTestPerson>> &list)
{
    QList<QObject *> out;
    for (const auto &p : list)
        out.append(p.get());
    return out;
}

} // namespace

TEST(ReportLayout, InvoiceWithGroupsSumsAndPlainStringVariables)
{
    TReport report;
    report.LoadFromText(TestTemplate(u"Rechnung.xml"_s));
    const auto items = invoiceItems();
    report.BindDataset(items.get());
    // The value is handed over as text and not as an expression, so the apostrophe needs no
    // escaping.
    report.SetVariable(u"Nachname"_s, TReportValue::FromText(u"O'Brien"_s));
    report.SetVariable(u"SummeTeilzahlungen"_s, money(20000));
    const TPreparedReport prepared = report.Prepare();
    // Stops the test here if the page count is wrong, before the longer comparison with the golden
    // text.
    ASSERT_EQ(prepared.PageCount(), 1);
    ExpectGoldenText(u"Rechnung"_s, PdfText(pdfOf(prepared)));
}

// Objects of a loaded template can be found by name in any case and changed before Prepare; the
// prepared pages then follow the change.
TEST(ReportLayout, SwitchesSubReportsAndBandsByNameAndCondition)
{
    TReport report;
    report.LoadFromText(TestTemplate(u"Rechnung.xml"_s));
    const auto items = invoiceItems();
    report.BindDataset(items.get());
    ASSERT_NE(report.FindObject(u"teilzahlungen"_s), nullptr);
    EXPECT_EQ(report.FindObject(u"Teilzahlungen"_s)->GetType(), TReportObject::Type::SubReport);
    report.FindObject(u"Teilzahlungen"_s)->Visible = false;
    report.SetVariable(u"Bemerkung"_s, TReportValue::FromText(u"Zahlbar bis 31.03.2024"_s));
    const QString text = PdfText(pdfOf(report.Prepare()));
    EXPECT_FALSE(text.contains(u"Bereits gezahlt"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Bemerkung: Zahlbar bis 31.03.2024"_s)) << text.toStdString();
}

// The same prepared report is read both ways: the preview text is in its pages but not in the PDF
// made from them. The second check looks for the first word alone, so a remnant of the text would
// fail too.
TEST(ReportLayout, NonPrintableItemsShowInPreviewOnly)
{
    TReport report;
    report.LoadFromText(TestTemplate(u"Rechnung.xml"_s));
    const auto items = invoiceItems();
    report.BindDataset(items.get());
    const TPreparedReport prepared = report.Prepare();
    EXPECT_TRUE(allTexts(prepared).contains(u"Vorschau – nicht drucken"_s));
    EXPECT_FALSE(PdfText(pdfOf(prepared)).contains(u"Vorschau"_s));
}

TEST(ReportLayout, PageNumbersTotalsRepeatedHeadersAndPageSums)
{
    // Declared before the dataset, so the persons are destroyed after it.
    const auto list = people(50);
    TObjectListDataset dataset(u"Fahrschüler"_s);
    dataset.BindList(objects(list));
    TReport report;
    report.LoadFromText(TestTemplate(u"Liste.xml"_s));
    report.BindDataset(&dataset);
    const TPreparedReport prepared = report.Prepare();
    ASSERT_EQ(prepared.PageCount(), 3);
    ExpectGoldenText(u"Liste"_s, PdfText(pdfOf(prepared)));
}

// An empty dataset suppresses its header and footer along with its rows. A data band whose dataset
// is not bound is skipped without an error, whereas a field expression naming an unknown dataset
// makes Prepare fail.
TEST(ReportLayout, EmptyAndUnboundDatasetsPrintNothing)
{
    const QString text = minimalTemplate(
        u"<band height=\"5\"><text width=\"50\" height=\"5\">Anfang</text></band>"
        "<data dataset=\"Leer\"><header height=\"5\"><text width=\"50\" height=\"5\">Kopf</text></header>"
        "<row height=\"5\"><text width=\"50\" height=\"5\">[Leer.A]</text></row>"
        "<footer height=\"5\"><text width=\"50\" height=\"5\">Fuß</text></footer></data>"
        "<data dataset=\"Fehlt\"><row height=\"5\"><text width=\"50\" height=\"5\">Zeile</text></row></data>"_s);
    TReport report;
    report.LoadFromText(text);
    TMemoryDataset empty(u"Leer"_s, { u"A"_s });
    report.BindDataset(&empty);
    EXPECT_EQ(allTexts(report.Prepare()), u"Anfang"_s);
}

// The detail must be started again for each master row, after the master has moved. LINE() and
// COUNT() in the detail restart each time, while COUNT('D') in the master footer covers all runs:
// 2 + 0 + 1 = 3. Ben has no detail rows and so gets no detail footer. Footers and the band after
// the data still read the last row, Cem.
TEST(ReportLayout, DetailsRunPerMasterRowAndFootersSeeTheLastRow)
{
    // The detail dataset reads the master's current row, as bound business-object lists do.
    class TDetail : public TReportDataset
    {
    public:
        // Keeps a reference, so the master must outlive this dataset.
        TDetail(const TReportDataset &master)
            : TReportDataset(u"Stunden"_s)
            , FMaster(master)
        {
        }
        QStringList FieldNames() const override { return { u"Datum"_s }; }
        // Builds the rows from the master's current row, so a run started before the master moves
        // would show the previous person's dates. Anna's 2 gives 1 and 2 March.
        void First() override
        {
            FRows.clear();
            const qint64 n = FMaster.FieldValue(u"Anzahl"_s).AsInteger();
            for (qint64 i = 0; i < n; ++i)
                FRows.append(EncodeDate(2024, 3, 1 + int(i)));
            FRecNo = 0;
        }
        void Next() override { ++FRecNo; }
        // True straight after First when the master row asks for no entries.
        bool Eof() const override { return FRecNo >= FRows.size(); }
        int RecNo() const override { return int(FRecNo); }
        // Past the end the value is null, yet the footer has to show the last date. The report
        // therefore can't simply read the field again after the final Next.
        TReportValue FieldValue(const QString &) const override
        {
            return Eof() ? TReportValue() : TReportValue::FromDateTime(FRows.at(FRecNo));
        }

    private:
        const TReportDataset &FMaster;
        QList<TDateTime> FRows;
        qsizetype FRecNo = 0;
    };
    TMemoryDataset master(u"Schüler"_s, { u"Name"_s, u"Anzahl"_s });
    master.AppendRow({ TReportValue::FromText(u"Anna"_s), TReportValue::FromInteger(2) });
    master.AppendRow({ TReportValue::FromText(u"Ben"_s), TReportValue::FromInteger(0) });
    master.AppendRow({ TReportValue::FromText(u"Cem"_s), TReportValue::FromInteger(1) });
    TDetail detail(master);
    const QString text = minimalTemplate(
        u"<data name=\"M\" dataset=\"Schüler\">"
        "<row height=\"5\"><text width=\"80\" height=\"5\">[LINE()]. [Schüler.Name]</text></row>"
        "<data name=\"D\" dataset=\"Stunden\">"
        "<row height=\"5\"><text left=\"10\" width=\"80\" height=\"5\">[LINE()]) "
        "[SaveDateToStr(Stunden.Datum)]</text></row>"
        "<footer height=\"5\"><text left=\"10\" width=\"80\" height=\"5\">[COUNT()] Stunden, zuletzt "
        "[SaveDateToStr(Stunden.Datum)]</text></footer>"
        "</data>"
        "<footer height=\"5\"><text width=\"80\" height=\"5\">Letzter: [Schüler.Name], [COUNT('D')] "
        "Stunden</text></footer>"
        "</data>"
        "<band height=\"5\"><text width=\"80\" height=\"5\">Danach: [Schüler.Name] [SUM(Schüler.Anzahl, 'M')]</text></band>"_s);
    TReport report;
    report.LoadFromText(text);
    report.BindDataset(&master);
    report.BindDataset(&detail);
    EXPECT_EQ(allTexts(report.Prepare()),
        u"1. Anna\n1) 01.03.2024\n2) 02.03.2024\n2 Stunden, zuletzt 02.03.2024\n2. Ben\n3. Cem\n"
        "1) 01.03.2024\n1 Stunden, zuletzt 01.03.2024\nLetzter: Cem, 3 Stunden\nDanach: Cem 3"_s);
}

// The first text is too narrow for its words and grows beyond its 5 mm. The next band has to start
// where the grown one ends, not at its designed position.
TEST(ReportLayout, GrowingTextPushesTheFollowingBandsDown)
{
    const QString text = minimalTemplate(
        u"<band height=\"5\"><text width=\"20\" height=\"5\" wrap=\"true\" grow=\"true\">eins zwei drei vier "
        u"fünf sechs sieben</text></band>"
        "<band height=\"5\"><text name=\"Danach\" width=\"20\" height=\"5\">danach</text></band>"_s);
    TReport report;
    report.LoadFromText(text);
    const TPreparedReport prepared = report.Prepare();
    const auto &items = prepared.Pages.at(0).Items;
    // Must hold before the items are accessed by index.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_GT(items[0].Lines.size(), 2);
    // Compared with a tolerance because the positions are floating-point sums.
    EXPECT_NEAR(items[1].Rect.top(), items[0].Rect.bottom(), 1e-9);
    EXPECT_GT(items[0].Rect.height(), 5.0);
}

// A page of 60 mm holds six bands of 10 mm. Headers never stand alone at the foot of a page:
// they move to the next page with the row after them.
TEST(ReportLayout, HeadersStayWithTheRowAfterThem)
{
    const QString group = u"<group condition=\"T.G\"><header height=\"10\"><text width=\"50\" height=\"5\">"
                          "Gruppe [T.G]</text></header></group>"_s;
    const QString row = u"<row height=\"10\"><text width=\"50\" height=\"5\">Zeile [T.A]</text></row>"_s;
    // The heights decide each case. Group header A and four rows take 50 mm; header B would still
    // fit, but its first row would end at 70. With 45 mm in front, header and row end at 65, and
    // with 35 mm two headers and a row also end at 65. With 40 mm they end at exactly 60 and stay
    // on the page.
    const struct
    {
        const char *name;
        int leadingHeight; // a band before the data
        QString data;
        // Its length is also the number of rows.
        QStringList groups; // the group of each row
        // Empty when everything fits on one page.
        QStringList firstOnPage2;
    } cases[] = {
        { "group header at the foot", 0, group + row, { u"A"_s, u"A"_s, u"A"_s, u"A"_s, u"B"_s, u"B"_s },
            { u"Gruppe B"_s, u"Zeile 5"_s } },
        { "data header at the foot", 45,
            u"<header height=\"10\"><text width=\"50\" height=\"5\">Kopf</text></header>"_s + row,
            { u"A"_s, u"A"_s }, { u"Kopf"_s, u"Zeile 1"_s } },
        { "data and group header at the foot", 35,
            u"<header height=\"10\"><text width=\"50\" height=\"5\">Kopf</text></header>"_s + group + row,
            { u"A"_s }, { u"Kopf"_s, u"Gruppe A"_s, u"Zeile 1"_s } },
        { "header and row fit exactly", 40, group + row, { u"A"_s }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryDataset rows(u"T"_s, { u"G"_s, u"A"_s });
        // Rows are numbered from 1, so the first row of group B is "Zeile 5".
        for (qsizetype i = 0; i < c.groups.size(); ++i)
            rows.AppendRow({ TReportValue::FromText(c.groups.at(i)), TReportValue::FromInteger(i + 1) });
        TReport report;
        // Without margins the whole 60 mm are available to the bands, which the sums in the table
        // rely on.
        report.LoadFromText(minimalTemplate(
            u"<band height=\"%1\"/><data dataset=\"T\">%2</data>"_s.arg(c.leadingHeight).arg(c.data),
            u" height=\"60\" marginTop=\"0\" marginBottom=\"0\""_s));
        report.BindDataset(&rows);
        const TPreparedReport prepared = report.Prepare();
        if (c.firstOnPage2.isEmpty()) {
            EXPECT_EQ(prepared.PageCount(), 1);
            continue;
        }
        ASSERT_EQ(prepared.PageCount(), 2);
        EXPECT_EQ(prepared.PageTexts(1).mid(0, c.firstOnPage2.size()), c.firstOnPage2);
        // A header that moved must not also be left behind on the first page.
        for (const QString &text : c.firstOnPage2)
            EXPECT_FALSE(prepared.PageTexts(0).contains(text)) << text.toStdString();
    }
}

// Three rows must give exactly three pages: no empty page before the first row, and no endless
// search for a page where the band would fit.
TEST(ReportLayout, BandTallerThanThePageGetsAPageOfItsOwn)
{
    const QString text = minimalTemplate(
        u"<data dataset=\"T\"><row height=\"400\"><text width=\"50\" height=\"5\">[T.A]</text></row></data>"_s);
    TMemoryDataset rows(u"T"_s, { u"A"_s });
    for (int i = 0; i < 3; ++i)
        rows.AppendRow({ TReportValue::FromInteger(i) });
    TReport report;
    report.LoadFromText(text);
    report.BindDataset(&rows);
    EXPECT_EQ(report.Prepare().PageCount(), 3);
}

// The page limit is what ends a run over a dataset that never reports its end. The tall rows use
// up pages quickly, so the limit is reached without a huge number of rows.
TEST(ReportLayout, DatasetWithoutEndStopsAtThePageLimit)
{
    class TEndless : public TReportDataset
    {
    public:
        TEndless()
            : TReportDataset(u"Endlos"_s)
        {
        }
        QStringList FieldNames() const override { return {}; }
        void First() override { }
        void Next() override { }
        // Next does nothing and the end is never reached, so the dataset itself offers no way out
        // of the loop.
        bool Eof() const override { return false; }
        int RecNo() const override { return 0; }
        TReportValue FieldValue(const QString &) const override { return {}; }
    } endless;
    TReport report;
    report.LoadFromText(minimalTemplate(u"<data dataset=\"Endlos\"><row height=\"300\"/></data>"_s));
    report.BindDataset(&endless);
    ExpectReportError([&] { report.Prepare(); }, u"mehr als 10000 Seiten"_s);
}

// Loading stands outside the error check: these templates load without complaint, and the error
// comes from Prepare. The first case expects the whole message, from the expression to its cause;
// others look at a part of it.
TEST(ReportLayout, PreparationErrorsNameTheExpression)
{
    const struct
    {
        const char *name;
        QString body;
        QString message;
    } cases[] = {
        { "unknown variable", u"<band height=\"5\"><text width=\"9\" height=\"5\">[Fehlt]</text></band>"_s,
            u"Der Ausdruck „Fehlt“ lässt sich nicht berechnen: Die Variable „Fehlt“ gibt es nicht."_s },
        { "unknown field", u"<band height=\"5\"><text width=\"9\" height=\"5\">[T.B]</text></band>"_s,
            u"Das Feld „B“ gibt es im Datensatz „T“ nicht."_s },
        { "unknown dataset", u"<band height=\"5\"><text width=\"9\" height=\"5\">[X.B]</text></band>"_s,
            u"Den Datensatz „X“ gibt es nicht."_s },
        { "condition not Boolean", u"<band height=\"5\" printIf=\"1\"/>"_s, u"keinen Wahrheitswert"_s },
    };
    // Has no rows, yet the unknown field B must be reported as such: field names are checked
    // against the columns, not the data.
    TMemoryDataset t(u"T"_s, { u"A"_s });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TReport report;
        report.LoadFromText(minimalTemplate(c.body));
        report.BindDataset(&t);
        ExpectReportError([&] { report.Prepare(); }, c.message);
    }
}

// Field references find their values however they spell dataset and field, in every
// preparation and with whatever dataset is bound under the name at the time.
TEST(ReportLayout, FieldReferencesReadTheirRowsInEveryPreparation)
{
    // One report serves all preparations below, so anything it remembers about datasets or columns
    // from an earlier one would show up as a wrong text.
    TReport report;
    report.LoadFromText(minimalTemplate(
        u"<data dataset=\"Posten\"><row height=\"6\">"
        "<text width=\"90\" height=\"5\">[posten.TEXT]/[Posten.Text]/[\"POSTEN\".\"text\"]/[Posten.nr]</text>"
        "</row><footer height=\"6\"><text width=\"90\" height=\"5\">[SUM(Posten.Nr)] [Summe.Wert]</text>"
        "</footer></data>"_s));
    TMemoryDataset first(u"Posten"_s, { u"Nr"_s, u"Text"_s });
    first.AppendRow({ TReportValue::FromInteger(1), TReportValue::FromText(u"Äpfel"_s) });
    first.AppendRow({ TReportValue::FromInteger(2), TReportValue::FromText(u"Birnen"_s) });
    // The columns are in a different order and spelling than in the first dataset. A column
    // position kept from the earlier preparation would read the number where the text belongs.
    TMemoryDataset second(u"POSTEN"_s, { u"text"_s, u"NR"_s, u"Mehr"_s });
    second.AppendRow({ TReportValue::FromText(u"Quitten"_s), TReportValue::FromInteger(7), {} });
    TMemoryDataset sum(u"Summe"_s, { u"Wert"_s });
    sum.AppendRow({ TReportValue::FromText(u"fertig"_s) });
    // No data band runs through this dataset; [Summe.Wert] reads the row it stands on.
    report.BindDataset(&sum);

    report.BindDataset(&first);
    const QStringList expected { u"Äpfel/Äpfel/Äpfel/1"_s, u"Birnen/Birnen/Birnen/2"_s, u"3 fertig"_s };
    EXPECT_EQ(report.Prepare().PageTexts(0), expected);
    // A second run must rewind the dataset and clear the sum: without that the footer would not
    // show 3 again but, for example, 6.
    EXPECT_EQ(report.Prepare().PageTexts(0), expected);
    report.BindDataset(&second); // replaces the dataset of the same name
    EXPECT_EQ(report.Prepare().PageTexts(0), (QStringList { u"Quitten/Quitten/Quitten/7"_s, u"7 fertig"_s }));
    // Unbinding ignores case as well, while the message uses the template's spelling.
    report.UnbindDataset(u"summe"_s);
    ExpectReportError([&] { report.Prepare(); }, u"Den Datensatz „Summe“ gibt es nicht."_s);
    TMemoryDataset without(u"Posten"_s, { u"Nr"_s });
    without.AppendRow({ TReportValue::FromInteger(1) });
    // Bound again so that the missing field is the only error left. The message spells both names
    // as in the first reference, [posten.TEXT].
    report.BindDataset(&sum);
    report.BindDataset(&without);
    ExpectReportError([&] { report.Prepare(); }, u"Das Feld „TEXT“ gibt es im Datensatz „posten“ nicht."_s);
}

TEST(ReportDatasets, ObjectListReadsPublishedProperties)
{
    const auto list = people(4);
    // Index 3 is person 4, the one read below. Notizen has a value here but is not among the
    // expected field names.
    list[3]->Notizen = { u"x"_s };
    EXPECT_EQ(TObjectListDataset::PublishedFieldNames(TReportTestPerson::staticMetaObject, { u"Caption"_s }),
        (QStringList { u"Nachname"_s, u"Vorname"_s, u"Geburtsdatum"_s, u"Stunden"_s, u"Offen"_s, u"Sehtest"_s,
            u"Klasse"_s }));
    TObjectListDataset ds(u"Fahrschüler"_s);
    ds.BindList(objects(list));
    // Binding leaves the dataset on the first object, so three steps lead to record 3, counted
    // from 0.
    ds.Next();
    ds.Next();
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.FieldValue(u"Nachname"_s), TReportValue::FromText(u"Nachname 04"_s));
    EXPECT_EQ(ds.FieldValue(u"nachname"_s), TReportValue::FromText(u"Nachname 04"_s));
    EXPECT_EQ(ds.FieldValue(u"Stunden"_s), TReportValue::FromInteger(4));
    EXPECT_EQ(ds.FieldValue(u"Offen"_s), TReportValue::FromCurrency(Currency::FromRaw(493800)));
    EXPECT_EQ(ds.FieldValue(u"Sehtest"_s), TReportValue::FromBoolean(true));
    // An enumeration is read as the name of its value, not as a number.
    EXPECT_EQ(ds.FieldValue(u"Klasse"_s), TReportValue::FromText(u"fskA"_s));
    // The birth date comes back as a plain float, so a report expression gets a day number.
    EXPECT_EQ(ds.FieldValue(u"Geburtsdatum"_s), TReportValue::FromFloat(EncodeDate(2006, 5, 5)));
    // An unknown name is an error while the dataset stands on an object. Past the end, a known
    // field gives null instead.
    EXPECT_THROW(ds.FieldValue(u"Preis"_s), EReportError);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.FieldValue(u"Nachname"_s).IsNull());

    // A getter of the caller computes fields and falls back to the standard read.
    ds.BindList(objects(list), [](const TObjectListDataset &d, const QString &field) {
        // Name is not a property of the person; it exists only through this getter. The getter
        // receives the name as the caller spelled it and has to ignore case itself.
        if (field.compare(u"Name"_s, Qt::CaseInsensitive) == 0)
            return TReportValue::FromText(u"#%1"_s.arg(d.RecNo()));
        return TObjectListDataset::PropertyValue(d.CurrentItem(), field);
    });
    // Binding again returns to the first object, although the dataset stood at its end before.
    EXPECT_EQ(ds.FieldValue(u"Name"_s), TReportValue::FromText(u"#0"_s));
    EXPECT_EQ(ds.FieldValue(u"Vorname"_s), TReportValue::FromText(u"Anna"_s));

    // A null object counts as no rows, not as one row with empty fields.
    ds.BindObject(nullptr);
    EXPECT_TRUE(ds.Eof());
}
