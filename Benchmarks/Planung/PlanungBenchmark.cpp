// The day and week plans of a school of 30 instructors with 600 entries on one day from
// 06:00 to 20:00: opening each plan (cached lists read, plan read, grid filled and shown)
// and printing each plan to PDF. Aims: open under 200 ms.
#include "Common/OffscreenModules.h"
#include "Common/Store.h"
#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Database/u_Schema.h"
#include "Gui/Planung/frm_CustomPlanFahrlehrerauswahl.h"
#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Gui/Planung/frm_WPlanFahrlehrer.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Planner/Planner.h"
#include "Platform/Report/ReportPainter.h"
#include "Platform/Report/ReportServices.h"

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Stores a school with its instructors, vehicles, learners and one full day of lessons in a
// temporary database, then times the real plan forms on it. prepare also fixes the clock and
// installs report services that write PDF into memory, so that neither today's date nor a preview
// window plays a part. openPlan builds module and form anew in every turn, while printPlan opens
// them once and times only the preview. Each checks its result, so an empty plan or an empty print
// is reported as an error.
constexpr int Instructors = 30;
constexpr int Entries = 600;
const TDateTime PlanDay = EncodeDate(2026, 12, 16); // a Wednesday

// Renders each preview to PDF in place of showing it.
class TPdfServices : public TReportServices
{
public:
    // Size of the last PDF; printPlan resets it and reads it back to see that something was
    // rendered.
    qint64 Bytes = 0;
    void ShowPreview(const TPreparedReport &report, const TPreviewOptions &, QWidget *) override
    {
        // The PDF goes to memory, so no disk access enters the print times.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        ExportReportPdf(report, &pdf);
        Bytes = pdf.size();
    }
};
// Does not own the object: the installed report services do, and the pointer is good only while
// they stay installed.
TPdfServices *pdfServices = nullptr;

void prepare()
{
    // Static, so that the folder with the options file and the database outlives prepare.
    static QTemporaryDir dir;
    // Comes before the first GetOptions below, so the options work on a file in the temporary
    // folder.
    setOptionsFileName(dir.filePath(u"Lenzora.ini"_s));
    const TFbConnectParams params { dir.filePath(u"bench.fdb"_s), u"SYSDBA"_s, {} };
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    InstallStandardBerichte();
    // Store returns the new record's OID, by which the later records refer to it; the school
    // therefore comes before the trainings and lessons.
    const QString fahrschule
        = Bench::Store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Fahrschule Mitte"_s); });
    GetOptions().SetFahrschuleOID(fahrschule);
    const QString art = Bench::Store<TAusbildungsart>([](TAusbildungsart &a) {
        a.SetName(u"Erstausbildung"_s);
        a.SetIsVisibleInFahrausbildung(true);
    });
    // each instructor's own vehicle: the plan's save refuses double bookings
    QStringList fahrlehrer;
    QStringList fahrzeuge;
    for (int i = 0; i < Instructors; ++i) {
        fahrlehrer << Bench::Store<TFahrlehrer>([i](TFahrlehrer &f) {
            // Padded to two digits, so that sorting by name gives the numeric order: 02 comes
            // before 10.
            f.SetNachname(u"Fahrlehrer %1"_s.arg(i + 1, 2, 10, QLatin1Char('0')));
            // Bit 5 stands for the class that the lessons name as 5 below; vehicles and trainings
            // carry the same bit.
            f.SetKlassen(1 << 5);
        });
        fahrzeuge << Bench::Store<TFahrzeug>([i](TFahrzeug &f) {
            f.SetBezeichnung(u"Golf %1"_s.arg(i + 1));
            f.SetKlassen(1 << 5);
        });
    }
    TPlanungItemList plan;
    for (int i = 0; i < Entries; ++i) {
        // Every lesson gets its own learner and training, so no learner is booked twice at the
        // same time, though 30 lessons start together.
        const QString schueler = Bench::Store<TFahrschueler>([i](TFahrschueler &f) {
            f.SetNachname(u"Schüler %1"_s.arg(i + 1));
            f.SetVorname(u"Anna"_s);
        });
        const QString ausbildung = Bench::Store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(art);
            a.SetKlassenBeantragt(1 << 5);
        });
        // 20 lessons of 42 minutes a column, 06:00 to 20:00.
        auto *item = new TPlanungFahrstundeItem;
        item->SetFahrschuleOID(fahrschule);
        item->SetFahrlehrerOID(fahrlehrer[i % Instructors]);
        item->SetAusbildungOID(ausbildung);
        item->SetFahrzeugOID(fahrzeuge[i % Instructors]);
        item->SetFahrtart(u"F"_s);
        item->SetKlasse(5);
        item->SetDatum(PlanDay);
        // Minutes become a fraction of a day: row 1 starts 42 / 1440 after 06:00, at 06:42, and
        // row 19 after 798 minutes, at 19:18, to end at 20:00. Each lesson starts just as the one
        // before it ends.
        item->SetStart(EncodeTime(6, 0) + (i / Instructors) * 42 / 1440.0);
        item->SetDauer(42);
        item->SetObjectState(posCreate);
        plan.Add(item);
    }
    plan.Save();
    // The forms are given no date, so the clock is put on the day that holds the entries.
    SetClock([] { return PlanDay + EncodeTime(7, 0); });
    auto services = std::make_unique<TPdfServices>();
    // The pointer is taken before the move, which leaves services empty.
    pdfServices = services.get();
    SetReportServices(std::move(services));
}

