// The dialogs of a school of 10,000 learners with 30,000 trainings that users felt slow, each
// from the call that opens it to its window shown and painted (offscreen): the full invoice
// dialog, the invoice list, "Rechnung hinzufügen…", the contract preview (from the training
// dialog's contract button to the preview shown), the price-list editor, "Fahrstunden
// verbuchen" and the quick insert of the day plan. Aim: each under 150 ms. The time is the
// mean of ten opens; the counter "first_ms" is the first of them, before anything was cached.
#include "Common/SchoolData.h"
#include "Common/Store.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Database/u_Schema.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Planung/frm_PlanFahrstundeBuchen.h"
#include "Gui/Planung/frm_TPlanFahrlehrerQuickInsert.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungEx.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungList.h"
#include "Gui/Uebersicht/frm_UebersichtRechung.h"
#include "Gui/Uebersicht/u_PostenManager.h"
#include "Gui/Verwaltung/Preisliste/frm_PreisManager.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Report/ReportServices.h"
#include "Platform/Rtl/Heap.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Together with the 3 trainings each this gives 30,000 training rows. Training i belongs to
// learner i / 3, and the training with i % 3 == 0 is that learner's active one.
constexpr int Learners = 10000;
constexpr int TrainingsPerLearner = 3;
// With 80 cost items and 3 invoices each this makes 80,000 cost rows and 3,000 invoice rows. It
// must not exceed Learners, because each busy training is the active one of a different learner.
constexpr int BusyTrainings = 1000; // active trainings with their cost items and invoices
// The day that prepare() fills with lessons and that BookLessons and QuickInsert open. The row
// check of BookLessons holds only while all of them use the same date.
const TDateTime Tag = EncodeDate(2026, 12, 14);

// Filled by prepare() and used by the benchmarks. report is built on a raw pointer to reportData,
// so main() frees them in the reverse order and before the database is disconnected.
std::unique_ptr<TdmDataBase> dm;
std::unique_ptr<TdmReportData> reportData;
std::unique_ptr<TdmReport> report;
// OIDs that the save assigns, unlike those of SchoolOID, which can be computed again anywhere;
// prepare() therefore keeps them for the benchmarks.
QString fahrlehrerOID;
QString preislisteOID;

