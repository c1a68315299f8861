// Data exchange between two branches: 10,000 learners with 30,000 trainings and their
// practical lessons, exported and imported through a file and through the export server
// on 127.0.0.1 (the server program started here). Each import goes into a fresh empty
// database of the other branch. The file's export and import run in turns with their
// peers: the same rows read straight through the Firebird client, and inserted through it
// with one prepared statement per table in one transaction.
#include "ExportServerProcess.h"

#include "Common/AgainstPeer.h"
#include "Common/DatabaseMain.h"
#include "Common/RawAttach.h"
#include "Common/SchoolData.h"
#include "Core/u_Options.h"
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
#include <cstring>
#include <firebird/Interface.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Measures export and import of one school's rows by file and by server, the file pair against a
// raw Firebird client. prepare() makes a filled source database, an empty template and the server
// process in one temporary folder, and the benchmarks share these through globals. They build on
// each other: FileExport leaves the exchange file that FileImport reads, and ServerExport the
// upload that ServerImport fetches. TExportManager works on the program's single connection, so
// useDatabase() or useFreshTarget() must point it at the right database first. A result counts as
// right only when the number of objects equals Objects.
constexpr int Learners = 10000;
constexpr int TrainingsPerLearner = 3;
constexpr int LessonsPerTraining = 3;
constexpr int Trainings = Learners * TrainingsPerLearner;
constexpr int Lessons = Trainings * LessonsPerTraining;
// 10,000 learners + 30,000 trainings + 90,000 lessons = 130,000. Imports and raw runs are checked
// against this sum, so a change to fillSource() must keep it true.
constexpr int Objects = Learners + Trainings + Lessons;
// Learners, trainings, practical lessons.
constexpr int Codes[] = { 111, 120, 121 };

const QString MainOID = u"A000000000000001"_s;
const QString BranchA = u"A00000000000000A"_s;
const QString BranchB = u"A00000000000000B"_s;
// The digest of the organisation's master password (200,000 rounds of a fixed salt).
const QString Master
    = u"$pbkdf2-sha256$200000$U2FseiBkZXIgWmVudHJhbGU=$C9MU3AFHIKR55uOvpC65ZCxnf5UMYn3J0C1o/TcdDKA="_s;

/// The organisation of both branches, whose keys seal the exchange files.
void useOrganisation()
{
    GetOptions().SetHauptOID(MainOID);
    GetOptions().SetMasterPasswort(Master);
}
// Upload and Download must be given the same word, so both benchmarks take it from here.
const QString TransferPassword = u"Filialpasswort"_s;

// Owns the directory of the databases, the exchange file and the server's data. It must outlive
// the server process; the cleanup in main keeps that order.
std::unique_ptr<QTemporaryDir> folder;
QString sourceDatabase;
QString emptyDatabase;
std::unique_ptr<ExportServerProcess> server;

TFbConnectParams paramsFor(const QString &path)
{
    return { path, u"SYSDBA"_s, {} };
}

// Writes through a connection of its own, which ends with the function, so the program's
// connection is not involved. Learners, trainings and lessons share one transaction: a failure
// before the commit leaves none of them.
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
        // Integer division gives three lessons in a row to one training: lessons 0 to 2 to
        // training 0, and the last, 89,999, to training 29,999.
        q.ParamAsString(u"AUSBILDUNG_OID"_s, Bench::SchoolOID(2, i / LessonsPerTraining));
        // Takes one letter by turns: i = 0 gives F, 1 gives U, 2 gives A, 3 gives N, and 4 gives F
        // again.
        q.ParamAsString(u"FAHRTART"_s, QStringLiteral("FUAN").mid(i % 4, 1));
        // The days run from 1 January 2024 to 30 November 2025 (offset 699) and then start over;
        // the hours below run from 8 to 17.
        q.ParamAsDateTime(u"DATUM"_s, EncodeDate(2024, 1, 1) + i % 700);
        q.ParamAsDateTime(u"START"_s, EncodeTime(8 + i % 10, 0));
        q.ExecSQL();
    }
    tr.Commit();
}

// Runs once before the benchmarks. Only the source is filled; the second database stays an empty
// template that is copied for each import, which is cheaper than creating the schema anew.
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
    // The school is registered under the same organisation and master password that client() logs
    // in with; if they differ, logins fail. Start() is tried only after a registration that
    // returned 0. A failure here does not end the program, so the file benchmarks still run.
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
    // The disconnect comes only in useDatabase(), after the copying, so the new file needs another
    // name than the one still connected; the run number gives it.
    const QString path = folder->filePath(u"Filiale-B-%1.fdb"_s.arg(run));
    // QFile::copy does not overwrite. Both import benchmarks count their runs from 0, so a file of
    // the same name may be left from the earlier one.
    QFile::remove(path);
    QFile::copy(emptyDatabase, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    useDatabase(path);
}

