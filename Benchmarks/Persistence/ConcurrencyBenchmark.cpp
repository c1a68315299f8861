// 10,000 saves of changed learners through the persistence layer, one save a learner as the
// forms save them, with the check that the row is still the one read and without it. Both run
// in turns in every iteration; ours_ms is with the check, peer_ms without, ratio the cost.
// Learners made here carry no fingerprints of their text fields; learners read from the
// database with their details and remarks do, and their saves leave unchanged text fields alone.
// With LENZORA_TEST_FB_SERVER and LENZORA_TEST_FB_SERVER_DATA set (scripts/ci-firebird-server.sh
// BUILD/Benchmarks/Persistence/ConcurrencyBenchmark) it measures on that server.
#include "Common/AgainstPeer.h"
#include "Common/DatabaseMain.h"
#include "Database/u_Schema.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Learners = 10000;

std::unique_ptr<TFahrschuelerList> checked;
std::unique_ptr<TFahrschuelerList> unchecked;
// Read from the database with their details: every learner of the database, those of each
// kind of save in a list of their own.
std::unique_ptr<TFahrschuelerList> read;
std::vector<TFahrschueler *> readChecked;
std::vector<TFahrschueler *> readUnchecked;

std::unique_ptr<TFahrschuelerList> newLearners(const QString &name, const QString &remark = {})
{
    auto list = std::make_unique<TFahrschuelerList>();
    for (int i = 0; i < Learners; ++i) {
        auto *f = new TFahrschueler;
        f->SetNachname(u"%1 %2"_s.arg(name).arg(i));
        f->SetOrt(u"Stuttgart"_s);
        f->SetBemerkung(remark);
        list->Add(f);
    }
    list->Save();
    return list;
}

void prepare()
{
    const TFbConnectParams params = Bench::DatabaseParams(u"bench.fdb"_s);
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    checked = newLearners(u"Mit Prüfung"_s);
    unchecked = newLearners(u"Ohne Prüfung"_s);
    const QString remark = u"Sehhilfe beim Fahren tragen; Termine nur nachmittags, mittwochs nie."_s;
    newLearners(u"Gelesen mit Prüfung"_s, remark);
    newLearners(u"Gelesen ohne Prüfung"_s, remark);
    read = std::make_unique<TFahrschuelerList>();
    read->Read();
    for (int i = 0; i < read->Count(); ++i) {
        TFahrschueler *f = read->Items(i);
        if (!f->Nachname().startsWith(u"Gelesen"_s))
            continue;
        f->Read();
        (f->Nachname().startsWith(u"Gelesen mit"_s) ? readChecked : readUnchecked).push_back(f);
    }
}

std::vector<TFahrschueler *> itemsOf(const TFahrschuelerList &list)
{
    std::vector<TFahrschueler *> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list.Items(i));
    return items;
}

// Each list counts its own rounds, so that every round changes, and saves, every learner of
// both lists.
template <class Learners> void saveEach(const Learners &learners, bool check, int &round)
{
    gTIPerMgr().SetConcurrencyCheck(check);
    const QString town = u"Ort %1"_s.arg(++round);
    for (TFahrschueler *f : learners) {
        f->SetOrt(town);
        f->Save();
    }
    gTIPerMgr().SetConcurrencyCheck(true);
}

void LearnerUpdatesWithAndWithoutTheCheck(benchmark::State &state)
{
    int checkedRound = 0, uncheckedRound = 0;
    const std::vector<TFahrschueler *> withCheck = itemsOf(*checked), withoutCheck = itemsOf(*unchecked);
    Bench::AgainstPeer(
        state, { "learners saved one by one with the concurrency check", "the same saves without it" },
        [&] { saveEach(withCheck, true, checkedRound); },
        [&] { saveEach(withoutCheck, false, uncheckedRound); });
}

void ReadLearnerUpdatesWithAndWithoutTheCheck(benchmark::State &state)
{
    int checkedRound = 0, uncheckedRound = 0;
    Bench::AgainstPeer(
        state, { "read learners saved one by one with the concurrency check", "the same saves without it" },
        [&] { saveEach(readChecked, true, checkedRound); },
        [&] { saveEach(readUnchecked, false, uncheckedRound); });
}

} // namespace

BENCHMARK(LearnerUpdatesWithAndWithoutTheCheck)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);
BENCHMARK(ReadLearnerUpdatesWithAndWithoutTheCheck)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare);
}
