// The report module on a real database: templates stored in BERICHT, loaded by report id,
// bound to business objects and report data objects, rendered to PDF and read back; the
// print alignment, the PDF print copies in ZIP archives and the picture folders.
#include "Core/u_Options.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "DatabaseFixture.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_DruckausrichtungBOM.h"
#include "Models/u_RDOBuchung.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Smallest template with visible output: one page, one band, one text. %1 is the title and %2 the
// text, and both go in without XML escaping, so callers must not pass characters such as & or <.
const QString MiniTemplate = u"<report version=\"1\" title=\"%1\"><page><band height=\"10\">"
                             "<text left=\"0\" top=\"0\" width=\"150\" height=\"6\">%2</text>"
                             "</band></page></report>"_s;

QString mini(const QString &title, const QString &text)
{
    // The form of arg with two arguments replaces both places in one pass, so a percent sign with
    // a digit in the title is not taken for a placeholder.
    return MiniTemplate.arg(title, text);
}

// Runs a command line tool and waits up to 30 seconds for it. Only standard output is returned,
// decoded as UTF-8, so it does not suit binary output. A tool that cannot be started gives an
// empty string, which the comparisons in the tests then reject.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Tests drive FModule and look at FServices, which stands in for the user interface: Shown records
// each preview with its options, Errors the reported errors, and OnPreview lets a test act as the
// user while the preview is open. A print is played by calling options.AfterPrint, since that is
// where the print copy is stored.
class ReportModuleTest : public ReportModuleFixture
{
protected:
    // Prepares the template of 17700, prints once from its preview with a print copy under
    // copyName; the message of the print's error, empty when there was none.
    QString printOnceWithCopy(const QString &copyName)
    {
        QString message;
        FServices->OnPreview = [&](const TPreparedReport &report, const TPreviewOptions &options) {
            // The error is caught inside the handler, where the print takes place, so it does not
            // pass through the module's show and the show ends normally.
            try {
                options.AfterPrint(report);
            } catch (const Exception &e) {
                message = e.Message();
            }
        };
        // ASSERT cannot be used in a function that returns a value, hence EXPECT.
        EXPECT_TRUE(FModule.PrepareReportByRID(17700, nullptr));
        FModule.ShowPreparedReportWithPrintCopy(copyName);
        // The handler refers to the local variable message and must not outlive this call.
        FServices->OnPreview = nullptr;
        return message;
    }

    // The text of the last preview's pages, as pdftotext reads their PDF.
    QString shownText() const
    {
        // An empty text when nothing was shown lets the comparison in the test fail, where last()
        // on an empty list would not be allowed.
        return FServices->Shown.isEmpty() ? QString() : PdfText(PdfOf(FServices->Shown.last().Report));
    }
};

// A saved print alignment; its OID.
QString ausrichtung(const QString &name, double oben, double links)
{
    // The offsets are millimetres: a positive top offset moves the print down, a negative left
    // offset moves it to the left. The object must be saved, as the report refers to it by OID and
    // reads it from the database.
    TDruckausrichtung a;
    a.SetName(name);
    a.SetVersatzOben(oben);
    a.SetVersatzLinks(links);
    a.Save();
    return a.OIDAsString();
}

// The list takes over the new object; the returned pointer is only for further settings.
TTermin *termin(TPerObjList &list, TDateTime datum, const QString &betreff)
{
    auto *t = new TTermin;
    t->SetBeginnDatum(datum);
    t->SetBetreff(betreff);
    list.Add(t);
    return t;
}

} // namespace

// The whole path of a report: template from the database, rows from the caller's list, variables,
// preview and PDF text.
TEST_F(ReportModuleTest, StoredTemplateByReportIdToPdf)
{
    // An older template that is not active is stored under the same id first; preparing by id must
    // pass it over and take the active one.
    StoreBericht(16400, mini(u"Alt"_s, u"alte Vorlage"_s), false);
    StoreBericht(16400, TestTemplate(u"Termine.xml"_s));
    TPerObjList termine;
    termin(termine, EncodeDate(2024, 2, 29), u"Prüfung Müller-Lüdenscheidt"_s);
    termin(termine, EncodeDate(2024, 3, 1), u"Elternabend"_s);

    ASSERT_TRUE(FModule.PrepareReportByRID(16400, &termine));
    EXPECT_EQ(FModule.LoadedRID(), 16400);
    // Variables are set between preparation and show: the preparation resets the report's own
    // variables, and the show composes the pages with the values it finds.
    FModule.SetVariable(u"DatumVon"_s, TReportValue::FromDateTime(EncodeDate(2024, 2, 1)));
    FModule.SetVariable(u"DatumBis"_s, TReportValue::FromDateTime(EncodeDate(2024, 3, 31)));
    FModule.SetStringVariable(u"Ersteller"_s, u"Sean O'Brien"_s); // not declared: appended
    FModule.ShowPreparedReport(false);

    // ASSERT, because the next line reads the first entry.
    ASSERT_EQ(FServices->Shown.size(), 1);
    EXPECT_EQ(FServices->Shown[0].Report.PageCount(), 1);
    ExpectGoldenText(u"Termine"_s, shownText());
    // The next preparation loads its template again.
    EXPECT_EQ(FModule.LoadedRID(), 0);
}

