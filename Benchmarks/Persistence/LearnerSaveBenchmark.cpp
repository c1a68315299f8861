// An edited learner's save, as the learner dialog makes it (learner read with its details, one
// field changed, saved and committed on its own), against the same change through the Firebird
// client: an update of the row's ORT by its OID in a read-committed transaction committed on its
// own. Each iteration saves each of a run of learners once, ours and the peer's in turns; ours_ms
// and peer_ms are a run's medians. Both ask the server the same three times per save: start the
// transaction, run the update, commit (ours learns its transaction's number from the update's
// answer).
//
// The schema's triggers fire for the peer's update as for ours: both rows get their version, and
// both commits write the change counter's step, so the peer's change, too, is seen by the other
// workstations' change checks. On the embedded engine each commit writes four pages, synchronously
// with forced writes: the header (the transaction's number), the row's page, the counters' page
// and the transaction's state; the old versions of a row saved again are removed by the next
// update of it (the program's settings of the engine, which the peer's attachment shares), on the
// page it writes anyway. A server keeps its own settings: with its default, a background collector
// writes the row's page and its pointer page once more, for both alike. What ours does beyond the peer is
// work of the processor: the visitors of the save, and an update that sends every column of the row (the text
// fields whose stored text is unchanged left out) with the check of the version read.
//
// Measured on the 8-core build machine under the load of another engineer's builds (5 to 10):
// ratio 0.81-1.15 embedded, 1.11-1.16 on the CI's server, over five runs each; the same as the
// build whose saves also locked the master rows they name (a learner names none of them).
// Sending only the changed columns would need the stored value of every column, not only the
// text fields' digests, and a statement per set of changed columns.
//
// On the embedded engine (a database in a temporary folder):
//   LENZORA_BUILD_TARGETS=LearnerSaveBenchmark bash scripts/build.sh
//   build/Benchmarks/Persistence/LearnerSaveBenchmark
// On the CI's Firebird server, which the script starts on 127.0.0.1 with a folder of its own and
// stops afterwards; it hands the server's address in LENZORA_TEST_FB_SERVER and the folder in
// LENZORA_TEST_FB_SERVER_DATA, which make the benchmark measure there:
//   bash scripts/ci-firebird-server.sh build/Benchmarks/Persistence/LearnerSaveBenchmark
#include "Common/AgainstPeer.h"
#include "Common/DatabaseMain.h"
#include "Common/RawAttach.h"
#include "Database/u_Schema.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <firebird/Interface.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Run = 20; // saves per iteration, each committed on its own
constexpr auto SqlPeerUpdate = "update FAHRSCHUELER set ORT = ? where OID = ?";

QString databaseName;
std::unique_ptr<TFahrschuelerList> learners;
std::vector<TFahrschueler *> ours;
QStringList peerOids;

void prepare()
{
    const TFbConnectParams params = Bench::DatabaseParams(u"save.fdb"_s);
    databaseName = params.DatabaseName;
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    {
        TFahrschuelerList made;
        for (int i = 0; i < 2 * Run; ++i) {
            auto *f = new TFahrschueler;
            f->SetVorname(u"Anna"_s);
            f->SetNachname(u"Schäfer %1"_s.arg(i));
            f->SetStrasse(u"Hauptstraße %1"_s.arg(i + 1));
            f->SetOrt(u"Würzburg"_s);
            made.Add(f);
        }
        made.Save();
    }
    learners = std::make_unique<TFahrschuelerList>();
    learners->Read();
    for (int i = 0; i < learners->Count(); ++i) {
        TFahrschueler *f = learners->Items(i);
        if (ours.size() < std::size_t(Run)) {
            f->Read(); // with its details, as the dialog opens it
            ours.push_back(f);
        } else {
            peerOids << f->OIDAsString();
        }
    }
}

// The raw client's prepared update, run and committed once per learner.
class PeerSave
{
public:
    PeerSave()
    {
        using namespace Firebird;
        FAttachment = RawAttach(FStatus, databaseName);
        IXpbBuilder *tpb = fb_get_master_interface()->getUtilInterface()->getXpbBuilder(
            &FStatus, IXpbBuilder::TPB, nullptr, 0);
        for (const int tag : { isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait })
            tpb->insertTag(&FStatus, tag);
        FTpb.assign(tpb->getBuffer(&FStatus), tpb->getBuffer(&FStatus) + tpb->getBufferLength(&FStatus));
        tpb->dispose();
        ITransaction *tra = FAttachment->startTransaction(&FStatus, 0, nullptr);
        FStatement = FAttachment->prepare(&FStatus, tra, 0, SqlPeerUpdate, 3, 0);
        tra->commit(&FStatus);
        FMeta = FStatement->getInputMetadata(&FStatus);
        FMessage.resize(FMeta->getMessageLength(&FStatus));
    }
    ~PeerSave()
    {
        FMeta->release();
        FStatement->free(&FStatus);
        FAttachment->detach(&FStatus);
        FStatus.dispose();
    }
    PeerSave(const PeerSave &) = delete;
    PeerSave &operator=(const PeerSave &) = delete;

    void Save(const QString &oid, const QString &ort)
    {
        setText(0, ort.toUtf8());
        setText(1, oid.toUtf8());
        Firebird::ITransaction *tra
            = FAttachment->startTransaction(&FStatus, static_cast<unsigned>(FTpb.size()), FTpb.data());
        FStatement->execute(&FStatus, tra, FMeta, FMessage.data(), nullptr, nullptr);
        tra->commit(&FStatus);
    }

private:
    void setText(unsigned i, const QByteArray &text)
    {
        unsigned char *data = FMessage.data() + FMeta->getOffset(&FStatus, i);
        std::memset(FMessage.data() + FMeta->getNullOffset(&FStatus, i), 0, sizeof(short));
        const unsigned length = FMeta->getLength(&FStatus, i);
        if ((FMeta->getType(&FStatus, i) & ~1u) == SQL_TEXT) {
            std::memset(data, ' ', length);
            std::memcpy(data, text.constData(), std::min<std::size_t>(text.size(), length));
            return;
        }
        const auto size = static_cast<unsigned short>(std::min<std::size_t>(text.size(), length));
        std::memcpy(data, &size, sizeof size);
        std::memcpy(data + sizeof size, text.constData(), size);
    }

    Firebird::ThrowStatusWrapper FStatus { Firebird::fb_get_master_interface()->getStatus() };
    Firebird::IAttachment *FAttachment = nullptr;
    Firebird::IStatement *FStatement = nullptr;
    Firebird::IMessageMetadata *FMeta = nullptr;
    std::vector<unsigned char> FMessage;
    std::vector<unsigned char> FTpb;
};

void EditedLearnerSaveAgainstRawUpdate(benchmark::State &state)
{
    PeerSave peer;
    int round = 0;
    Bench::AgainstPeer(
        state,
        [&] {
            for (TFahrschueler *f : ours) {
                f->SetOrt(u"Ort %1"_s.arg(round));
                f->Save();
            }
        },
        [&] {
            for (const QString &oid : std::as_const(peerOids))
                peer.Save(oid, u"Ort %1"_s.arg(round));
        },
        [&] { ++round; });
    state.counters["saves"] = Run;
}
BENCHMARK(EditedLearnerSaveAgainstRawUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare, [] { learners.reset(); });
}