/// Each busy training has 80 cost items (60 lessons, the base fee, exams and other costs) and
/// three invoices: a booked one and a printed one of 20 items each and an empty one; 40 items
/// are open.
void InsertCostsAndInvoices(TFbDatabase &db, TFbTransaction &tr)
{
    TFbQuery cost(db, tr);
    cost.SetSQLText(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, QUELLLINK_OID, RECHNUNG_OID, KATEGORIE, "
                    "BUCHTEXT, BETRAG, STEUERSATZ, POSINDEX) values (:OID, :AUSBILDUNG_OID, :QUELLLINK_OID, "
                    ":RECHNUNG_OID, :KATEGORIE, :BUCHTEXT, :BETRAG, 19, :POSINDEX)"_s);
    TFbQuery invoice(db, tr);
    invoice.SetSQLText(
        u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER, RECHNUNGDATUM, DRUCKDATUM, "
        "BUCHDATUM) values (:OID, :AUSBILDUNG_OID, :RECHNUNGNUMMER, :RECHNUNGDATUM, :DRUCKDATUM, "
        ":BUCHDATUM)"_s);
    // Both counters run on across all trainings, so that no OID is given out twice.
    int costs = 0;
    int invoices = 0;
    for (int t = 0; t < BusyTrainings; ++t) {
        // Multiples of TrainingsPerLearner are the active trainings: t = 2 gives training 6, which
        // belongs to learner 2.
        const QString training = Bench::SchoolOID(2, t * TrainingsPerLearner);
        QString rechnungen[3];
        for (int r = 0; r < 3; ++r) {
            // The OID takes the counter before the increment and the invoice number takes it
            // after: the first invoice has index 0 and the number R-1.
            rechnungen[r] = Bench::SchoolOID(5, invoices++);
            invoice.ParamAsString(u"OID"_s, rechnungen[r]);
            invoice.ParamAsString(u"AUSBILDUNG_OID"_s, training);
            invoice.ParamAsString(u"RECHNUNGNUMMER"_s, u"R-%1"_s.arg(invoices));
            // r = 0, 1, 2 gives the first of March, June and September.
            invoice.ParamAsDateTime(u"RECHNUNGDATUM"_s, EncodeDate(2026, 3 + 3 * r, 1));
            // 0 is passed where there is no such date. Invoice 0 is printed on 2 March and booked
            // on 9 March, invoice 1 is only printed, on 2 June, and invoice 2 has neither date.
            invoice.ParamAsDateTime(u"DRUCKDATUM"_s, r < 2 ? EncodeDate(2026, 3 + 3 * r, 2) : 0);
            invoice.ParamAsDateTime(u"BUCHDATUM"_s, r < 1 ? EncodeDate(2026, 3 + 3 * r, 9) : 0);
            invoice.ExecSQL();
        }
        for (int i = 0; i < 80; ++i) {
            // Items 0 to 19 are fees and other costs, 20 to 79 the sixty lessons. As the invoices
            // take items 0 to 39, the booked one holds no lesson, the printed one holds lessons
            // only, and the 40 open items are all lessons.
            const bool lesson = i >= 20;
            // One day per item, from 21 January for item 20 to 21 March for item 79. Only the
            // lessons use it, for their position index.
            const TDateTime datum = EncodeDate(2026, 1, 1) + i;
            cost.ParamAsString(u"OID"_s, Bench::SchoolOID(4, costs++));
            cost.ParamAsString(u"AUSBILDUNG_OID"_s, training);
            // costs has already been incremented here, so the very first lesson, with cost index
            // 20, links to number 21. Sixteen blanks stand for no link, as they do for no invoice
            // below.
            cost.ParamAsString(u"QUELLLINK_OID"_s, lesson ? Bench::SchoolOID(3, costs) : QString(16, u' '));
            // i / 20 picks the invoice: items 0 to 19 go to the booked one, 20 to 39 to the
            // printed one. None goes to the third, which stays empty.
            cost.ParamAsString(u"RECHNUNG_OID"_s, i < 40 ? rechnungen[i / 20] : QString(16, u' '));
            // Per training this gives one G, four P (items 1 to 4), fifteen K (5 to 19) and sixty
            // F.
            cost.ParamAsString(u"KATEGORIE"_s, lesson ? u"F"_s : i == 0 ? u"G"_s : i < 5 ? u"P"_s : u"K"_s);
            cost.ParamAsString(
                u"BUCHTEXT"_s, lesson ? u"Übungsstunde für Klasse B"_s : u"Posten %1"_s.arg(i));
            cost.ParamAsCurrency(u"BETRAG"_s, Currency(lesson ? 60 : 25 + i));
            // The other costs get the fixed positions 8801 to 8819 and the base fee gets 0, while
            // a lesson's position is derived from its date.
            cost.ParamAsInteger(u"POSINDEX"_s, lesson ? KostenpostenPosIndex(datum) : i == 0 ? 0 : 8800 + i);
            cost.ExecSQL();
        }
    }
}

