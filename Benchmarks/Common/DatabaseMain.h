#pragma once
// The main of a console benchmark on a database: prepare, run what is registered, disconnect.
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Heap.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace Bench {

/// The database file name in a temporary folder of the process, or on the Firebird server that
/// LENZORA_TEST_FB_SERVER and LENZORA_TEST_FB_SERVER_DATA name (scripts/ci-firebird-server.sh
/// BUILD/Benchmarks/...), whose user and password come from ISC_USER and ISC_PASSWORD.
inline TFbConnectParams DatabaseParams(const QString &name)
{
    static QTemporaryDir dir;
    const QString server = qEnvironmentVariable("LENZORA_TEST_FB_SERVER");
    if (server.isEmpty())
        return { dir.filePath(name), QStringLiteral("SYSDBA"), {} };
    return { server + u':' + QDir(qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA")).filePath(name), {},
        {} };
}

/// Runs the registered benchmarks after prepare, with the program's heap settings; disconnects
/// the database, then finish.
inline int RunOnDatabase(
    int argc, char **argv, const std::function<void()> &prepare, const std::function<void()> &finish = {})
{
    KeepFreedHeap();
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
