// From the start of the program to its main window shown, on a database of 10,000 learners,
// against a trivial Qt program that shows a window and then attaches the same database, one
// after the other. Both run as processes, offscreen, in turns in every iteration.
#include "Common/AgainstPeer.h"
#include "Database/u_Schema.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Learners = 10000;

QTemporaryDir &dataHome()
{
    static QTemporaryDir dir;
    return dir;
}

QString databaseName()
{
    return dataHome().filePath(u"Brevanto/Lenzora/1.0/Daten/Daten.fdb"_s);
}

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, dataHome().path());
    env.insert(u"XDG_RUNTIME_DIR"_s, dataHome().filePath(u"run"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return env;
}

bool run(const QString &program, const QStringList &arguments = {})
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The set-up companion makes the data folder, the database and the identity; the learners
// come through the program's own layer.
bool prepare()
{
    QDir(dataHome().path()).mkpath(u"run"_s);
    QFile::setPermissions(
        dataHome().filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!run(QStringLiteral(SETUP)))
        return false;
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, { databaseName(), u"SYSDBA"_s, u"masterkey"_s });
    TFahrschuelerList learners;
    for (int i = 0; i < Learners; ++i) {
        auto *f = new TFahrschueler;
        f->SetNachname(u"%1%2 %3"_s.arg(QChar(u'A' + i % 26), i % 7 == 0 ? u"ü"_s : u"a"_s).arg(i));
        f->SetVorname(u"Anna"_s);
        f->SetObjectState(posCreate);
        learners.Add(f);
    }
    learners.Save();
    // the embedded engine lets one process at a time open the file
    gTIPerMgr().DisconnectDatabase();
    return true;
}

void StartToMainWindow(benchmark::State &state)
{
    bool right = true;
    Bench::AgainstPeer(
        state,
        { "the program started until its main window shows",
            "a trivial Qt program shows a window and attaches the database" },
        [&] { right = run(QStringLiteral(PROGRAM)) && right; },
        [&] { right = run(QStringLiteral(PEER), { databaseName() }) && right; });
    if (!right)
        state.SkipWithError("a start failed");
}
BENCHMARK(StartToMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!prepare())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
