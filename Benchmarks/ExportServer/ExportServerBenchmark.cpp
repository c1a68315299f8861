// The time of a login check must not tell whether a school is registered: a wrong login of a
// registered school and any login of an unknown one cost the same key derivation.
#include "ExportServer/u_ExportServer.h"
#include "Platform/Rest/DBEProtocol.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QString Registered = u"A000000000000001"_s;

void BM_CheckLogin(benchmark::State &state)
{
    QTemporaryDir folder;
    TExportServerStore store(folder.path());
    QString error;
    if (!store.RegisterSchool(Registered, ComputeServerPasswordHash(Registered, u"geheim"_s), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const QString school = state.range(0) == 0 ? Registered : u"B000000000000002"_s;
    const QString wrong = ComputeServerPasswordHash(school, u"falsch"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.CheckLogin(school, wrong));
}
BENCHMARK(BM_CheckLogin)->ArgName("unknown")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