/// Branch A's manager of the three classes, addressed to branch B for a week.
void prepareExport(TExportManager &manager)
{
    useOrganisation();
    manager.HomeOID = BranchA;
    for (int code : Codes)
        manager.FindItem(code)->IncSelectCount();
    // The recipient has to be the HomeOID that importIntoB() sets, here BranchB. The flag in the
    // second parameter is left as it comes.
    manager.OnBeforeExport = [](TExportFileHeader &header, bool &) {
        header.Expiry = Today() + 7;
        header.Recipients = { BranchB };
    };
}

/// Imports as branch B; false unless every object was stored.
bool importIntoB(const std::function<int(TExportManager &)> &import)
{
    TExportManager manager;
    useOrganisation();
    manager.HomeOID = BranchB;
    for (int code : Codes)
        manager.FindItem(code)->IncSelectCount();
    // The result code alone is not enough: the stored count must also reach 130,000, so an import
    // that passes over objects counts as failed.
    return import(manager) == TExportManager::irDone && manager.StoredCount() == Objects;
}

// The tables of the exchanged classes.
const char *const Tables[] = { "FAHRSCHUELER", "AUSBILDUNG", "PRAXISFAHRSTUNDE" };

// One attachment of the raw client and one transaction on it, with the settings of the
// program's reads or writes. Made before the timing, as the program's connection is.
class RawAttachment
{
public:
    RawAttachment(const QString &path, RawIsolation isolation)
    {
        FAttachment = RawAttach(FStatus, path);
        FTransaction = RawTransaction(FStatus, FAttachment, isolation);
    }
    // A transaction still open, as after an exception, is rolled back before the detach. The
    // status is disposed last because both calls report through it.
    ~RawAttachment()
    {
        if (FTransaction)
            FTransaction->rollback(&FStatus);
        FAttachment->detach(&FStatus);
        FStatus.dispose();
    }
    Firebird::IStatement *Prepare(const QByteArray &sql)
    {
        // The length 0 means that the SQL ends at its null byte. Dialect 3 makes double quotes
        // mark names, which insertRaw() relies on for its column list. The flag fetches the
        // metadata together with the prepare instead of in later requests.
        return FAttachment->prepare(
            &FStatus, FTransaction, 0, sql.constData(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    }
    void Commit()
    {
        FTransaction->commit(&FStatus);
        // A successful commit releases the interface, so the pointer is cleared to keep the
        // destructor from using it. Nothing can be prepared or run afterwards: one attachment
        // serves a single readRaw() or insertRaw(). If the commit throws, the pointer stays and
        // the destructor rolls back.
        FTransaction = nullptr;
    }
    // This wrapper turns an error status into an FbException, which is why the calls made with it
    // have no checks of their own.
    Firebird::ThrowStatusWrapper &Status() { return FStatus; }
    Firebird::ITransaction *Transaction() const { return FTransaction; }

private:
    Firebird::ThrowStatusWrapper FStatus { Firebird::fb_get_master_interface()->getStatus() };
    Firebird::IAttachment *FAttachment = nullptr;
    Firebird::ITransaction *FTransaction = nullptr;
};

// The rows of one table as the server's messages, with their layout.
struct RawTable
{
    QByteArray Name;
    // Reference held by whoever keeps the rows. Without it the bytes in Rows cannot be
    // interpreted, so it is released only after the last insert.
    Firebird::IMessageMetadata *Meta = nullptr;
    std::vector<QByteArray> Rows;
};

// Every row of the tables; each value converted as a reader of the rows does: texts to
// QString, numbers and timestamps copied out. Keeps the messages when rows is given.
int readRaw(RawAttachment &db, std::vector<RawTable> *rows = nullptr)
{
    using namespace Firebird;
    ThrowStatusWrapper &st = db.Status();
    int count = 0;
    double sum = 0;
    for (const char *table : Tables) {
        IStatement *stmt = db.Prepare(QByteArray("select * from ") + table);
        IMessageMetadata *meta = stmt->getOutputMetadata(&st);
        const unsigned columns = meta->getCount(&st);
        std::vector<unsigned> types(columns), offsets(columns), nulls(columns), lengths(columns);
        for (unsigned i = 0; i < columns; ++i) {
            // The lowest bit of a type code only says that the column may be null. Clearing it
            // turns 449 into 448, SQL_VARYING, so one case serves both forms.
            types[i] = meta->getType(&st, i) & ~1u;
            offsets[i] = meta->getOffset(&st, i);
            nulls[i] = meta->getNullOffset(&st, i);
            lengths[i] = meta->getLength(&st, i);
        }
        QByteArray buffer(static_cast<qsizetype>(meta->getMessageLength(&st)), '\0');
        const char *b = buffer.constData();
        if (rows)
            rows->push_back({ table, meta, {} });
        IResultSet *rs = stmt->openCursor(&st, db.Transaction(), nullptr, nullptr, meta, 0);
        while (rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            ++count;
            for (unsigned i = 0; i < columns; ++i) {
                // A null indicator other than 0 means null; the value's bytes then have no meaning
                // and are passed over.
                if (*reinterpret_cast<const short *>(b + nulls[i]) != 0)
                    continue;
                switch (types[i]) {
                case SQL_VARYING: {
                    // A varying text starts with its length in two bytes, and the characters
                    // follow, hence the + 2. The values are copied with memcpy because a message
                    // buffer is not typed storage.
                    unsigned short length;
                    std::memcpy(&length, b + offsets[i], sizeof length);
                    sum += QString::fromUtf8(b + offsets[i] + 2, length).size();
                    break;
                }
                case SQL_TEXT:
                    // Fixed-length text has no length of its own: the full field is converted,
                    // with its padding blanks.
                    sum += QString::fromUtf8(b + offsets[i], lengths[i]).size();
                    break;
                case SQL_SHORT: {
                    qint16 v;
                    std::memcpy(&v, b + offsets[i], sizeof v);
                    sum += v;
                    break;
                }
                case SQL_LONG: {
                    qint32 v;
                    std::memcpy(&v, b + offsets[i], sizeof v);
                    sum += v;
                    break;
                }
                case SQL_INT64: {
                    qint64 v;
                    std::memcpy(&v, b + offsets[i], sizeof v);
                    sum += static_cast<double>(v);
                    break;
                }
                case SQL_DOUBLE: {
                    double v;
                    std::memcpy(&v, b + offsets[i], sizeof v);
                    sum += v;
                    break;
                }
                case SQL_TIMESTAMP: {
                    ISC_TIMESTAMP ts;
                    std::memcpy(&ts, b + offsets[i], sizeof ts);
                    // The time part counts ten-thousandths of a second, 864,000,000 to a day, so
                    // noon, 432,000,000, adds 0.5.
                    sum += double(ts.timestamp_date) - 15018 + double(ts.timestamp_time) / 864000000.0;
                    break;
                }
                default:
                    // Other types, blobs among them, are not converted and their contents not
                    // fetched; they add a constant.
                    sum += 1;
                    break;
                }
            }
            // The stored copy shares its bytes with the buffer until the next buffer.data()
            // detaches it, so the following fetch does not overwrite a kept row.
            if (rows)
                rows->back().Rows.push_back(buffer);
        }
        rs->close(&st);
        // With rows given, the reference has passed to the RawTable, and the caller releases it.
        if (!rows)
            meta->release();
        stmt->free(&st);
    }
    db.Commit();
    // The sum has no meaning of its own; it gives the conversions a result, so that the compiler
    // cannot drop them.
    benchmark::DoNotOptimize(sum);
    return count;
}

// Inserts the rows into the database at path: one prepared statement per table, one
// transaction. Text fields (blobs) must be null: their ids belong to the source.
int insertRaw(RawAttachment &db, const std::vector<RawTable> &tables)
{
    using namespace Firebird;
    ThrowStatusWrapper &st = db.Status();
    int count = 0;
    // Tables go in the order in which readRaw() kept them: learners, trainings, then the lessons
    // that name a training.
    for (const RawTable &table : tables) {
        QByteArray columns, markers;
        for (unsigned i = 0; i < table.Meta->getCount(&st); ++i) {
            // Columns are listed in the order of the source's message, so each marker meets its
            // own field. Two columns A and B give "A", "B" and the markers ?, ?. The quotes are
            // needed for names such as START.
            columns += (i ? ", \"" : "\"") + QByteArray(table.Meta->getField(&st, i)) + '"';
            markers += i ? ", ?" : "?";
        }
        IStatement *stmt
            = db.Prepare("insert into " + table.Name + " (" + columns + ") values (" + markers + ")");
        for (const QByteArray &row : table.Rows) {
            // The message goes out exactly as it was fetched, described by the source's metadata,
            // so no value is converted on the client. The interface takes a non-const pointer for
            // input, hence the cast.
            stmt->execute(
                &st, db.Transaction(), table.Meta, const_cast<char *>(row.constData()), nullptr, nullptr);
            ++count;
        }
        stmt->free(&st);
    }
    db.Commit();
    return count;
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
    std::optional<RawAttachment> peerDb;
    bool right = true;
    Bench::AgainstPeer(
        state, { "the exchange file written from the database", "the exchanged tables' rows read raw" },
        [&] {
            QFile::remove(exchangeFile());
            TExportManager manager;
            prepareExport(manager);
            // The call stands before the && so that it runs even when an earlier round has failed;
            // the other way round, the remaining rounds would time nothing. The same order is used
            // for the other checks.
            right = manager.ExportToFile(exchangeFile()) && right;
        },
        [&] { right = readRaw(*peerDb) == Objects && right; },
        [&] {
            // The commit in readRaw() uses up the attachment's transaction, so each round needs a
            // new attachment. The old one is detached first.
            peerDb.reset();
            peerDb.emplace(sourceDatabase, RawIsolation::Snapshot);
        });
    peerDb.reset();
    if (!right)
        state.SkipWithError("nothing exported or rows missing");
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(exchangeFile()).size());
    state.counters["objects"] = Objects;
}

void FileImport(benchmark::State &state)
{
    if (!QFileInfo::exists(exchangeFile())) {
        state.SkipWithError("no exchange file: run FileExport first");
        return;
    }
    std::vector<RawTable> rows;
    {
        // The rows are loaded once, before the measuring, so the peer's time holds inserts only.
        // The block closes the source's attachment before the rounds begin.
        RawAttachment source(sourceDatabase, RawIsolation::Snapshot);
        readRaw(source, &rows);
    }
    const QString peerPath = folder->filePath(u"Filiale-B-roh.fdb"_s);
    std::optional<RawAttachment> peerDb;
    int run = 0;
    bool right = true;
    Bench::AgainstPeer(
        state, { "the exchange file imported into an empty database", "its rows inserted raw" },
        [&] {
            right = importIntoB([](TExportManager &m) { return m.ImportFromFile(exchangeFile()); }) && right;
        },
        [&] {
            // An error of the raw client is printed and marks the run as wrong, so the benchmark
            // ends with a message instead of an uncaught exception.
            try {
                right = insertRaw(*peerDb, rows) == Objects && right;
            } catch (const Firebird::FbException &e) {
                char text[1024];
                Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(
                    text, sizeof text, e.getStatus());
                std::printf("%s\n", text);
                right = false;
            }
        },
        [&] {
            // Both sides start each round on a new copy of the empty template; a second import
            // into the same database would meet the OIDs already stored. The peer's attachment is
            // closed before its file is replaced.
            useFreshTarget(run++);
            peerDb.reset();
            QFile::remove(peerPath);
            QFile::copy(emptyDatabase, peerPath);
            QFile::setPermissions(peerPath, QFile::ReadOwner | QFile::WriteOwner);
            peerDb.emplace(peerPath, RawIsolation::ReadCommitted);
        });
    peerDb.reset();
    // The references taken over from readRaw() are given back here, after the last insert that
    // needed them.
    for (const RawTable &table : rows)
        table.Meta->release();
    if (!right)
        state.SkipWithError("not every object was imported");
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(exchangeFile()).size());
}