// Checks what depends on the complete run of a report: sums for each group, the grand total and
// the number of pages, together with an object that is switched off before the show.
TEST_F(ReportModuleTest, GroupsSumsSwitchedOffSubReportAndPageTotals)
{
    StoreBericht(16300, TestTemplate(u"Journal.xml"_s));
    TPerObjList buchungen;
    // 80 bookings over two accounts: more than one page.
    for (int i = 0; i < 80; ++i) {
        auto *b = new TRDOBuchung;
        // Rows of one account follow each other, 50 for Kasse and then 30 for Bank, which gives
        // exactly two groups.
        b->SetKasseBank(i < 50 ? u"Kasse"_s : u"Bank"_s);
        // The remainder by 28 keeps the dates between 1 and 28 January 2024, within the month
        // named in the heading.
        b->SetBelegdatum(EncodeDate(2024, 1, 1) + i % 28);
        b->SetBuchungstext(u"Buchung %1"_s.arg(i + 1));
        // The amounts run from 10.25 to 820.00. They add up to 10.25 * 3240 = 33,210.00, the grand
        // total expected below.
        b->SetBruttobetrag(Currency::FromDouble(10.25 * (i + 1)));
        buchungen.Add(b);
    }
    ASSERT_TRUE(FModule.PrepareReportByRID(16300, &buchungen));
    FModule.SetVariable(u"Jahr"_s, TReportValue::FromInteger(2024));
    FModule.SetVariable(u"Monat"_s, TReportValue::FromInteger(1));
    FModule.SetStringVariable(u"Mandant"_s, u"Fahrschule Öztürk & Söhne"_s);
    ASSERT_NE(FModule.GetFirstReportPage(), nullptr);
    // The template must contain an object of this name, as the result is used unchecked. It has to
    // be hidden before the show, which composes the pages.
    FModule.Report().FindObject(u"Hinweise"_s)->Visible = false;
    FModule.ShowPreparedReport(false);

    ASSERT_EQ(FServices->Shown.size(), 1);
    const TPreparedReport &pages = FServices->Shown[0].Report;
    // With a single page, neither the page break nor the total on page 1 would be tested.
    ASSERT_GE(pages.PageCount(), 2);
    const QString text = shownText();
    EXPECT_TRUE(text.contains(u"Journal 1/2024 – Fahrschule Öztürk & Söhne"_s));
    // Kasse: 10.25 * (1 + ... + 50) = 13,068.75; Bank: 10.25 * (51 + ... + 80) = 20,141.25.
    EXPECT_TRUE(text.contains(u"Summe Kasse: 13.068,75 €"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Summe Bank: 20.141,25 €"_s));
    EXPECT_TRUE(text.contains(u"Gesamt: 33.210,00 €"_s));
    // Page 1 names the total, which is known only once the last page is laid out.
    EXPECT_TRUE(text.contains(u"Seite 1 von %1"_s.arg(pages.PageCount())));
    EXPECT_FALSE(text.contains(u"Hinweis"_s));
    int exitCode = -1;
    QFile pdf(TempDir().filePath(u"journal.pdf"_s));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(PdfOf(pages));
    // Closing writes the buffered data out, so that pdfinfo finds the complete file.
    pdf.close();
    const QString info = run(u"pdfinfo"_s, { pdf.fileName() }, &exitCode);
    // The line break at the end of the pattern keeps a page count of 2 from matching 20 or more.
    EXPECT_TRUE(QRegularExpression(u"Pages: +%1\\n"_s.arg(pages.PageCount())).match(info).hasMatch())
        << info.toStdString();
}

// Covers the ways in which a show can come to nothing. A positive id without a template is
// explained to the user; an id that has a template but no entry in the dataset table, and ids of 0
// or below, end silently.
TEST_F(ReportModuleTest, ShowReportByRIDShowsNothingWithoutTemplateOrKnownId)
{
    StoreBericht(20000, mini(u"Unbekannt"_s, u"nicht in der Tabelle"_s)); // no report id of the table
    TPerObjList leer;
    const struct
    {
        const char *name;
        int rid;
        // Empty when no message may appear.
        QString message;
    } cases[] = {
        { "template of an unknown report id", 20000, {} },
        { "known report id without template", 16400,
            u"Für den Bericht 16400 ist keine Vorlage vorhanden."_s },
        { "unknown report id without template", 20001,
            u"Für den Bericht 20001 ist keine Vorlage vorhanden."_s },
        { "no report id", 0, {} },
        { "negative report id", -1, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Catches the message windows and answers them with OK. A new one for each case lets the
        // count start at 0.
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        FModule.ShowReportByRID(c.rid, &leer);
        EXPECT_TRUE(FServices->Shown.isEmpty());
        EXPECT_TRUE(FServices->Errors.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.Requests().isEmpty());
        } else {
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests()[0].Text, c.message);
            EXPECT_EQ(messages.Requests()[0].Icon, mtWarning);
        }
        // The two-step way leaves the explanation to its caller.
        EXPECT_FALSE(FModule.PrepareReportByRID(c.rid, &leer));
        // The count is the same as after ShowReportByRID, so PrepareReportByRID has added no
        // message of its own.
        EXPECT_EQ(messages.Requests().size(), c.message.isEmpty() ? 0 : 1);
    }
    // A template without page shows nothing either.
    StoreBericht(17700, u"<report version=\"1\"/>"_s);
    // The preparation succeeds, as the template is valid; only the missing page keeps the preview
    // from opening.
    EXPECT_TRUE(FModule.PrepareReportByRID(17700, nullptr));
    EXPECT_EQ(FModule.GetFirstReportPage(), nullptr);
    FModule.ShowPreparedReport(false);
    EXPECT_TRUE(FServices->Shown.isEmpty());
}

// 17700 has no datasets, so the text can come only from the variable. The apostrophe must arrive
// unchanged, and the line break at the end comes from pdftotext.
TEST_F(ReportModuleTest, ReportWithoutDatasetRunsOnItsVariables)
{
    StoreBericht(17700, mini(u"Hinweis"_s, u"Name: [Name]"_s));
    ASSERT_TRUE(FModule.PrepareReportByRID(17700, nullptr));
    EXPECT_TRUE(FData.EnabledDatasets().isEmpty());
    FModule.SetStringVariable(u"Name"_s, u"O'Brien"_s);
    FModule.ShowPreparedReport(false);
    EXPECT_EQ(shownText(), u"Name: O'Brien\n"_s);
}

// A loaded template is kept by its report id until it has been shown. Several preparations in a
// row therefore read the database once, and a changed template takes effect only after the next
// show.
TEST_F(ReportModuleTest, TemplateLoadedOnceUntilShown)
{
    const QString oid = StoreBericht(17700, mini(u"V"_s, u"Fassung 1"_s));
    ASSERT_TRUE(FModule.PrepareReportByRID(17700, nullptr));
    // Changes the stored text directly, behind the back of the module, which still holds the first
    // version.
    Exec(u"update BERICHT set BERICHTSOURCE = :S where OID = :O"_s, { mini(u"V"_s, u"Fassung 2"_s), oid });
    ASSERT_TRUE(FModule.PrepareReportByRID(17700, nullptr)); // same id, not shown: kept
    FModule.ShowPreparedReport(false);
    EXPECT_EQ(shownText(), u"Fassung 1\n"_s);
    FModule.ShowReportByRID(17700, nullptr); // after a show: loaded again
    EXPECT_EQ(shownText(), u"Fassung 2\n"_s);
}

TEST_F(ReportModuleTest, ChosenDefinitionOfAReportId)
{
    // Training contracts have several templates to choose from and no active one.
    const QString a = StoreBericht(30100, mini(u"A"_s, u"Vertrag A"_s), false);
    const QString b = StoreBericht(30100, mini(u"B"_s, u"Vertrag B"_s), false);
    // Without an active template the id alone does not decide which one to take, so nothing is
    // prepared.
    EXPECT_FALSE(FModule.PrepareReportByRID(30100, nullptr));
    // Three preparations without a show in between; the last one counts, so the text of A is
    // printed.
    for (const QString &oid : { a, b, a }) {
        // Carries only the OID and the report id. The template text is not set here, so the
        // preparation has to fetch it from the database.
        TBericht bericht;
        bericht.SetOIDAsString(oid);
        bericht.SetBerichtRID(30100);
        // Another definition of the same, still loaded id is loaded, too.
        ASSERT_TRUE(FModule.PrepareReport(&bericht, nullptr));
    }
    FModule.ShowPreparedReport(false);
    EXPECT_EQ(shownText(), u"Vertrag A\n"_s);
}

// Variables that the module knows for a report id are set to null by each preparation, so values
// of an earlier print cannot reach the next one. Variables known only to the template keep their
// value.
TEST_F(ReportModuleTest, OwnVariablesAreResetByThePreparation)
{
    // Rechnungsnummer is also one of the module's variables for 16206; Extra is declared by the
    // template alone.
    StoreBericht(16206,
        u"<report version=\"1\"><variable name=\"Rechnungsnummer\" type=\"text\">R-1</variable>"
        "<variable name=\"Extra\" type=\"text\">bleibt</variable><page/></report>"_s);
    ASSERT_TRUE(FModule.PrepareReportByRID(16206, nullptr));
    const QStringList names = FModule.Report().VariableNames();
    // The template's own declaration keeps its place; the others follow in the table's order.
    EXPECT_EQ(names.first(), u"Rechnungsnummer"_s);
    // 18 variables of the module, with Rechnungsnummer among them, plus Extra from the template.
    EXPECT_EQ(names.size(), 19);
    EXPECT_EQ(names.last(), u"DruckKontodatenFiliale"_s);
    // The value R-1 declared in the template is gone as well: the reset comes after loading.
    EXPECT_TRUE(FModule.Report().Variable(u"Rechnungsnummer"_s).IsNull());
    EXPECT_EQ(FModule.Report().Variable(u"Extra"_s).AsText(), u"bleibt"_s);

    FModule.SetStringVariable(u"Rechnungsnummer"_s, u"R-2"_s);
    FModule.SetVariable({}, TReportValue::FromInteger(1)); // ignored
    ASSERT_TRUE(FModule.PrepareReportByRID(16206, nullptr)); // same template, reset again
    EXPECT_TRUE(FModule.Report().Variable(u"Rechnungsnummer"_s).IsNull());
    // Still 19, so the variable set without a name was not added and the repeated preparation
    // appended nothing twice.
    EXPECT_EQ(FModule.Report().VariableNames().size(), 19);
}

// Follows one template through the compressed form: stored, decoded and printed, then replaced by
// damaged texts that must not be loaded.
TEST_F(ReportModuleTest, LargeTemplatesAreStoredCompressed)
{
    // Pictures make templates large: here a long text.
    QString rows;
    for (int i = 0; i < 2000; ++i)
        rows += u"Zeile %1 mit Umlauten äöüß; "_s.arg(i);
    const QString big = mini(u"Groß"_s, rows);
    // Precondition of the test, measured in UTF-8 bytes. Below the threshold the text would be
    // stored plain and the checks for the prefix would fail for the wrong reason.
    ASSERT_GT(big.toUtf8().size(), BerichtSourceCompressThreshold);
    const QString oid = StoreBericht(17700, big);
    const QString stored = Scalar(u"select BERICHTSOURCE from BERICHT where OID = :O"_s, oid);
    EXPECT_TRUE(stored.startsWith(QLatin1StringView(CompressedBerichtSourcePrefix)));
    // The repetitive text shrinks to less than a quarter, even though the stored form is Base64,
    // which takes four characters for three bytes.
    EXPECT_LT(stored.size(), big.size() / 4);
    EXPECT_EQ(DecodeBerichtSource(stored), big);
    ASSERT_TRUE(FModule.PrepareReportByRID(17700, nullptr));
    FModule.ShowPreparedReport(false);
    ASSERT_EQ(FServices->Shown.size(), 1);
    EXPECT_TRUE(
        FServices->Shown[0].Report.PageTexts(0).join(u""_s).startsWith(u"Zeile 0 mit Umlauten äöüß;"_s));

    // Small templates stay plain text.
    EXPECT_EQ(EncodeBerichtSource(MiniTemplate), MiniTemplate);
    // A damaged compressed text is an error of the template, nothing is loaded.
    const struct
    {
        // Each case breaks a different step of the decoding: the data ends too early, the
        // characters are no Base64, or the decoded bytes are no zlib data.
        const char *name;
        QString text;
    } damaged[] = {
        { "cut short", stored.left(stored.size() / 2) },
        { "not Base64", QLatin1StringView(CompressedBerichtSourcePrefix) + u"***"_s },
        { "not zlib",
            QLatin1StringView(CompressedBerichtSourcePrefix)
                + QString::fromLatin1(QByteArray("xyz").toBase64()) },
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.name);
        // Written straight into the column, so that the damaged text is not encoded once more.
        Exec(u"update BERICHT set BERICHTSOURCE = :S where OID = :O"_s, { d.text, oid });
        EXPECT_THROW(FModule.PrepareReportByRID(17700, nullptr), EReportError);
        // The failed load leaves no id behind, so the next case reads its own text from the
        // database.
        EXPECT_EQ(FModule.LoadedRID(), 0);
    }
}