// Builds everything the benchmarks read, once and untimed. The order matters: schema, connection,
// bulk rows, master data, the links from trainings to that master data, the plan, and only then
// the data modules that load these rows.
void prepare()
{
    // Static, because the database file in it is used until main() disconnects; the folder is
    // removed only after main() has returned.
    static QTemporaryDir dir;
    // Set ahead of the first GetOptions() below, so that the benchmark works with an options file
    // in the temporary folder.
    setOptionsFileName(dir.filePath(u"Lenzora.ini"_s));
    const TFbConnectParams params { dir.filePath(u"bench.fdb"_s), u"SYSDBA"_s, {} };
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    {
        // The bulk rows go in by plain SQL on a connection of their own, which the block closes
        // again. They must be committed, since the program's own connection cannot see another
        // transaction's uncommitted rows.
        TFbDatabase db;
        db.Connect(params);
        TFbTransaction tr(db);
        Bench::InsertLearnersAndTrainings(db, tr, Learners, TrainingsPerLearner);
        InsertCostsAndInvoices(db, tr);
        tr.Commit();
    }
    const QString fahrschule
        = Bench::Store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Fahrschule Mitte"_s); });
    GetOptions().SetFahrschuleOID(fahrschule);
    // The only instructor stored. QuickInsert expects exactly one entry in its instructor box, so
    // a second one for class B would make its check fail.
    fahrlehrerOID = Bench::Store<TFahrlehrer>([](TFahrlehrer &f) {
        f.SetNachname(u"Müller"_s);
        f.SetVorname(u"Jo"_s);
        f.SetAktiv(true);
        f.SetKlassen(KlasseBit(fskB));
    });
    const QString fahrzeug = Bench::Store<TFahrzeug>([](TFahrzeug &f) {
        f.SetBezeichnung(u"Golf"_s);
        f.SetKennzeichen(u"WÜ-L 100"_s);
        f.SetKlassen(KlasseBit(fskB));
    });
    TPreisliste preise;
    preise.SetName(u"Preise 2026"_s);
    preise.SetAktiv(true);
    // The new price list must already hold an entry for class B, as the result of the search is
    // dereferenced at once.
    TFahrstundePreis &b = *preise.PreisDaten().FahrstundePreise().FindByKlasse(fskB);
    b.SetUebungsfahrt(Currency(60));
    b.SetUebungsfahrtMwStSatz(19);
    // The prices were set on an object nested in the list, so the list itself is marked as changed
    // before it is saved.
    preise.SetDirty(true);
    preise.Save();
    preislisteOID = preise.OIDAsString();
    {
        TFbDatabase db;
        db.Connect(params);
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        // There is no where clause on purpose: all 30,000 trainings get the same price list and
        // school. This cannot be part of the insert, because both OIDs exist only after the saves
        // above.
        q.SetSQLText(u"update AUSBILDUNG set PREISLISTE_OID = :P, FAHRSCHULE_OID = :F"_s);
        q.ParamAsString(u"P"_s, preislisteOID);
        q.ParamAsString(u"F"_s, fahrschule);
        q.ExecSQL();
        tr.Commit();
    }
    // a day of ten planned lessons of the first trainings
    TPlanungItemList plan;
    for (int i = 0; i < 10; ++i) {
        auto *item = new TPlanungFahrstundeItem;
        item->SetFahrschuleOID(fahrschule);
        item->SetFahrlehrerOID(fahrlehrerOID);
        // Trainings 0, 3, 6 up to 27, the active ones of the first ten learners.
        item->SetAusbildungOID(Bench::SchoolOID(2, i * TrainingsPerLearner));
        item->SetFahrzeugOID(fahrzeug);
        item->SetFahrtart(u"U"_s);
        item->SetKlasse(fskB);
        item->SetDatum(Tag);
        // One lesson an hour, from 8:00 to 17:00; at 45 minutes each they do not overlap.
        item->SetStart(EncodeTime(8 + i, 0));
        item->SetDauer(45);
        plan.Add(item);
    }
    plan.Save();
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    // the database module as the main window's first show leaves it
    dm = std::make_unique<TdmDataBase>();
    dm->BindStammdatenDatasets();
    dm->OpenStaticLookups();
    dm->LoadDynamicLookups();
    dm->LoadBuchhaltungLists();
    // the lists that the overview and the day plan read when they show, whence the dialogs open
    for (TCustomDBObjectList *list : { static_cast<TCustomDBObjectList *>(dm->Cached<TFahrschuelerList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TAusbildungsartList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TAusbildungList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TFahrschuleList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TFahrzeugList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TFahrlehrerList>()) })
        EnsureRead(list);
    // The report module receives a bare pointer to the data module, which must therefore be made
    // first and freed last.
    reportData = std::make_unique<TdmReportData>();
    report = std::make_unique<TdmReport>(reportData.get());
    // ContractPreview asks for one of these reports through StandardBerichtOID.
    InstallStandardBerichte();
}

// Reports one measured open to the library, which takes seconds: 120,000,000 ns become 0.12 s, and
// 120 in first_ms. The counter is written only while it is absent, so the later opens leave the
// first value alone.
void SetIterationTime(benchmark::State &state, qint64 nsecs)
{
    state.SetIterationTime(double(nsecs) / 1e9);
    if (!state.counters.contains("first_ms"))
        state.counters["first_ms"] = double(nsecs) / 1e6;
}

