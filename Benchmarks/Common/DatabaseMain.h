#pragma once
// The main of a console benchmark on a database: prepare, run what is registered, disconnect.
#include "Platform/Persistence/PerMgr.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>

namespace Bench {

/// Runs the registered benchmarks after prepare; disconnects the database, then finish.
inline int RunOnDatabase(
    int argc, char **argv, const std::function<void()> &prepare, const std::function<void()> &finish = {})
{
    QCoreApplication app(argc, argv);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gTIPerMgr().DisconnectDatabase();
    if (finish)
        finish();
    return 0;
}

} // namespace Bench