// The alignment named by the report decides the offsets. The default of the settings applies only
// when the report names the placeholder OID; a report without an alignment is printed at 0/0 even
// if a default exists.
TEST_F(ReportModuleTest, PrintAlignmentOfTheTemplate)
{
    const QString eigene = ausrichtung(u"Drucker Büro"_s, 2.5, -1.25);
    const QString vorgabe = ausrichtung(u"Vorgabe"_s, -3, 4);
    // Not the OID of a saved alignment here, but a mark that sends the module to the default
    // alignment in the settings.
    const QString placeholder = QString::fromLatin1(DefaultDruckausrichtungOID);

    const struct
    {
        const char *name;
        QString alignment;
        QString defaultAlignment; // of the settings
        double top;
        double left;
    } cases[] = {
        { "own alignment", eigene, vorgabe, 2.5, -1.25 },
        { "placeholder of the default alignment", placeholder, vorgabe, -3, 4 },
        { "no alignment", QString(), vorgabe, 0, 0 },
        { "blank alignment", QString(16, u' '), vorgabe, 0, 0 },
        // a report names only an alignment that is there; the settings may name one that is not
        { "default alignment that does not exist", placeholder, u"0123456789ABCDEF"_s, 0, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The default has to be in place before the show, because the placeholder is resolved
        // against the settings.
        GetOptions().SetDefaultDruckausrichtung(c.defaultAlignment);
        FServices->Shown.clear();
        // Removes the template of the previous case, so that only the one stored next is active
        // for 17700.
        Exec(u"delete from BERICHT"_s);
        // The last argument is the number of copies, found again in the print options below.
        StoreBericht(17700, mini(u"A"_s, u"Markierung"_s), true, c.alignment, 2);
        FModule.ShowReportByRID(17700, nullptr);
        ASSERT_EQ(FServices->Shown.size(), 1);
        const TPrintOptions &print = FServices->Shown[0].Options.Print;
        EXPECT_DOUBLE_EQ(print.OffsetTop, c.top);
        EXPECT_DOUBLE_EQ(print.OffsetLeft, c.left);
        EXPECT_EQ(print.Copies, 2);
        EXPECT_FALSE(FServices->Shown[0].Options.AllowEdit);
        // Offsets left over from this show could move a later report that has no alignment.
        EXPECT_EQ(FModule.OffsetTop(), 0) << "forgotten after the show";
    }
}

// Without its offsets a pre-printed form would be filled in off its fields: an alignment
// that cannot be read stops the show with the reason.
TEST_F(ReportModuleTest, AnUnreadableAlignmentStopsThePrintWithTheReason)
{
    StoreBericht(17700, mini(u"A"_s, u"Markierung"_s), true, ausrichtung(u"Versatz"_s, 10, -5));
    // Without this column reading the alignment fails in the database, while the template itself
    // can still be loaded.
    Exec(u"alter table DRUCKAUSRICHTUNG drop VERSATZ_OBEN"_s);
    FModule.ShowReportByRID(17700, nullptr);
    EXPECT_TRUE(FServices->Shown.isEmpty());
    // The reason reaches the user through the error service; no exception leaves ShowReportByRID.
    ASSERT_EQ(FServices->Errors.size(), 1);
    EXPECT_TRUE(
        FServices->Errors[0].startsWith(u"Die Druckausrichtung des Berichts kann nicht gelesen werden:\n"_s))
        << FServices->Errors[0].toStdString();
    EXPECT_EQ(FModule.LoadedRID(), 0) << "the next preparation starts afresh";
}

// Measures where the same word lies in a printed and in an exported PDF. The alignment corrects
// the printer, so it may move the print only, never the export.
TEST_F(ReportModuleTest, PrintFromThePreviewIsMovedByTheAlignment)
{
    StoreBericht(17700, mini(u"A"_s, u"Markierung"_s), true, ausrichtung(u"Versatz"_s, 10, -5));
    // The "user" prints from the preview on a PDF printer, and exports the preview as PDF.
    const QString printed = TempDir().filePath(u"gedruckt.pdf"_s);
    QByteArray exported;
    // Runs while ShowReportByRID is still active, so the local variables it refers to are alive.
    // The print gets the options of the preview, the export gets none.
    FServices->OnPreview = [&](const TPreparedReport &report, const TPreviewOptions &options) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        PrintPreparedReport(report, printer, options.Print);
        exported = PdfOf(report);
    };
    FModule.ShowReportByRID(17700, nullptr);
    QFile exportFile(TempDir().filePath(u"export.pdf"_s));
    ASSERT_TRUE(exportFile.open(QIODevice::WriteOnly));
    exportFile.write(exported);
    exportFile.close();

    static const QRegularExpression word(
        u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Markierung</word>"_s);
    // Asks pdftotext for the bounding box of the word and returns its left and top edge in points.
    // (-1, -1) means not found and is rejected by the ASSERT lines below.
    const auto position = [](const QString &path) {
        const auto m = word.match(run(u"pdftotext"_s, { u"-bbox"_s, path, u"-"_s }));
        return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
    };
    const QPointF onPaper = position(printed);
    const QPointF inPreview = position(exportFile.fileName());
    ASSERT_GE(onPaper.x(), 0);
    ASSERT_GE(inPreview.x(), 0);
    // A PDF point is 1/72 inch, so a millimetre is about 2.835 points: -5 mm gives -14.17 points
    // to the side and 10 mm gives 28.35 points down. The tolerance of 0.3 points is about a tenth
    // of a millimetre.
    const double pointsPerMm = 72 / 25.4;
    EXPECT_NEAR(onPaper.x() - inPreview.x(), -5 * pointsPerMm, 0.3);
    EXPECT_NEAR(onPaper.y() - inPreview.y(), 10 * pointsPerMm, 0.3);
}

// Prints twice from one preview and then opens both archives with outside tools, so the ZIP and
// PDF output is not judged by the code that wrote it.
TEST_F(ReportModuleTest, PrintCopiesIntoNewZipArchives)
{
    StoreBericht(17700, mini(u"Rechnung"_s, u"Rechnung an [Name]"_s));
    const QString copyName = TempDir().filePath(u"Kopien/Müller_Hans_G01012000_20240229"_s);
    // The folder must exist beforehand, as a print copy for a missing folder is skipped.
    QDir().mkpath(TempDir().filePath(u"Kopien"_s));
    QStringList events;
    FModule.OnAfterPrintReport = [&] { events << u"Rechnung gedruckt"_s; };
    // Two prints from the same preview.
    FServices->OnPreview = [&](const TPreparedReport &report, const TPreviewOptions &options) {
        options.AfterPrint(report);
        // Records the folder between the two prints: the first archive must already be there when
        // the first AfterPrint returns.
        events << QDir(TempDir().filePath(u"Kopien"_s)).entryList(QDir::Files).join(u',');
        options.AfterPrint(report);
    };
    ASSERT_TRUE(FModule.PrepareReportByRID(17700, nullptr));
    FModule.SetStringVariable(u"Name"_s, u"Hans Müller"_s);
    FModule.ShowPreparedReportWithPrintCopy(copyName);
    // The copy name applies to one show only; a later report must not be stored under it.
    EXPECT_TRUE(FModule.PrintCopyFileName().isEmpty());
    FModule.OnAfterPrintReport = nullptr;

    // The caller's handler runs first, then the copy is stored.
    EXPECT_EQ(events,
        (QStringList {
            u"Rechnung gedruckt"_s, u"Müller_Hans_G01012000_20240229.zip"_s, u"Rechnung gedruckt"_s }));
    // Sorted by name, so the plain archive precedes the one with _1, as a dot sorts before an
    // underscore.
    const QStringList archives = QDir(TempDir().filePath(u"Kopien"_s)).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(archives,
        (QStringList { u"Müller_Hans_G01012000_20240229.zip"_s, u"Müller_Hans_G01012000_20240229_1.zip"_s }));
    for (const QString &archive : archives) {
        SCOPED_TRACE(archive.toStdString());
        const QString path = TempDir().filePath(u"Kopien/"_s + archive);
        int exitCode = -1;
        run(u"unzip"_s, { u"-t"_s, path }, &exitCode);
        EXPECT_EQ(exitCode, 0);
        // Only the archive gets the number. The PDF inside keeps the plain name in both archives.
        EXPECT_EQ(run(u"unzip"_s, { u"-Z1"_s, path }), u"Müller_Hans_G01012000_20240229.pdf\n"_s);
        // testzip returns None when the checksum of each entry is right; the second value shows
        // that the entry is really compressed and not just stored.
        const QString check = run(u"python3"_s,
            { u"-c"_s,
                u"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); i = z.infolist()[0]; "
                "print(z.testzip(), i.compress_type == zipfile.ZIP_DEFLATED)"_s,
                path });
        EXPECT_EQ(check, u"None True\n"_s);
        // Not done through run, because decoding as UTF-8 would damage the binary PDF.
        QProcess unzip;
        unzip.start(u"unzip"_s, { u"-p"_s, path });
        unzip.waitForFinished(30000);
        const QByteArray pdf = unzip.readAllStandardOutput();
        EXPECT_EQ(PdfText(pdf), u"Rechnung an Hans Müller\n"_s);
        QFile pdfFile(TempDir().filePath(u"kopie.pdf"_s));
        ASSERT_TRUE(pdfFile.open(QIODevice::WriteOnly));
        pdfFile.write(pdf);
        pdfFile.close();
        const QString meta = run(u"pdfinfo"_s, { u"-meta"_s, pdfFile.fileName() });
        EXPECT_TRUE(meta.contains(u"<rdf:li>Lenzora</rdf:li>"_s)) << meta.toStdString(); // the author
        EXPECT_TRUE(meta.contains(u"Lenzora PDF-Export"_s));
    }
}

TEST_F(ReportModuleTest, PrintCopyOfANameWithADotKeepsTheWholeName)
{
    TReport report;
    report.LoadFromText(mini(u"Rechnung"_s, u"Text"_s));
    // SavePrintCopy is static and needs no loaded template of the module, so the report is
    // prepared directly from text. The extensions are appended to the name; cutting at the last
    // dot would leave only "Dr".
    const QString archive
        = TdmReport::SavePrintCopy(report.Prepare(), TempDir().filePath(u"Dr. Meier_Hans_G01012000"_s));
    EXPECT_EQ(archive, TempDir().filePath(u"Dr. Meier_Hans_G01012000.zip"_s));
    EXPECT_EQ(run(u"unzip"_s, { u"-Z1"_s, archive }), u"Dr. Meier_Hans_G01012000.pdf\n"_s);
    EXPECT_EQ(QDir(TempDir().path()).entryList({ u"*.zip"_s }, QDir::Files),
        QStringList { u"Dr. Meier_Hans_G01012000.zip"_s });
}

TEST_F(ReportModuleTest, PrintCopyAuthorIsTheSetting)
{
    // Read before the setting is changed, or the default could no longer be seen.
    EXPECT_EQ(TdmReport::PrintCopyAuthor(), u"Lenzora"_s); // the default
    // The ampersand shows that the name is escaped in the XML metadata of the PDF, where it must
    // appear as &amp;.
    GetOptions().Druckkopien()->SetPrintCopyAuthor(u"Fahrschule Sonnenschein & Söhne"_s);
    TReport report;
    report.LoadFromText(mini(u"Rechnung"_s, u"Text"_s));
    const QString archive = TdmReport::SavePrintCopy(report.Prepare(), TempDir().filePath(u"Kopie"_s));
    ASSERT_FALSE(archive.isEmpty());
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, archive });
    unzip.waitForFinished(30000);
    QFile pdfFile(TempDir().filePath(u"kopie.pdf"_s));
    ASSERT_TRUE(pdfFile.open(QIODevice::WriteOnly));
    pdfFile.write(unzip.readAllStandardOutput());
    pdfFile.close();
    const QString meta = run(u"pdfinfo"_s, { u"-meta"_s, pdfFile.fileName() });
    EXPECT_TRUE(meta.contains(u"<rdf:li>Fahrschule Sonnenschein &amp; Söhne</rdf:li>"_s))
        << meta.toStdString();
}