/// Times open from its call to the first dialog it shows being painted; that dialog is then
/// cancelled, and whatever open leaves behind goes untimed. shows: whether the shown dialog
/// holds what the school's data puts into it (untimed).
template <class Open>
void UntilShown(benchmark::State &state, Open open, const std::function<bool(QDialog &)> &shows = {})
{
    // Each pass has its own timer, result and presenter, so nothing carries over from one open to
    // the next except what the program itself has cached.
    for (auto _ : state) {
        QElapsedTimer timer;
        // -1 means that no dialog has been shown yet. The presenter below relies on it to ignore
        // further dialogs, and the check after open() to detect that none came.
        qint64 shown = -1;
        bool complete = true;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (shown >= 0)
                return;
            // repaint() paints at once, whereas update() would only queue the painting and leave
            // it out of the measured time.
            dialog.repaint();
            shown = timer.nsecsElapsed();
            // Checked after the clock was read, so its cost does not count. Without a shows
            // function any dialog passes.
            complete = !shows || shows(dialog);
        });
        timer.start();
        open();
        // Handles what open() has queued, while the presenter is still in place: a dialog that
        // appears only now is still caught and timed.
        QApplication::processEvents();
        // A dialog that opens without its data would look fast, so it counts as an error just like
        // no dialog at all. The loop has to be left by hand after SkipWithError.
        if (shown < 0 || !complete) {
            state.SkipWithError(shown < 0 ? "no dialog shown" : "the dialog misses rows of the school");
            break;
        }
        SetIterationTime(state, shown);
    }
}

/// A training of the school, read as the overview holds it.
std::unique_ptr<TAusbildung> training()
{
    // Training 0 is active and one of the busy ones, so it has the 40 open items and three
    // invoices that the checks below count. It is read before the timed loop.
    auto a = std::make_unique<TAusbildung>();
    a->SetOIDAsString(Bench::SchoolOID(2, 0));
    a->Read();
    return a;
}

void FullInvoiceDialog(benchmark::State &state)
{
    const std::unique_ptr<TAusbildung> a = training();
    UntilShown(
        state,
        [&] {
            // Making the new invoice is part of what the user waits for, so it happens inside the
            // timed call.
            std::unique_ptr<TRechnung> rechnung = NeueRechnung(*a);
            TfrmUebersichtRechnungEx::Execute(nullptr, a.get(), rechnung.get(), false, [] {});
        },
        [](QDialog &d) { // the open items
            const auto *f = qobject_cast<TfrmUebersichtRechnungEx *>(&d);
            // 80 cost items less the 40 on the booked and the printed invoice. A dialog of another
            // class fails the cast and thereby the check.
            return f && f->Manager()->ItemNodes().size() == 40;
        });
}

void InvoiceList(benchmark::State &state)
{
    const std::unique_ptr<TAusbildung> a = training();
    UntilShown(
        state, [&] { TfrmCustomDialog::ExecuteOwned<TfrmUebersichtRechnungList>(nullptr, a.get(), false); },
        [](QDialog &d) {
            const auto *f = qobject_cast<TfrmUebersichtRechnungList *>(&d);
            // The booked, the printed and the empty invoice that InsertCostsAndInvoices() wrote
            // for this training.
            return f && f->vlvList->RowCount() == 3;
        });
}

void AddInvoice(benchmark::State &state)
{
    const std::unique_ptr<TAusbildung> a = training();
    // No content check here: it is enough that a dialog is shown.
    UntilShown(state, [&] {
        std::unique_ptr<TRechnung> rechnung = NeueRechnung(*a);
        TfrmCustomDialog::ExecuteOwned<TfrmUebersichtRechung>(nullptr, rechnung.get(), false);
    });
}

// The preview, shown and painted as the program's services show it, but not waited on.
class TShownPreview : public TReportServices
{
public:
    // Called after painting but before the dialog is destroyed, so that closing the preview is not
    // measured.
    std::function<void()> OnShown;
    void ShowPreview(
        const TPreparedReport &prepared, const TPreviewOptions &options, QWidget *parent) override
    {
        // A local dialog shown with show() instead of exec(): the call returns at once, and the
        // window goes away with it.
        TReportPreviewDialog dialog(parent);
        dialog.Preview()->SetReport(prepared, options);
        dialog.show();
        dialog.repaint();
        if (OnShown)
            OnShown();
    }
};

