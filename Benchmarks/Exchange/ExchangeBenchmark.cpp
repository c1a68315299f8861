// Data exchange between two branches: 10,000 learners with 30,000 trainings and their
// practical lessons, exported and imported through a file and through the export server
// on 127.0.0.1 (the server program started here). Each import goes into a fresh empty
// database of the other branch.
#include "ExportServerProcess.h"

#include "Common/DatabaseMain.h"
#include "Common/SchoolData.h"
#include "Database/u_Schema.h"
#include "Models/u_ExportManager.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPerObjOIDUUID.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rest/DBERestClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Learners = 10000;
constexpr int TrainingsPerLearner = 3;
constexpr int LessonsPerTraining = 3;
constexpr int Trainings = Learners * TrainingsPerLearner;
constexpr int Lessons = Trainings * LessonsPerTraining;
constexpr int Objects = Learners + Trainings + Lessons;
// Learners, trainings, practical lessons.
constexpr int Codes[] = { 111, 120, 121 };

const QString MainOID = u"A000000000000001"_s;
const QString BranchA = u"A00000000000000A"_s;
const QString BranchB = u"A00000000000000B"_s;
const QString Master = u"digest-of-the-master-password"_s;
const QString TransferPassword = u"Filialpasswort"_s;

std::unique_ptr<QTemporaryDir> folder;
QString sourceDatabase;
QString emptyDatabase;
std::unique_ptr<ExportServerProcess> server;

TFbConnectParams paramsFor(const QString &path)
{
    return { path, u"SYSDBA"_s, {} };
}

void fillSource()
{
    TFbDatabase db;
    db.Connect(paramsFor(sourceDatabase));
    TFbTransaction tr(db);
    Bench::InsertLearnersAndTrainings(db, tr, Learners, TrainingsPerLearner);
    TFbQuery q(db, tr);
    q.SetSQLText(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRTART, KLASSE, DATUM, \"START\", "
                 "DAUER) values (:OID, :AUSBILDUNG_OID, :FAHRTART, 5, :DATUM, :START, 90)"_s);
    for (int i = 0; i < Lessons; ++i) {
        q.ParamAsString(u"OID"_s, Bench::SchoolOID(3, i));
        q.ParamAsString(u"AUSBILDUNG_OID"_s, Bench::SchoolOID(2, i / LessonsPerTraining));
        q.ParamAsString(u"FAHRTART"_s, QStringLiteral("FUAN").mid(i % 4, 1));
        q.ParamAsDateTime(u"DATUM"_s, EncodeDate(2024, 1, 1) + i % 700);
        q.ParamAsDateTime(u"START"_s, EncodeTime(8 + i % 10, 0));
        q.ExecSQL();
    }
    tr.Commit();
}

void prepare()
{
    folder = std::make_unique<QTemporaryDir>();
    sourceDatabase = folder->filePath(u"Filiale-A.fdb"_s);
    emptyDatabase = folder->filePath(u"Leer.fdb"_s);
    QElapsedTimer timer;
    timer.start();
    CreateSchemaDatabase(paramsFor(sourceDatabase));
    CreateSchemaDatabase(paramsFor(emptyDatabase));
    fillSource();
    RegisterAllVisitors();
    std::printf("Prepared %d learners, %d trainings, %d lessons in %lld ms\n", Learners, Trainings, Lessons,
        static_cast<long long>(timer.elapsed()));

    server = std::make_unique<ExportServerProcess>(
        QStringLiteral(LENZORA_EXPORTSERVER), folder->filePath(u"server"_s));
    if (server->RegisterSchool(MainOID, ComputeServerPasswordHash(MainOID, Master)) != 0 || !server->Start())
        std::printf("The export server did not start; its benchmarks fail.\n");
}

void useDatabase(const QString &path)
{
    gTIPerMgr().DisconnectDatabase();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, paramsFor(path));
}

