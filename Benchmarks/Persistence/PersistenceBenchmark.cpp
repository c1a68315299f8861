// Reading 10,000 rows into business objects through a visitor group, against the same
// select read straight through the Firebird client.
#include "Database/u_Schema.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Persistence/PerMgr.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

using namespace Qt::StringLiterals;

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
constexpr auto SqlSelect = "select OID, NAME, NUMMER, BETRAG, DATUM from BENCH";

class TVisBenchRowList_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBenchRowList>(posEmpty); }
    void Init() override { SetSQL(SqlSelect); }
    void MapRowToObject() override
    {
        auto *row = new TBenchRow;
        row->OID().SetAsVariant(Query().FieldAsString(0));
        row->FName = Query().FieldAsString(1);
        row->FNummer = static_cast<int>(Query().FieldAsInteger(2));
        row->FBetrag = Query().FieldAsCurrency(3);
        row->FDatum = Query().FieldAsDateTime(4);
        row->SetObjectState(posClean);
        Visited<TBenchRowList>().Add(row);
    }
};

QString databaseName;

void prepare()
{
    static QTemporaryDir dir;
    databaseName = dir.filePath(u"bench.fdb"_s);
    const TFbConnectParams params { databaseName, u"SYSDBA"_s, {} };
    CreateSchemaDatabase(params);
    TFbDatabase db;
    db.Connect(params);
    {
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
        q.ParamAsCurrency(u"BETRAG"_s, Currency::FromRaw(i * 12345));
        q.ParamAsDateTime(u"DATUM"_s, 45000.5 + i);
        q.ExecSQL();
    }
    tr.Commit();
    RegisterReadVisitor<TBenchRowList, TVisBenchRowList_Read>();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
}

void VisitorGroupRead(benchmark::State &state)
{
    for (auto _ : state) {
        TBenchRowList list;
        list.Read();
        if (list.Count() != Rows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// The raw client: one attachment, one transaction, the server's own message layout.
void RawClientRead(benchmark::State &state)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IProvider *provider = master->getDispatcher();
    IUtil *util = master->getUtilInterface();
    IXpbBuilder *dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    const QByteArray path = databaseName.toUtf8();
    IAttachment *att = provider->attachDatabase(
        &status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    for (auto _ : state) {
        ITransaction *tra = att->startTransaction(&status, 0, nullptr);
        IStatement *stmt = att->prepare(&status, tra, 0, SqlSelect, 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *meta = stmt->getOutputMetadata(&status);
        std::vector<unsigned char> buffer(meta->getMessageLength(&status));
        IResultSet *rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
        int count = 0;
        while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
            benchmark::DoNotOptimize(buffer.data());
            ++count;
        }
        rs->close(&status);
        meta->release();
        stmt->free(&status);
        tra->commit(&status);
        if (count != Rows)
            state.SkipWithError("wrong row count");
    }
    att->detach(&status);
    dpb->dispose();
    status.dispose();
    state.SetItemsProcessed(state.iterations() * Rows);
}

} // namespace

BENCHMARK(RawClientRead)->Unit(benchmark::kMillisecond);
BENCHMARK(VisitorGroupRead)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gTIPerMgr().DisconnectDatabase();
    return 0;
}

#include "PersistenceBenchmark.moc"
