// Reading 10,000 rows into business objects through a visitor group, as the program's
// visitors map them (fields by name), against the same select read straight through the
// Firebird client into plain structs. Both keep what they read; it is freed untimed.
#include "Common/AgainstPeer.h"
#include "Common/DatabaseMain.h"
#include "Common/RawAttach.h"
#include "Database/u_Schema.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Persistence/PerMgr.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <firebird/Interface.h>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

// Fills a temporary Firebird database with 10,000 generated rows, then reads them in turns through
// a visitor into TBenchRow objects and through the client interface into PlainRow structs. prepare
// has to finish first: it sets databaseName, which RawClient attaches to, and connects the
// persistence manager that the list's Read works through. Both sides run the same SqlSelect and
// count their rows against Rows, and what they read is kept until the step between the runs drops
// it.
class TBenchRow : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(int Nummer MEMBER FNummer)
    Q_PROPERTY(Currency Betrag MEMBER FBetrag)
    Q_PROPERTY(double Datum MEMBER FDatum)
public:
    using TCustomDBObject::TCustomDBObject;
    QString FName;
    int FNummer = 0;
    Currency FBetrag;
    double FDatum = 0;
};

class TBenchRowList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    using TCustomDBObjectList::TCustomDBObjectList;
};

namespace {

constexpr int Rows = 10000;
// RawClient reads these columns by position, 0 to 4, the visitor by name. A changed order has to
// be followed in Read, as does a changed column count.
constexpr auto SqlSelect = "select OID, NAME, NUMMER, BETRAG, DATUM from BENCH";

class TVisBenchRowList_Read : public TVisOwnedQrySelect
{
public:
    // The check takes the state posEmpty besides the type; the benchmark builds a new list for
    // each read.
    bool AcceptVisitor() override { return VisitedIs<TBenchRowList>(posEmpty); }
    void Init() override { SetSQL(SqlSelect); }
    void MapRowToObject() override
    {
        auto *row = new TBenchRow;
        row->OID().AssignFromQuery(u"OID"_s, Query());
        row->FName = Query().FieldAsString(u"NAME"_s);
        row->FNummer = static_cast<int>(Query().FieldAsInteger(u"NUMMER"_s));
        row->FBetrag = Query().FieldAsCurrency(u"BETRAG"_s);
        row->FDatum = Query().FieldAsDateTime(u"DATUM"_s);
        // The state is set after the fields, which are written directly as members.
        row->SetObjectState(posClean);
        Visited<TBenchRowList>().Add(row);
    }
};

QString databaseName;

void prepare()
{
    // Static, because QTemporaryDir deletes its folder when destroyed, and the database in it is
    // needed long after prepare returns.
    static QTemporaryDir dir;
    databaseName = dir.filePath(u"bench.fdb"_s);
    const TFbConnectParams params { databaseName, u"SYSDBA"_s, {} };
    CreateSchemaDatabase(params);
    TFbDatabase db;
    db.Connect(params);
    {
        // The table gets a transaction of its own: Firebird lets statements use a new table only
        // once its creation is committed.
        TFbTransaction tr(db);
        tr.ExecuteImmediate(u"create table BENCH (OID char(16) not null primary key, NAME varchar(40), "
                            "NUMMER integer, BETRAG numeric(18,4), DATUM timestamp)"_s);
        tr.Commit();
    }
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"insert into BENCH values (:OID, :NAME, :NUMMER, :BETRAG, :DATUM)"_s);
    for (int i = 0; i < Rows; ++i) {
        q.ParamAsString(u"OID"_s, Int64ToHexOID(i + 1));
        q.ParamAsString(u"NAME"_s, u"Müller %1"_s.arg(i));
        q.ParamAsInteger(u"NUMMER"_s, i);
        // The raw value counts 1/10,000, so row 1 holds 1.2345. The largest product, 9999 * 12345
        // = 123,437,655, still fits an int.
        q.ParamAsCurrency(u"BETRAG"_s, Currency::FromRaw(i * 12345));
        q.ParamAsDateTime(u"DATUM"_s, 45000.5 + i);
        q.ExecSQL();
    }
    tr.Commit();
    RegisterReadVisitor<TBenchRowList, TVisBenchRowList_Read>();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
}

int VisitorGroupRead(TBenchRowList &list)
{
    list.Read();
    return list.Count();
}

struct PlainRow
{
    QString Oid;
    QString Name;
    int Nummer = 0;
    qint64 Betrag = 0; // 1/10,000
    double Datum = 0;
};

