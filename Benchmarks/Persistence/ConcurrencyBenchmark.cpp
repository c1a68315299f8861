// 10,000 saves of changed learners through the persistence layer, one save a learner as the
// forms save them, with the check that the row is still the one read and without it. Both run
// in turns in every iteration; ours_ms is with the check, peer_ms without, ratio the cost.
// With LENZORA_TEST_FB_SERVER and LENZORA_TEST_FB_SERVER_DATA set (scripts/ci-firebird-server.sh
// BUILD/Benchmarks/Persistence/ConcurrencyBenchmark) it measures on that server.
#include "Common/AgainstPeer.h"
#include "Common/DatabaseMain.h"
#include "Database/u_Schema.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Learners = 10000;

std::unique_ptr<TFahrschuelerList> checked;
std::unique_ptr<TFahrschuelerList> unchecked;

std::unique_ptr<TFahrschuelerList> newLearners(const QString &name)
{
    auto list = std::make_unique<TFahrschuelerList>();
    for (int i = 0; i < Learners; ++i) {
        auto *f = new TFahrschueler;
        f->SetNachname(u"%1 %2"_s.arg(name).arg(i));
        f->SetOrt(u"Stuttgart"_s);
        list->Add(f);
    }
    list->Save();
    return list;
}

void prepare()
{
    static QTemporaryDir dir;
    TFbConnectParams params { dir.filePath(u"bench.fdb"_s), u"SYSDBA"_s, {} };
    const QString server = qEnvironmentVariable("LENZORA_TEST_FB_SERVER");
    if (!server.isEmpty()) {
        const QString path
            = QDir(qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA")).filePath(u"bench.fdb"_s);
        params = { server + u':' + path, {}, {} }; // user and password from ISC_USER, ISC_PASSWORD
    }
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    checked = newLearners(u"Mit Prüfung"_s);
    unchecked = newLearners(u"Ohne Prüfung"_s);
}

// Each list counts its own rounds, so that every round changes, and saves, every learner of
// both lists.
void saveEach(TFahrschuelerList &list, bool check, int &round)
{
    gTIPerMgr().SetConcurrencyCheck(check);
    const QString town = u"Ort %1"_s.arg(++round);
    for (int i = 0; i < list.Count(); ++i) {
        TFahrschueler *f = list.Items(i);
        f->SetOrt(town);
        f->Save();
    }
    gTIPerMgr().SetConcurrencyCheck(true);
}

void LearnerUpdatesWithAndWithoutTheCheck(benchmark::State &state)
{
    int checkedRound = 0, uncheckedRound = 0;
    Bench::AgainstPeer(
        state, [&] { saveEach(*checked, true, checkedRound); },
        [&] { saveEach(*unchecked, false, uncheckedRound); });
}

} // namespace

BENCHMARK(LearnerUpdatesWithAndWithoutTheCheck)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare);
}
