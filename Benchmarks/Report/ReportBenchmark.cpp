// A journal of 1,000 bookings printed as a list of 30 pages: the layout pass (two passes,
// for the page totals) over report data objects read through their properties, against
// the same rows laid out as an HTML table in a QTextDocument; and the PDF of the prepared
// pages, against a plain QPainter drawing the same items on a QPdfWriter.
#include "Common/AgainstPeer.h"
#include "Models/u_RDOBuchung.h"
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportFormat.h"
#include "Platform/Report/ReportPainter.h"
#include "Platform/Rtl/Heap.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Lays out and exports a journal of generated bookings, each time beside a plain Qt way to the
// same result. main calls makeBookings first, because every TJournalReport binds the shared items
// list and the HTML peer walks bookings. It then prepares the report once and runs the benchmarks
// only if the page count is as expected. The first benchmark times the layout from data to pages,
// the second starts from pages already prepared and times only the writing of the PDF.
constexpr int Rows = 1000;
// Follows from the template, in millimetres: 297 less margins of 24, page header 10, page footer 7
// and table header 7 leaves 249, room for 34 rows of 7.3. 29 pages take 986 rows; the last 14 and
// the table's footer go on page 30.
constexpr int ExpectedPages = 30;

// The names in brackets must match what TJournalReport supplies: the dataset Journal with the
// properties of TRDOBuchung, and the variables Jahr and Mandant. The six columns fill the 185 mm
// between the side margins. A changed height or margin can move the page count that main checks.
const QString JournalTemplate = uR"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Journal">
  <page width="210" height="297" marginLeft="15" marginTop="12" marginRight="10" marginBottom="12">
    <pageHeader height="10">
      <text left="0" top="0" width="120" height="6" size="12" bold="true">Journal [Jahr]</text>
      <text left="120" top="0" width="65" height="6" align="right">[Mandant]</text>
    </pageHeader>
    <pageFooter height="7">
      <text left="0" top="1" width="185" height="5" size="8" align="right">Seite [PAGE()] von [TOTALPAGES()]</text>
    </pageFooter>
    <data name="Buchungen" dataset="Journal">
      <header height="7" repeat="true">
        <text left="0" top="0" width="20" height="6" bold="true" frame="bottom">Datum</text>
        <text left="20" top="0" width="18" height="6" bold="true" frame="bottom">Beleg</text>
        <text left="38" top="0" width="75" height="6" bold="true" frame="bottom">Buchungstext</text>
        <text left="113" top="0" width="12" height="6" bold="true" frame="bottom" align="right">MwSt</text>
        <text left="125" top="0" width="30" height="6" bold="true" frame="bottom" align="right">Brutto</text>
        <text left="155" top="0" width="30" height="6" bold="true" frame="bottom" align="right">Saldo</text>
      </header>
      <row height="7.3">
        <text left="0" top="0.5" width="20" height="6" size="9">[SaveDateToStr(Journal.Belegdatum)]</text>
        <text left="20" top="0.5" width="18" height="6" size="9">[Journal.Belegnummer]</text>
        <text left="38" top="0.5" width="75" height="6" size="9">[Journal.Buchungstext]</text>
        <text left="113" top="0.5" width="12" height="6" size="9" align="right">[FormatNumber(Journal.MwStSatz, 0)]</text>
        <text left="125" top="0.5" width="30" height="6" size="9" align="right">[FormatMoney(Journal.Bruttobetrag)]</text>
        <text left="155" top="0.5" width="30" height="6" size="9" align="right">[FormatMoney(Journal.Saldo)]</text>
      </row>
      <footer height="8">
        <text left="38" top="1" width="75" height="6" bold="true">Summe ([COUNT()] Buchungen)</text>
        <text left="125" top="1" width="30" height="6" bold="true" align="right">[FormatMoney(SUM(Journal.Bruttobetrag))]</text>
      </footer>
    </data>
  </page>
</report>
)"_s;