// Storing a copy is optional: without a usable target the print goes through, no error is reported
// and the missing folder is not created.
TEST_F(ReportModuleTest, PrintCopyWithoutFolderOrNameIsSkipped)
{
    StoreBericht(17700, mini(u"R"_s, u"Text"_s));
    const struct
    {
        const char *name;
        QString copyName;
    } cases[] = {
        { "folder missing", TempDir().filePath(u"fehlt/X"_s) },
        { "no file name part", TempDir().path() + u"/"_s },
        { "no copy", QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Plays a print in both shows below, the one without a copy name and the one with the name
        // of the case.
        FServices->OnPreview = [](const TPreparedReport &report, const TPreviewOptions &options) {
            options.AfterPrint(report);
        };
        FModule.ShowReportByRID(17700, nullptr); // without copy name: nothing stored either
        ASSERT_TRUE(FModule.PrepareReportByRID(17700, nullptr));
        FModule.ShowPreparedReportWithPrintCopy(c.copyName);
        EXPECT_TRUE(FServices->Errors.isEmpty());
        EXPECT_TRUE(QDir(TempDir().path()).entryList({ u"*.zip"_s }, QDir::Files).isEmpty());
        EXPECT_FALSE(QDir(TempDir().filePath(u"fehlt"_s)).exists());
    }
}

// Unlike a missing folder, a name that cannot be stored is an error the user must see. It leaves
// AfterPrint as an exception and may not leave an archive behind.
TEST_F(ReportModuleTest, PrintCopyWithANameZipRefusesIsReported)
{
    StoreBericht(17700, mini(u"R"_s, u"Text"_s));
    const QString message = printOnceWithCopy(TempDir().filePath(u"Kopie 12:30"_s));
    EXPECT_TRUE(message.startsWith(u"Die Druckkopie „"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"nicht aufnimmt"_s));
    EXPECT_TRUE(QDir(TempDir().path()).entryList({ u"*.zip"_s }, QDir::Files).isEmpty());
}

// The caller's handler runs before the copy is stored. Its exception must neither prevent the copy
// nor get lost: the archive exists afterwards and the message still arrives.
TEST_F(ReportModuleTest, PrintCopyIsStoredWhenTheCallersHandlerFails)
{
    StoreBericht(17700, mini(u"R"_s, u"Text"_s));
    FModule.OnAfterPrintReport = [] { throw Exception(u"Die Rechnung konnte nicht gespeichert werden."_s); };
    const QString message = printOnceWithCopy(TempDir().filePath(u"Kopie"_s));
    FModule.OnAfterPrintReport = nullptr;
    EXPECT_EQ(message, u"Die Rechnung konnte nicht gespeichert werden."_s);
    EXPECT_TRUE(QFileInfo::exists(TempDir().filePath(u"Kopie.zip"_s)));
}

TEST_F(ReportModuleTest, PrintCopyArchiveNames)
{
    const QString dir = TempDir().path();
    // Names come without extension; a dot belongs to the name.
    const struct
    {
        const char *name;
        QString copyName;
        QString archive;
    } cases[] = {
        { "plain", u"X"_s, u"X.zip"_s },
        { "title with a dot", u"Dr. Meier_Hans_G01012000"_s, u"Dr. Meier_Hans_G01012000.zip"_s },
        { "ends in a dot", u"Meier jr."_s, u"Meier jr..zip"_s },
        { "looks like an extension", u"X.pdf"_s, u"X.pdf.zip"_s },
    };
    // None of these archives exists in the folder yet, so each name comes back without a number.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TdmReport::PrintCopyArchiveName(dir + u'/' + c.copyName), dir + u'/' + c.archive);
    }
    // Two empty files occupy X.zip and X_1.zip, so the first free name is X_2.zip.
    QFile(dir + u"/X.zip"_s).open(QIODevice::WriteOnly);
    QFile(dir + u"/X_1.zip"_s).open(QIODevice::WriteOnly);
    EXPECT_EQ(TdmReport::PrintCopyArchiveName(dir + u"/X"_s), dir + u"/X_2.zip"_s);
    // An existing archive is never overwritten.
    TPreparedReport report;
    report.Pages.append(TPreparedPage());
    // The same name as two lines before the save: PrintCopyArchiveName only looks for a free name
    // and creates no file.
    EXPECT_EQ(TdmReport::SavePrintCopy(report, dir + u"/X"_s), dir + u"/X_2.zip"_s);
    // Still empty, so the existing archive was not touched.
    EXPECT_EQ(QFileInfo(dir + u"/X.zip"_s).size(), 0);
}

