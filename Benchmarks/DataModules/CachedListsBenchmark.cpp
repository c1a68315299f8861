// What following the database costs a screen of a school of 10,000 learners (7,500 active) with
// 20,000 trainings, the cached lists of learners, trainings, training types, instructors,
// vehicles and accounts read: the look at the change counters before a screen opens (one query
// for all lists, aim under 2 ms), the same look when another workstation changed one learner
// (the learner list read again and merged), and a finder that misses (one learner read by its
// OID). With LENZORA_TEST_FB_SERVER and LENZORA_TEST_FB_SERVER_DATA set
// (scripts/ci-firebird-server.sh BUILD/Benchmarks/DataModules/CachedListsBenchmark) it measures
// on that server.
#include "Common/DatabaseMain.h"
#include "Common/SchoolData.h"
#include "DataModules/dm_DataBase.h"
#include "Database/u_Schema.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Learners = 10000;
constexpr int TrainingsPerLearner = 2;

std::unique_ptr<TdmDataBase> module;
TFbConnectParams params;
int changes = 0;

void prepare()
{
    params = Bench::DatabaseParams(u"cached.fdb"_s);
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    {
        TFbDatabase db;
        db.Connect(params);
        TFbTransaction tr(db);
        Bench::InsertLearnersAndTrainings(db, tr, Learners, TrainingsPerLearner);
        tr.Commit();
    }
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    module = std::make_unique<TdmDataBase>();
    module->Cached<TFahrschuelerList>()->Read();
    module->Cached<TAusbildungList>()->Read();
    module->Cached<TAusbildungsartList>()->Read();
    module->Cached<TFahrlehrerList>()->Read();
    module->Cached<TFahrzeugList>()->Read();
    module->Cached<TKontoList>()->Read();
}

/// Changes one learner as another workstation does: on a connection of its own.
void changeOneLearnerElsewhere()
{
    TFbDatabase db;
    db.Connect(params);
    TFbTransaction tr(db);
    {
        TFbQuery q(db, tr);
        q.SetSQLText(u"update FAHRSCHUELER set TELEFON1 = :TELEFON1 where OID = :OID"_s);
        q.ParamAsString(u"TELEFON1"_s, u"0931 %1"_s.arg(++changes));
        q.ParamAsString(u"OID"_s, Bench::SchoolOID(1, 1));
        q.ExecSQL();
    }
    tr.Commit();
}

void ScreenOpensNothingChanged(benchmark::State &state)
{
    for (auto _ : state)
        module->RefreshCachedLists();
    state.counters["learners"] = module->Cached<TFahrschuelerList>()->Count();
}

void ScreenOpensOneLearnerChangedElsewhere(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        changeOneLearnerElsewhere();
        state.ResumeTiming();
        module->RefreshCachedLists();
    }
    if (module->FindFahrschueler(Bench::SchoolOID(1, 1))->Telefon1() != u"0931 %1"_s.arg(changes))
        state.SkipWithError("the change did not arrive");
}

void FinderMissesAFormerLearner(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        module->RefreshCachedLists(); // a new use: the misses are asked again
        state.ResumeTiming();
        // every fourth learner is a former one, not among the cached active ones
        benchmark::DoNotOptimize(module->FindFahrschueler(Bench::SchoolOID(1, 4 * (n++ % (Learners / 4)))));
    }
}

} // namespace

BENCHMARK(ScreenOpensNothingChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenOpensOneLearnerChangedElsewhere)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(FinderMissesAFormerLearner)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare, [] { module.reset(); });
}