// Owns the bookings; items below holds plain pointers to the same objects. They stay good while
// this vector grows, since only the unique_ptrs move, not the bookings.
std::vector<std::unique_ptr<TRDOBuchung>> bookings;
QList<QObject *> items;

void makeBookings()
{
    const QString texts[] = { u"Grundbetrag Klasse B"_s, u"Übungsfahrt 45 Minuten"_s, u"Überlandfahrt"_s,
        u"Autobahnfahrt"_s, u"Nachtfahrt"_s, u"Vorstellung zur praktischen Prüfung"_s, u"Lehrmaterial"_s,
        u"Teilzahlung Müller-Lüdenscheidt"_s };
    Currency saldo;
    // Everything is computed from i, so each run lays out the same texts and amounts.
    for (int i = 0; i < Rows; ++i) {
        auto b = std::make_unique<TRDOBuchung>();
        b->SetKasseBank(i % 3 == 0 ? u"Kasse"_s : u"Bank"_s);
        // Days stop at 28, so every month gives a valid date.
        b->SetBelegdatum(EncodeDate(2024, 1 + i % 12, 1 + i % 28));
        b->SetBelegnummer(u"B-%1"_s.arg(i + 1, 5, 10, QChar(u'0')));
        b->SetBuchungstext(texts[i % std::size(texts)]);
        b->SetGegenkonto(u"8400"_s);
        b->SetMwStSatz(19);
        // Cents times 100 gives the raw 1/10,000: booking 0 is 45.00, booking 1 is 46.37, and
        // after 50 bookings the amounts repeat.
        b->SetBruttobetrag(Currency::FromRaw((4500 + 137 * (i % 50)) * 100));
        saldo += b->Bruttobetrag();
        // The balance includes the booking itself: 45.00 after the first, 91.37 after the second.
        b->SetSaldo(saldo);
        // The plain pointer is taken before the move, which leaves b empty.
        items.append(b.get());
        bookings.push_back(std::move(b));
    }
}

// One report with its data, ready for Prepare. The report is given the address of the Journal
// member, so an object of this type must stay where it was built and not be copied or moved.
struct TJournalReport
{
    TReport Report;
    TObjectListDataset Journal { u"Journal"_s };

    TJournalReport()
    {
        Report.LoadFromText(JournalTemplate);
        Journal.BindList(items);
        Report.BindDataset(&Journal);
        Report.SetVariable(u"Jahr"_s, TReportValue::FromInteger(2024));
        Report.SetVariable(u"Mandant"_s, TReportValue::FromText(u"Fahrschule Sonnenschein"_s));
    }
};

// What the peer of the layout makes: the HTML text and its document.
struct TextDocumentJournal
{
    // Kept here and not as a local of TextDocumentPages, so that freeing the text falls into the
    // untimed step.
    QString Html;
    std::unique_ptr<QTextDocument> Document;
};

// The peer of the layout: the same rows and columns as an HTML table whose header
// repeats on every page, paginated by QTextDocument on A4.
int TextDocumentPages(TextDocumentJournal &journal)
{
    // The text is appended to what is there, so the caller has to pass an empty journal; otherwise
    // the table of the turn before would be laid out again.
    QString &html = journal.Html;
    // Room for 400,000 characters at once, which spares the loop repeated growth.
    html.reserve(Rows * 400);
    html += u"<html><body><h3>Journal 2024</h3><table width=\"100%\" cellspacing=\"0\"><thead><tr>"
            "<th align=\"left\">Datum</th><th align=\"left\">Beleg</th><th align=\"left\">Buchungstext</th>"
            "<th align=\"right\">MwSt</th><th align=\"right\">Brutto</th><th align=\"right\">Saldo</th>"
            "</tr></thead><tbody>"_s;
    // Added up in the loop, as the counterpart of the SUM in the report's footer.
    Currency sum;
    for (const auto &b : bookings) {
        html += u"<tr><td>"_s + ReportFormat::ShortDate(b->Belegdatum()) + u"</td><td>"_s + b->Belegnummer()
            + u"</td><td>"_s + b->Buchungstext().toHtmlEscaped() + u"</td><td align=\"right\">"_s
            + ReportFormat::FormatNumber(b->MwStSatz(), 0) + u"</td><td align=\"right\">"_s
            + ReportFormat::FormatNumber(b->Bruttobetrag().ToDouble(), 2) + u" €</td><td align=\"right\">"_s
            + ReportFormat::FormatNumber(b->Saldo().ToDouble(), 2) + u" €</td></tr>"_s;
        sum += b->Bruttobetrag();
    }
    html += u"</tbody></table><p>Summe (%1 Buchungen): %2 €</p></body></html>"_s.arg(Rows).arg(
        ReportFormat::FormatNumber(sum.ToDouble(), 2));
    journal.Document = std::make_unique<QTextDocument>();
    QTextDocument &document = *journal.Document;
    document.setDefaultFont(QFont(u"DejaVu Sans"_s, 9));
    // Without a page size the document would be one endless page and pageCount would give 1.
    document.setPageSize(QSizeF(595, 842)); // A4 in points
    document.setHtml(html);
    // The count needs the finished layout, so the whole pagination lies within the timed call.
    return document.pageCount();
}

