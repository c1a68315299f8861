// A journal of 1,000 bookings printed as a list of 30 pages: the layout pass (two passes,
// for the page totals) over report data objects read through their properties, and the
// PDF of the prepared pages.
#include "Models/u_RDOBuchung.h"
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportPainter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rows = 1000;
constexpr int ExpectedPages = 30;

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

std::vector<std::unique_ptr<TRDOBuchung>> bookings;
QList<QObject *> items;

void makeBookings()
{
    const QString texts[] = { u"Grundbetrag Klasse B"_s, u"Übungsfahrt 45 Minuten"_s, u"Überlandfahrt"_s,
        u"Autobahnfahrt"_s, u"Nachtfahrt"_s, u"Vorstellung zur praktischen Prüfung"_s, u"Lehrmaterial"_s,
        u"Teilzahlung Müller-Lüdenscheidt"_s };
    Currency saldo;
    for (int i = 0; i < Rows; ++i) {
        auto b = std::make_unique<TRDOBuchung>();
        b->SetKasseBank(i % 3 == 0 ? u"Kasse"_s : u"Bank"_s);
        b->SetBelegdatum(EncodeDate(2024, 1 + i % 12, 1 + i % 28));
        b->SetBelegnummer(u"B-%1"_s.arg(i + 1, 5, 10, QChar(u'0')));
        b->SetBuchungstext(texts[i % std::size(texts)]);
        b->SetGegenkonto(u"8400"_s);
        b->SetMwStSatz(19);
        b->SetBruttobetrag(Currency::FromRaw((4500 + 137 * (i % 50)) * 100));
        saldo += b->Bruttobetrag();
        b->SetSaldo(saldo);
        items.append(b.get());
        bookings.push_back(std::move(b));
    }
}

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

void BM_PrepareList(benchmark::State &state)
{
    TJournalReport journal;
    int pages = 0;
    for (auto _ : state) {
        journal.Journal.First();
        const TPreparedReport prepared = journal.Report.Prepare();
        pages = prepared.PageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.counters["rows"] = Rows;
}
BENCHMARK(BM_PrepareList)->Unit(benchmark::kMillisecond);

void BM_WritePdf(benchmark::State &state)
{
    TJournalReport journal;
    const TPreparedReport prepared = journal.Report.Prepare();
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer pdf;
        ExportReportPdf(prepared, &pdf);
        bytes = pdf.size();
    }
    state.counters["pages"] = prepared.PageCount();
    state.counters["kB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    makeBookings();
    {
        TJournalReport journal;
        const int pages = journal.Report.Prepare().PageCount();
        std::printf("%d rows on %d pages\n", Rows, pages);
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