// Set by ServerExport to the size of the file it made; ServerImport takes 0 as a sign that no
// export ran before it.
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
        // Overwritten in each iteration, so upload_ms is the last upload alone, while the
        // iteration's time covers the export and the upload together. download_ms works the same
        // way.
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
        // Copying and connecting the target come before the clock starts, so the time holds only
        // the download and the import.
        useFreshTarget(run++);
        const auto start = std::chrono::steady_clock::now();
        TDBERestAdminClient::TTransferResult result;
        const QByteArray file = client(BranchB)->Download(BranchA, TransferPassword, result);
        transfer = secondsSince(start);
        bytes = file.size();
        // The import is tried only after a successful download.
        if (result != TDBERestAdminClient::trOk
            || !importIntoB([&file](TExportManager &m) { return m.ImportFromString(file); }))
            state.SkipWithError("download or import failed");
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["download_ms"] = transfer * 1e3;
}

} // namespace

// Benchmarks run in the order of registration, so each export must stay ahead of its import. With
// a filter that leaves the export out, the import ends with a message. Manual time keeps the
// preparations between rounds out of the results.
BENCHMARK(FileExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(FileImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(ServerExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ServerImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare, [] {
        // The server's data lies inside the folder, so the process must end before the directory
        // is removed.
        server.reset();
        folder.reset();
    });
}