// Both folders hold a picture for the name Logo, with different extensions and letter case. The
// order of the folders decides, so a picture in the data folder replaces the one delivered with
// the program.
TEST_F(ReportModuleTest, PicturesOfTheDataFolderComeFirst)
{
    const QString data = TempDir().filePath(u"Daten/Bilder"_s);
    const QString program = TempDir().filePath(u"Programm/Bilder"_s);
    QDir().mkpath(data);
    QDir().mkpath(program);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Both formats are lossless, so the colour can be compared exactly.
    ASSERT_TRUE(red.save(data + u"/Logo.png"_s));
    ASSERT_TRUE(blue.save(program + u"/logo.bmp"_s));
    FModule.SetPictureFolders({ data, program });
    StoreBericht(17700,
        u"<report version=\"1\"><page><band height=\"30\">"
        "<picture name=\"Logo\" left=\"0\" top=\"0\" width=\"20\" height=\"20\"/>"
        "</band></page></report>"_s);
    FModule.ShowReportByRID(17700, nullptr);
    ASSERT_EQ(FServices->Shown.size(), 1);
    const TPreparedPage &page = FServices->Shown[0].Report.Pages.at(0);
    ASSERT_EQ(page.Items.size(), 1u);
    // One pixel is enough to tell the files apart: red comes from the data folder, blue from the
    // program folder.
    EXPECT_EQ(page.Items[0].Image.pixelColor(1, 1), QColor(Qt::red));
}

// Errors can arise at two points: in an expression, when the show composes the pages, or in the
// template's structure, when the preparation loads it.
TEST_F(ReportModuleTest, FailedPreparationForgetsTheTemplate)
{
    // The expression is well-formed, so the preparation succeeds and the division fails only in
    // the show.
    StoreBericht(17700, mini(u"F"_s, u"[1 / 0]"_s));
    ASSERT_TRUE(FModule.PrepareReportByRID(17700, nullptr));
    EXPECT_THROW(FModule.ShowPreparedReport(false), EReportError);
    // The show has failed, but the template is dropped as after a successful one, so a corrected
    // version is read next time.
    EXPECT_EQ(FModule.LoadedRID(), 0);
    EXPECT_TRUE(FServices->Shown.isEmpty());
    // A faulty template passes its error to the caller.
    Exec(u"delete from BERICHT"_s);
    StoreBericht(17700, u"<report version=\"1\"><seite/></report>"_s);
    EXPECT_THROW(FModule.PrepareReportByRID(17700, nullptr), EReportError);
}