// Does not use UntilShown(), since the preview comes through the report services and not as a
// modal dialog. The training dialog is opened once, untimed; each pass measures only the way from
// its contract button to the painted preview.
void ContractPreview(benchmark::State &state)
{
    auto services = std::make_unique<TShownPreview>();
    // Ownership moves to SetReportServices() in the next line; this pointer is kept to set OnShown
    // and is valid until the services are replaced at the end.
    TShownPreview *preview = services.get();
    SetReportServices(std::move(services));
    const std::unique_ptr<TAusbildung> a = training();
    TfrmAusbildung *dialog = TfrmCustomDialog::Create<TfrmAusbildung>();
    dialog->SetDataObject(a.get());
    dialog->show();
    // Lets the training dialog finish its own showing and painting, which would otherwise fall
    // into the first measurement.
    QApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        qint64 shown = -1;
        // The callback refers to this pass's timer and result, so it has to be set anew in every
        // pass.
        preview->OnShown = [&] { shown = timer.nsecsElapsed(); };
        timer.start();
        dialog->PrintFormular(StandardBerichtOID(30100, 2)); // the contract; variant 1 is the terms
        // The preview must have been shown by the time PrintFormular() returns; events are not
        // processed to wait for it.
        if (shown < 0) {
            state.SkipWithError("no preview shown");
            break;
        }
        SetIterationTime(state, shown);
    }
    // The dialog goes while the training it was given still exists; that is freed only when the
    // function ends.
    delete dialog;
    SetReportServices(nullptr);
}

void PriceListEditor(benchmark::State &state)
{
    // Looked up once before the timing, so all ten opens edit the same object of the cached list.
    auto *liste = qobject_cast<TPreisliste *>(dm->Cached<TPreislisteList>()->Find(preislisteOID));
    UntilShown(state, [&] { TfrmCustomDialog::Execute<TfrmPreisManager>(liste, false); });
}

void BookLessons(benchmark::State &state)
{
    UntilShown(
        state,
        [&] {
            // Declared before the dialog and so destroyed after it, as the dialog works on a
            // pointer to it. Only day and instructor are given; the dialog has to find the lessons
            // itself.
            TPlanFahrstundeBuchenData data;
            data.SetDatum(Tag);
            data.SetFahrlehrerOID(fahrlehrerOID);
            std::unique_ptr<TfrmPlanFahrstundeBuchen> dialog(
                TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>());
            dialog->SetDataObject(&data);
            ShowModal(*dialog);
        },
        [](QDialog &d) { // the day's lessons
            const auto *f = qobject_cast<TfrmPlanFahrstundeBuchen *>(&d);
            // The ten lessons that prepare() planned for this day and instructor.
            return f && f->vlvPlanung->RowCount() == 10;
        });
}

void QuickInsert(benchmark::State &state)
{
    UntilShown(
        state,
        [&] {
            // An item of its own that is not part of the saved plan. It names training 0, whose
            // class decides which instructors are offered.
            TPlanungFahrstundeItem item;
            item.SetFahrlehrerOID(fahrlehrerOID);
            item.SetAusbildungOID(Bench::SchoolOID(2, 0));
            item.SetDatum(Tag);
            item.SetStart(EncodeTime(17, 0));
            item.SetDauer(45);
            TfrmCustomDialog::ExecuteOwned<TfrmTPlanFahrlehrerQuickInsert>(nullptr, &item, false);
        },
        [](QDialog &d) { // the instructor who teaches the training's class
            const auto *f = qobject_cast<TfrmTPlanFahrlehrerQuickInsert *>(&d);
            return f && f->lcbFahrlehrer->ItemCount() == 1;
        });
}

} // namespace

// UseManualTime() makes the library report the times given to SetIterationTime() instead of its
// own, which would include closing the dialogs. The fixed count keeps it from choosing the number
// of opens itself. The benchmarks share one process, so a later one may find things cached by an
// earlier one even at its first open.
BENCHMARK(FullInvoiceDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(InvoiceList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(AddInvoice)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(ContractPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(PriceListEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BookLessons)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(QuickInsert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    KeepFreedHeap();
    // Must be set before the QApplication is constructed, as that is when Qt loads its platform
    // plugin. No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs ahead of the library's argument handling, so the whole school is built even when a
    // filter selects a single benchmark.
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Freed by hand, since as globals they would outlive the QApplication and the connection. The
    // report goes before the data it points to, and the disconnect comes last, while the temporary
    // folder with the database still exists.
    report.reset();
    reportData.reset();
    dm.reset();
    gTIPerMgr().DisconnectDatabase();
    return 0;
}
