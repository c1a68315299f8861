// The dialogs of a school of 10,000 learners with 30,000 trainings that users felt slow, each
// from the call that opens it to its window shown and painted (offscreen): the full invoice
// dialog, the invoice list, "Rechnung hinzufügen…", the contract preview (from the training
// dialog's contract button to the preview shown), the price-list editor, "Fahrstunden
// verbuchen" and the quick insert of the day plan. Aim: each under 150 ms.
#include "Common/SchoolData.h"
#include "Core/u_Options.h"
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
#include "Gui/Verwaltung/Preisliste/frm_PreisManager.h"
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
#include "Platform/Widgets/Forms.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Learners = 10000;
constexpr int TrainingsPerLearner = 3;
const TDateTime Tag = EncodeDate(2026, 12, 14);

std::unique_ptr<TdmDataBase> dm;
std::unique_ptr<TdmReportData> reportData;
std::unique_ptr<TdmReport> report;
QString fahrlehrerOID;
QString preislisteOID;

template <class T> QString store(const std::function<void(T &)> &fill)
{
    T obj;
    fill(obj);
    obj.Save();
    return obj.OIDAsString();
}

void prepare()
{
    static QTemporaryDir dir;
    setOptionsFileName(dir.filePath(u"Lenzora.ini"_s));
    const TFbConnectParams params { dir.filePath(u"bench.fdb"_s), u"SYSDBA"_s, {} };
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    {
        TFbDatabase db;
        db.Connect(params);
        TFbTransaction tr(db);
        Bench::InsertLearnersAndTrainings(db, tr, Learners, TrainingsPerLearner);
        tr.Commit();
    }
    const QString fahrschule = store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Fahrschule Mitte"_s); });
    GetOptions().SetFahrschuleOID(fahrschule);
    fahrlehrerOID = store<TFahrlehrer>([](TFahrlehrer &f) {
        f.SetNachname(u"Müller"_s);
        f.SetVorname(u"Jo"_s);
        f.SetAktiv(true);
        f.SetKlassen(KlasseBit(fskB));
    });
    const QString fahrzeug = store<TFahrzeug>([](TFahrzeug &f) {
        f.SetBezeichnung(u"Golf"_s);
        f.SetKennzeichen(u"WÜ-L 100"_s);
        f.SetKlassen(KlasseBit(fskB));
    });
    TPreisliste preise;
    preise.SetName(u"Preise 2026"_s);
    preise.SetAktiv(true);
    TFahrstundePreis &b = *preise.PreisDaten().FahrstundePreise().FindByKlasse(fskB);
    b.SetUebungsfahrt(Currency::FromDouble(60));
    b.SetUebungsfahrtMwStSatz(19);
    preise.SetDirty(true);
    preise.Save();
    preislisteOID = preise.OIDAsString();
    {
        TFbDatabase db;
        db.Connect(params);
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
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
        item->SetAusbildungOID(Bench::SchoolOID(2, i * TrainingsPerLearner));
        item->SetFahrzeugOID(fahrzeug);
        item->SetFahrtart(u"U"_s);
        item->SetKlasse(fskB);
        item->SetDatum(Tag);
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
    reportData = std::make_unique<TdmReportData>();
    report = std::make_unique<TdmReport>(reportData.get());
    InstallStandardBerichte();
}

/// Times open from its call to the first dialog it shows being painted; that dialog is then
/// cancelled, and whatever open leaves behind goes untimed.
template <class Open> void UntilShown(benchmark::State &state, Open open)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        qint64 shown = -1;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            if (shown >= 0)
                return;
            dialog.repaint();
            shown = timer.nsecsElapsed();
        });
        timer.start();
        open();
        QApplication::processEvents();
        if (shown < 0) {
            state.SkipWithError("no dialog shown");
            break;
        }
        state.SetIterationTime(double(shown) / 1e9);
    }
}

/// A training of the school, read as the overview holds it.
std::unique_ptr<TAusbildung> training()
{
    auto a = std::make_unique<TAusbildung>();
    a->SetOIDAsString(Bench::SchoolOID(2, 0));
    a->Read();
    return a;
}