// Both keep what they made, the prepared pages and the document; it is freed untimed.
void PrepareAgainstTextDocument(benchmark::State &state)
{
    TJournalReport journal;
    // Optional, so that the pages of a turn can be dropped in the untimed step.
    std::optional<TPreparedReport> prepared;
    TextDocumentJournal document;
    int pages = 0, documentPages = 0;
    Bench::AgainstPeer(
        state, { "the journal's pages prepared", "the same table paginated by QTextDocument" },
        [&] {
            // Earlier turns have walked the dataset, so it goes back to its first row before the
            // layout reads it.
            journal.Journal.First();
            prepared = journal.Report.Prepare();
            pages = prepared->PageCount();
        },
        [&] { documentPages = TextDocumentPages(document); },
        [&] {
            prepared.reset();
            document = {};
        });
    // Both counts are reported, to show whether the two sides paginate to a similar length; only
    // the report's own is checked, in main.
    state.counters["pages"] = pages;
    state.counters["peer_pages"] = documentPages;
}
BENCHMARK(PrepareAgainstTextDocument)->Unit(benchmark::kMillisecond)->UseManualTime();

// The peer of the PDF: the prepared items drawn as plainly as QPainter allows, one font
// and its metrics made once per report font, no clipping.
void PlainPdf(const TPreparedReport &prepared, QIODevice *device)
{
    QPdfWriter writer(device);
    writer.setResolution(1200);
    // Set before the painter starts, so that it already holds for the first page.
    writer.setPageLayout(PreparedPageLayout(prepared.Pages.first()));
    // Declared after the writer and so destroyed before it: ending the painter completes the PDF
    // while writer and device still exist.
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    // Prepared items are measured in millimetres. At 1200 dots per inch this is about 47.24 units
    // each, so a row of 7.3 mm is about 345 units high.
    const double ppm = writer.logicalDpiX() / 25.4;
    struct Font
    {
        TReportFont Report;
        QFont Qt;
        QFontMetricsF Metrics;
    };
    std::vector<Font> fonts;
    // Looks the font up in the list and adds it if it is new. The reference holds only until the
    // next call, since adding a font may move the list; the loop below is done with it before it
    // asks again.
    auto fontFor = [&](const TReportFont &f) -> const Font & {
        for (const Font &font : fonts)
            if (font.Report == f)
                return font;
        const QFont qt = ReportTextMetrics::ToQFont(f);
        // The metrics are made for the writer, so text widths come in the same units as the scaled
        // rectangles.
        return fonts.emplace_back(Font { f, qt, QFontMetricsF(qt, &writer) });
    };
    for (qsizetype page = 0; page < prepared.Pages.size(); ++page) {
        // The writer starts with a page open, so only the later ones are begun here.
        if (page > 0)
            writer.newPage();
        for (const TPreparedItem &item : prepared.Pages.at(page).Items) {
            const QRectF r(item.Rect.left() * ppm, item.Rect.top() * ppm, item.Rect.width() * ppm,
                item.Rect.height() * ppm);
            if (item.ItemType == TPreparedItem::Type::Line) {
                painter.setPen(QPen(item.Color, item.LineWidth * ppm));
                // A line item runs from the top left to the bottom right corner of its rectangle;
                // with no height it is horizontal.
                painter.drawLine(r.topLeft(), r.bottomRight());
                continue;
            }
            // Lines and texts are the only items drawn; other types are passed over.
            if (item.ItemType != TPreparedItem::Type::Text)
                continue;
            const Font &font = fontFor(item.Font);
            painter.setFont(font.Qt);
            painter.setPen(item.Color);
            // Line height and ascent come from the report's own metrics and not from the QFont, so
            // the baselines lie where the layout put them.
            const double lineHeight = ReportTextMetrics::LineHeight(item.Font) * ppm;
            const double ascent = ReportTextMetrics::Ascent(item.Font) * ppm;
            const double padding = ReportTextMetrics::PaddingX * ppm;
            for (qsizetype i = 0; i < item.Lines.size(); ++i) {
                const QString &line = item.Lines.at(i);
                double x = r.left() + padding;
                // Right and centred text need the line's width to find where it starts;
                // left-aligned text, the default above, is never measured.
                if (item.Align == TReportAlign::Right)
                    x = r.right() - padding - font.Metrics.horizontalAdvance(line);
                else if (item.Align == TReportAlign::Center)
                    x = r.center().x() - font.Metrics.horizontalAdvance(line) / 2;
                painter.drawText(QPointF(x, r.top() + i * lineHeight + ascent), line);
            }
            // Only the bottom edge is drawn, the one frame the journal's template uses.
            if (item.Frame & ReportFrame::Bottom) {
                painter.setPen(QPen(item.FrameColor, item.FrameWidth * ppm));
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
        }
    }
}

// Both write into a buffer of the same size made beforehand, kept until it is freed untimed.
void WritePdfAgainstPlainPainter(benchmark::State &state)
{
    TJournalReport journal;
    // Prepared once before the timing and used by both sides, so no layout work enters either
    // time.
    const TPreparedReport prepared = journal.Report.Prepare();
    QByteArray ours, peer;
    qsizetype size = 0;
    {
        // A trial export, made to learn how large the PDF gets.
        QBuffer first(&ours);
        ExportReportPdf(prepared, &first);
        // Twice the trial's size, so a peer whose file is larger also has room: a PDF of 100 kB
        // gives both 200 kB.
        size = ours.size() * 2;
    }
    Bench::AgainstPeer(
        state,
        { "the prepared pages written as PDF", "the same items drawn by a plain QPainter on a QPdfWriter" },
        [&] {
            QBuffer pdf(&ours);
            ExportReportPdf(prepared, &pdf);
        },
        [&] {
            QBuffer pdf(&peer);
            pdf.open(QIODevice::WriteOnly);
            PlainPdf(prepared, &pdf);
        },
        [&] {
            // The empty array replaces the last PDF and so frees it; both then get their storage
            // anew, before the clock runs.
            for (QByteArray *pdf : { &ours, &peer }) {
                *pdf = QByteArray();
                pdf->reserve(size);
            }
        });
    state.counters["pages"] = prepared.PageCount();
    state.counters["ours_kB"] = static_cast<double>(ours.size()) / 1024;
    state.counters["peer_kB"] = static_cast<double>(peer.size()) / 1024;
}
BENCHMARK(WritePdfAgainstPlainPainter)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    KeepFreedHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The bookings have to be complete before the first TJournalReport, which binds items as it is
    // built.
    makeBookings();
    {
        TJournalReport journal;
        const int pages = journal.Report.Prepare().PageCount();
        std::printf("%d rows on %d pages\n", Rows, pages);
        // Ends with an error before anything is measured, because times for another number of
        // pages could not be compared with earlier ones.
        if (pages != ExpectedPages) {
            std::fprintf(stderr, "expected %d pages: the layout of the list has changed\n", ExpectedPages);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