/// A fresh empty database of branch B as the program's database.
void useFreshTarget(int run)
{
    const QString path = folder->filePath(u"Filiale-B-%1.fdb"_s.arg(run));
    QFile::remove(path);
    QFile::copy(emptyDatabase, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    useDatabase(path);
}

/// Branch A's manager of the three classes, addressed to branch B for a week.
void prepareExport(TExportManager &manager)
{
    manager.HomeOID = BranchA;
    manager.ExportPassword = ComputeExportPassword(MainOID, Master);
    for (int code : Codes)
        manager.FindItem(code)->IncSelectCount();
    manager.OnBeforeExport = [](TExportFileHeader &header, bool &) {
        header.Expiry = Today() + 7;
        header.Recipients = { BranchB };
    };
}

/// Imports as branch B; false unless every object was stored.
bool importIntoB(const std::function<int(TExportManager &)> &import)
{
    TExportManager manager;
    manager.HomeOID = BranchB;
    manager.ExportPassword = ComputeExportPassword(MainOID, Master);
    for (int code : Codes)
        manager.FindItem(code)->IncSelectCount();
    return import(manager) == TExportManager::irDone && manager.StoredCount() == Objects;
}

std::unique_ptr<TDBERestAdminClient> client(const QString &home)
{
    auto c = std::make_unique<TDBERestAdminClient>(u"127.0.0.1"_s, server->Port());
    c->SetIdentity(MainOID, Master, home);
    return c;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QString exchangeFile()
{
    return folder->filePath(u"D151226.eda"_s);
}

void FileExport(benchmark::State &state)
{
    useDatabase(sourceDatabase);
    for (auto _ : state) {
        QFile::remove(exchangeFile());
        const auto start = std::chrono::steady_clock::now();
        TExportManager manager;
        prepareExport(manager);
        if (!manager.ExportToFile(exchangeFile()))
            state.SkipWithError("nothing exported");
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(exchangeFile()).size());
    state.counters["objects"] = Objects;
}

void FileImport(benchmark::State &state)
{
    if (!QFileInfo::exists(exchangeFile())) {
        state.SkipWithError("no exchange file: run FileExport first");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        useFreshTarget(run++);
        const auto start = std::chrono::steady_clock::now();
        if (!importIntoB([](TExportManager &m) { return m.ImportFromFile(exchangeFile()); }))
            state.SkipWithError("not every object was imported");
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(exchangeFile()).size());
}

qint64 uploadedBytes = 0;

void ServerExport(benchmark::State &state)
{
    if (!server || server->Port() == 0) {
        state.SkipWithError("no export server");
        return;
    }
    useDatabase(sourceDatabase);
    double transfer = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TExportManager manager;
        prepareExport(manager);
        const QByteArray file = manager.ExportToString();
        uploadedBytes = file.size();
        const auto upload = std::chrono::steady_clock::now();
        if (client(BranchA)->Upload(file, TransferPassword, { BranchB }) != TDBERestAdminClient::trOk)
            state.SkipWithError("upload failed");
        transfer = secondsSince(upload);
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["file_bytes"] = static_cast<double>(uploadedBytes);
    state.counters["upload_ms"] = transfer * 1e3;
}

void ServerImport(benchmark::State &state)
{
    if (!server || server->Port() == 0 || uploadedBytes == 0) {
        state.SkipWithError("nothing uploaded: run ServerExport first");
        return;
    }
    int run = 0;
    qint64 bytes = 0;
    double transfer = 0;
    for (auto _ : state) {
        useFreshTarget(run++);
        const auto start = std::chrono::steady_clock::now();
        TDBERestAdminClient::TTransferResult result;
        const QByteArray file = client(BranchB)->Download(BranchA, TransferPassword, result);
        transfer = secondsSince(start);
        bytes = file.size();
        if (result != TDBERestAdminClient::trOk
            || !importIntoB([&file](TExportManager &m) { return m.ImportFromString(file); }))
            state.SkipWithError("download or import failed");
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["download_ms"] = transfer * 1e3;
}

} // namespace

BENCHMARK(FileExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(FileImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ServerExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ServerImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare, [] {
        server.reset();
        folder.reset();
    });
}