void FullInvoiceDialog(benchmark::State &state)
{
    const std::unique_ptr<TAusbildung> a = training();
    UntilShown(state, [&] {
        std::unique_ptr<TRechnung> rechnung = NeueRechnung(*a);
        TfrmUebersichtRechnungEx::Execute(nullptr, a.get(), rechnung.get(), false, [] {});
    });
}

void InvoiceList(benchmark::State &state)
{
    const std::unique_ptr<TAusbildung> a = training();
    UntilShown(
        state, [&] { TfrmCustomDialog::ExecuteOwned<TfrmUebersichtRechnungList>(nullptr, a.get(), false); });
}

void AddInvoice(benchmark::State &state)
{
    const std::unique_ptr<TAusbildung> a = training();
    UntilShown(state, [&] {
        std::unique_ptr<TRechnung> rechnung = NeueRechnung(*a);
        TfrmCustomDialog::ExecuteOwned<TfrmUebersichtRechung>(nullptr, rechnung.get(), false);
    });
}

// The preview, shown and painted as the program's services show it, but not waited on.
class TShownPreview : public TReportServices
{
public:
    std::function<void()> OnShown;
    void ShowPreview(
        const TPreparedReport &prepared, const TPreviewOptions &options, QWidget *parent) override
    {
        TReportPreviewDialog dialog(parent);
        dialog.Preview()->SetReport(prepared, options);
        dialog.show();
        dialog.repaint();
        if (OnShown)
            OnShown();
    }
};

void ContractPreview(benchmark::State &state)
{
    auto services = std::make_unique<TShownPreview>();
    TShownPreview *preview = services.get();
    SetReportServices(std::move(services));
    const std::unique_ptr<TAusbildung> a = training();
    TfrmAusbildung *dialog = TfrmCustomDialog::Create<TfrmAusbildung>();
    dialog->SetDataObject(a.get());
    dialog->show();
    QApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        qint64 shown = -1;
        preview->OnShown = [&] { shown = timer.nsecsElapsed(); };
        timer.start();
        dialog->PrintFormular(StandardBerichtOID(30100, 2)); // the contract; variant 1 is the terms
        if (shown < 0) {
            state.SkipWithError("no preview shown");
            break;
        }
        state.SetIterationTime(double(shown) / 1e9);
    }
    delete dialog;
    SetReportServices(nullptr);
}

void PriceListEditor(benchmark::State &state)
{
    auto *liste = qobject_cast<TPreisliste *>(dm->Cached<TPreislisteList>()->Find(preislisteOID));
    UntilShown(state, [&] { TfrmCustomDialog::Execute<TfrmPreisManager>(liste, false); });
}

void BookLessons(benchmark::State &state)
{
    UntilShown(state, [&] {
        TPlanFahrstundeBuchenData data;
        data.SetDatum(Tag);
        data.SetFahrlehrerOID(fahrlehrerOID);
        std::unique_ptr<TfrmPlanFahrstundeBuchen> dialog(
            TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>());
        dialog->SetDataObject(&data);
        ShowModal(*dialog);
    });
}

void QuickInsert(benchmark::State &state)
{
    UntilShown(state, [&] {
        TPlanungFahrstundeItem item;
        item.SetFahrlehrerOID(fahrlehrerOID);
        item.SetAusbildungOID(Bench::SchoolOID(2, 0));
        item.SetDatum(Tag);
        item.SetStart(EncodeTime(17, 0));
        item.SetDauer(45);
        TfrmCustomDialog::ExecuteOwned<TfrmTPlanFahrlehrerQuickInsert>(nullptr, &item, false);
    });
}

} // namespace

BENCHMARK(FullInvoiceDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(InvoiceList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(AddInvoice)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(ContractPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(PriceListEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BookLessons)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(QuickInsert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report.reset();
    reportData.reset();
    dm.reset();
    gTIPerMgr().DisconnectDatabase();
    return 0;
}