// A fresh database module each time: the cached lists are read as on the first open.
template <class F> void openPlan(benchmark::State &state)
{
    for (auto _ : state) {
        TdmDataBase dm;
        std::unique_ptr<F> form(TfrmCustomDialog::Create<F>());
        form->SetDataObject(nullptr);
        form->show();
        // Runs the events that show has queued, so that their work counts as part of opening.
        QApplication::processEvents();
        state.PauseTiming();
        if (form->Planner->Layout().ItemCount() == 0)
            state.SkipWithError("no entries shown");
        form->hide();
        // The form goes while the module it was opened with still exists. Closing it is not timed;
        // the module's own end, after timing resumes, is.
        form.reset();
        state.ResumeTiming();
    }
}

void OpenDayPlan(benchmark::State &state)
{
    openPlan<TfrmTPlanFahrlehrer>(state);
}
BENCHMARK(OpenDayPlan)->Unit(benchmark::kMillisecond);

void OpenWeekPlan(benchmark::State &state)
{
    openPlan<TfrmWPlanFahrlehrer>(state);
}
BENCHMARK(OpenWeekPlan)->Unit(benchmark::kMillisecond);

// The print selection's preview of every instructor, rendered to PDF.
template <class F, class A> void printPlan(benchmark::State &state)
{
    TdmDataBase dm;
    TdmReportData reportData;
    TdmReport report(&reportData);
    // Declared after the modules and before the selection, so destruction runs the other way:
    // first the selection, which works on this form's manager, then the form, then the modules.
    std::unique_ptr<F> form(TfrmCustomDialog::Create<F>());
    form->SetDataObject(nullptr);
    form->show();
    QApplication::processEvents();
    std::unique_ptr<A> auswahl(TfrmCustomDialog::Create<A>());
    auswahl->SetDataObject(form->Manager());
    auswahl->MarkAll();
    for (auto _ : state) {
        // Cleared each turn, so that a preview that renders nothing cannot pass with the size of
        // the turn before.
        pdfServices->Bytes = 0;
        auswahl->Preview();
        if (pdfServices->Bytes == 0)
            state.SkipWithError("nothing printed");
    }
}

void PrintDayPlan(benchmark::State &state)
{
    printPlan<TfrmTPlanFahrlehrer, TfrmTPlanFahrlehrerauswahl>(state);
}
BENCHMARK(PrintDayPlan)->Unit(benchmark::kMillisecond);

void PrintWeekPlan(benchmark::State &state)
{
    printPlan<TfrmWPlanFahrlehrer, TfrmWPlanFahrlehrerauswahl>(state);
}
BENCHMARK(PrintWeekPlan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return Bench::RunOffscreen(argc, argv, prepare);
}