// The raw client: one attachment, one transaction per read with the program's read settings,
// the server's own message layout read by offsets into plain structs.
class RawClient
{
public:
    RawClient() { FAttachment = RawAttach(FStatus, databaseName); }
    ~RawClient()
    {
        // Detaching still reports into the status, so the status is disposed of last.
        FAttachment->detach(&FStatus);
        FStatus.dispose();
    }

    /// Appends the rows to rows, whose storage is sized once for them.
    std::size_t Read(std::vector<PlainRow> &rows)
    {
        using namespace Firebird;
        ITransaction *tra = RawTransaction(FStatus, FAttachment, RawIsolation::Snapshot);
        IStatement *stmt
            = FAttachment->prepare(&FStatus, tra, 0, SqlSelect, 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *meta = stmt->getOutputMetadata(&FStatus);
        unsigned offsets[5], nulls[5];
        for (unsigned i = 0; i < 5; ++i) {
            offsets[i] = meta->getOffset(&FStatus, i);
            nulls[i] = meta->getNullOffset(&FStatus, i);
        }
        // One buffer serves every fetch, so each value is copied into the row before the next
        // fetch overwrites it.
        std::vector<unsigned char> buffer(meta->getMessageLength(&FStatus));
        IResultSet *rs = stmt->openCursor(&FStatus, tra, nullptr, nullptr, meta, 0);
        rows.reserve(Rows);
        const unsigned char *b = buffer.data();
        // The null indicator is a 16-bit value beside the data; anything but zero means NULL, and
        // the field then keeps its default.
        auto isNull = [&](int i) { return *reinterpret_cast<const short *>(b + nulls[i]) != 0; };
        while (rs->fetchNext(&FStatus, buffer.data()) == IStatus::RESULT_OK) {
            PlainRow &row = rows.emplace_back();
            // The key is a fixed 16 characters and declared not null, so it has neither a length
            // nor a null check.
            row.Oid = QString::fromLatin1(reinterpret_cast<const char *>(b + offsets[0]), 16);
            if (!isNull(1)) {
                // A varchar starts with a two-byte length in bytes, not characters: "Müller 7" has
                // 8 characters but 9 bytes in UTF-8.
                unsigned short length;
                std::memcpy(&length, b + offsets[1], sizeof length);
                row.Name = QString::fromUtf8(reinterpret_cast<const char *>(b + offsets[1] + 2), length);
            }
            if (!isNull(2))
                std::memcpy(&row.Nummer, b + offsets[2], sizeof row.Nummer);
            if (!isNull(3))
                std::memcpy(&row.Betrag, b + offsets[3], sizeof row.Betrag);
            if (!isNull(4)) {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, b + offsets[4], sizeof ts);
                // Firebird counts days from 17 November 1858, TDateTime from 30 December 1899,
                // 15018 days later; the time is in 1/10,000 seconds, 864,000,000 a day. Row 0
                // arrives as 60018 and 432,000,000 and becomes 45000.5.
                row.Datum = double(ts.timestamp_date) - 15018 + double(ts.timestamp_time) / 864000000.0;
            }
        }
        // A successful close, free and commit each release their interface too; the metadata has
        // no such call and is released by itself.
        rs->close(&FStatus);
        meta->release();
        stmt->free(&FStatus);
        tra->commit(&FStatus);
        return rows.size();
    }

private:
    // The wrapper turns a failed call into an exception, which is why no call here tests the
    // status.
    Firebird::ThrowStatusWrapper FStatus { Firebird::fb_get_master_interface()->getStatus() };
    Firebird::IAttachment *FAttachment = nullptr;
};

void VisitorReadAgainstRawClient(benchmark::State &state)
{
    RawClient raw;
    std::optional<TBenchRowList> list;
    std::vector<PlainRow> rows;
    bool right = true;
    Bench::AgainstPeer(
        state,
        { "the rows read into business objects by a visitor group", "the select read raw into structs" },
        [&] { right = VisitorGroupRead(*list) == Rows && right; },
        [&] { right = raw.Read(rows) == Rows && right; },
        [&] {
            list.reset(); // the last run's objects and rows freed untimed
            // The list must exist before the first timed read, which dereferences the optional.
            list.emplace();
            rows.clear();
        });
    list.reset();
    if (!right)
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * Rows);
}

} // namespace

BENCHMARK(VisitorReadAgainstRawClient)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare);
}

#include "PersistenceBenchmark.moc"
