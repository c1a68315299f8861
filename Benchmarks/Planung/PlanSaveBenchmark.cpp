// A plan of 300 new lessons saved in one transaction, as the plan saves it when it closes: 30
// instructors with their own vehicles, ten lessons each, every lesson another learner's training.
// Before its first write the save takes its row locks: the lesson's training and the lock rows
// of the training, the instructor and the vehicle for the day. The instructors and vehicles the
// lessons name are held by the database's keys, not locked. Each iteration plans another day.
// ms is a save's median; lessons_per_s the same as a rate.
//
// Measured on the 8-core build machine while another engineer's builds and tests ran (load 5 to
// 10), each run in turns with the build that also locked every instructor and vehicle a lesson
// named (its saves waited for each other's): ms of six runs each, embedded 88-116 (before:
// 92-118), on the CI's server 158-196 (before: 154-228). The keys cost the save no time that the
// noise of the machine shows; what they change is that two saves naming one instructor no longer
// wait for each other.
//
// On the embedded engine (a database in a temporary folder):
//   LENZORA_BUILD_TARGETS=PlanSaveBenchmark bash scripts/build.sh
//   build/Benchmarks/Planung/PlanSaveBenchmark
// On the CI's Firebird server (LENZORA_TEST_FB_SERVER and LENZORA_TEST_FB_SERVER_DATA, which the
// script sets, make it measure there):
//   bash scripts/ci-firebird-server.sh build/Benchmarks/Planung/PlanSaveBenchmark
// BENCH_LESSONS changes the number of lessons (a multiple of the 30 instructors).
#include "Common/AgainstPeer.h"
#include "Common/DatabaseMain.h"
#include "Common/Store.h"
#include "Database/u_Schema.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_RegisterVisitors.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Instructors = 30;
constexpr int LessonMinutes = 45;
const TDateTime FirstDay = EncodeDate(2027, 1, 4);

int lessons = 300;
QString fahrschule;
QStringList fahrlehrer;
QStringList fahrzeuge;
QStringList ausbildungen;

void prepare()
{
    lessons = Bench::SizeFromEnvironment("BENCH_LESSONS", lessons) / Instructors * Instructors;
    // a name of its own: runs one after the other share the server's folder
    const TFbConnectParams params
        = Bench::DatabaseParams(u"plan-%1.fdb"_s.arg(QCoreApplication::applicationPid()));
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    fahrschule = Bench::Store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Fahrschule Mitte"_s); });
    const QString art = Bench::Store<TAusbildungsart>([](TAusbildungsart &a) {
        a.SetName(u"Erstausbildung"_s);
        a.SetIsVisibleInFahrausbildung(true);
    });
    for (int i = 0; i < Instructors; ++i) {
        fahrlehrer << Bench::Store<TFahrlehrer>([i](TFahrlehrer &f) {
            f.SetNachname(u"Fahrlehrer %1"_s.arg(i + 1, 2, 10, QLatin1Char('0')));
            f.SetKlassen(1 << 5);
        });
        fahrzeuge << Bench::Store<TFahrzeug>([i](TFahrzeug &f) {
            f.SetBezeichnung(u"Golf %1"_s.arg(i + 1));
            f.SetKlassen(1 << 5);
        });
    }
    for (int i = 0; i < lessons; ++i) {
        const QString schueler = Bench::Store<TFahrschueler>([i](TFahrschueler &f) {
            f.SetNachname(u"Schüler %1"_s.arg(i + 1));
            f.SetVorname(u"Anna"_s);
        });
        ausbildungen << Bench::Store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(art);
            a.SetKlassenBeantragt(1 << 5);
        });
    }
}

// The day's plan: each instructor's lessons one after the other from 07:00.
void fill(TPlanungItemList &plan, TDateTime day)
{
    for (int i = 0; i < lessons; ++i) {
        auto *item = new TPlanungFahrstundeItem;
        item->SetFahrschuleOID(fahrschule);
        item->SetFahrlehrerOID(fahrlehrer[i % Instructors]);
        item->SetAusbildungOID(ausbildungen[i]);
        item->SetFahrzeugOID(fahrzeuge[i % Instructors]);
        item->SetFahrtart(u"F"_s);
        item->SetKlasse(5);
        item->SetDatum(day);
        item->SetStart(EncodeTime(7, 0) + (i / Instructors) * LessonMinutes / 1440.0);
        item->SetDauer(LessonMinutes);
        item->SetObjectState(posCreate);
        plan.Add(item);
    }
}

void NewLessonsSavedInOneTransaction(benchmark::State &state)
{
    std::vector<double> times;
    TDateTime day = FirstDay;
    for (auto _ : state) {
        TPlanungItemList plan;
        fill(plan, day);
        day += 1;
        auto save = [&] { plan.Save(); };
        times.push_back(Bench::SecondsOf(save));
        state.SetIterationTime(times.back());
    }
    const double median = Bench::Median(times);
    state.counters["ms"] = median * 1e3;
    state.counters["lessons_per_s"] = median > 0 ? lessons / median : 0;
}

} // namespace

BENCHMARK(NewLessonsSavedInOneTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare);
}
