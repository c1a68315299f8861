// The time of a login check must not tell whether a school is registered: a wrong login of a
// registered school and any login of an unknown one cost the same key derivation.
// A login that finds "schools.ini" changed reads it on the server's loop: the time of a reading
// grows with the file's bytes only, whatever its lines, as reading it from the disk does.
#include "ExportServer/u_ExportServer.h"
#include "Platform/Rest/DBEProtocol.h"

#include <QFile>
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

// range(0): MiB of blank lines before the registration.
void BM_ReadSchoolsFile(benchmark::State &state)
{
    QTemporaryDir folder;
    QString error;
    if (!TExportServerStore(folder.path())
             .RegisterSchool(Registered, ComputeServerPasswordHash(Registered, u"geheim"_s), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    QFile ini(folder.filePath(u"schools.ini"_s));
    if (!ini.open(QIODevice::ReadOnly)) {
        state.SkipWithError("schools.ini is not readable");
        return;
    }
    const QByteArray text = QByteArray(state.range(0) * 1024 * 1024, '\n') + ini.readAll();
    ini.close();
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(text) != text.size()) {
        state.SkipWithError("schools.ini is not writable");
        return;
    }
    ini.close();
    for (auto _ : state) {
        const TExportServerStore store(folder.path()); // reads the file at its first question
        benchmark::DoNotOptimize(store.IsRegistered(Registered));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadSchoolsFile)->ArgName("MiB")->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
