// One run, ours and its peer side by side, timed in turns within every iteration:
//  - ZIP: our codec against Info-ZIP's zip and unzip (run as processes) on the same
//    files, writing at the program's level (8) and stored, and extracting one archive
//    that is written before any timing;
//  - maps: insert, find and erase of 1,000,000 integer keys in random order for every
//    map kind, against std::unordered_map for the hash map and std::map for the ordered
//    kinds. Kinds whose operation is linear (list and unsorted HAT lookups, array inserts
//    and removals) run that operation on a sample or in their favourable order, as the
//    benchmark's name says; the peer does the same.
#include "Common/AgainstPeer.h"
#include "Containers/ArrayMap.h"
#include "Containers/HATMap.h"
#include "Containers/HashMap.h"
#include "Containers/ListMap.h"
#include "Containers/NanoZipUnzip.h"
#include "Containers/TreeMaps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// --- ZIP ------------------------------------------------------------------------------

struct ZipFixture
{
    QTemporaryDir Dir;
    QStringList Files; // relative to Input()
    qint64 Bytes = 0;

    QString Input() const { return Dir.filePath(u"eingabe"_s); }
    QString Path(const QString &name) const { return Dir.filePath(name); }

    ZipFixture()
    {
        QDir().mkpath(Input() + u"/Text"_s);
        QDir().mkpath(Input() + u"/Binär"_s);
        std::mt19937 random(2024);
        auto write = [&](const QString &name, const QByteArray &data) {
            QFile file(Input() + u'/' + name);
            file.open(QIODevice::WriteOnly);
            file.write(data);
            Files << name;
            Bytes += data.size();
        };
        for (int i = 0; i < 20; ++i) { // text-like: exchange records, reports
            QByteArray text;
            while (text.size() < 1000000)
                text += "Fahrschüler " + QByteArray::number(uint32_t(random()) % 100000)
                    + "; Klasse B; Fahrstunde " + QByteArray::number(uint32_t(random()) % 90)
                    + " Minuten; Betrag " + QByteArray::number(uint32_t(random()) % 10000) + ",00 EUR\n";
            write(u"Text/Datei %1.txt"_s.arg(i), text);
        }
        for (int i = 0; i < 10; ++i) { // already compressed: pictures, PDF streams
            QByteArray data(512 * 1024, Qt::Uninitialized);
            for (char &b : data)
                b = char(random());
            write(u"Binär/Bild %1.jpg"_s.arg(i), data);
        }
        for (int i = 0; i < 30; ++i)
            write(u"klein %1.txt"_s.arg(i), QByteArray("Kurzer Eintrag ").repeated(600));
    }
};

ZipFixture &Zip()
{
    static ZipFixture fixture;
    return fixture;
}

QString Tool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name, { u"/usr/bin"_s, u"/bin"_s });
    return path.isEmpty() ? QStandardPaths::findExecutable(name) : path;
}

bool RunTool(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(Tool(program), arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

void WriteWithNano(const QString &archive, TNanoCompressionMethod method)
{
    QFile out(archive);
    out.open(QIODevice::ReadWrite | QIODevice::Truncate);
    TNanoZip zip;
    zip.SetCompressionMethod(method);
    zip.SetContainer(&out);
    TNanoContent content;
    for (const QString &name : Zip().Files) {
        QFile in(Zip().Input() + u'/' + name);
        in.open(QIODevice::ReadOnly);
        content.SetName(name);
        content.Stream()->write(in.readAll());
        zip.AddContent(&content);
    }
    zip.SetContainer(nullptr);
}

// The archive must not exist yet: the zip program would update it.
bool WriteWithInfoZip(const QString &archive, const QString &level)
{
    return RunTool(u"zip"_s, QStringList { u"-q"_s, level, archive } + Zip().Files, Zip().Input());
}

void ZipWrite(benchmark::State &state, TNanoCompressionMethod method, const QString &level)
{
    const QString ours = Zip().Path(u"nano.zip"_s);
    const QString peer = Zip().Path(u"infozip.zip"_s);
    bool written = true;
    Bench::AgainstPeer(
        state, { "the files zipped", "the zip program zips them into a new archive" },
        [&] { WriteWithNano(ours, method); }, [&] { written = WriteWithInfoZip(peer, level) && written; },
        [&] { QFile::remove(peer); });
    if (!written)
        state.SkipWithError("zip failed");
    state.SetBytesProcessed(state.iterations() * Zip().Bytes);
    state.counters["ours_archive_MB"] = double(QFileInfo(ours).size()) / 1e6;
    state.counters["peer_archive_MB"] = double(QFileInfo(peer).size()) / 1e6;
}

// Both readers extract the same archive (ours, level 8) into files; it is written on
// first use, before anything is timed.
QString ReadArchive()
{
    static const QString archive = [] {
        const QString path = Zip().Path(u"lesen.zip"_s);
        WriteWithNano(path, cmDeflated);
        return path;
    }();
    return archive;
}

void ExtractWithNano(const QString &archive, const QString &output)
{
    QFile in(archive);
    in.open(QIODevice::ReadOnly);
    TNanoUnZip unzip;
    unzip.SetContainer(&in);
    TNanoContent content;
    for (int i = 0; i < unzip.ContentCount(); ++i) {
        content.Clear();
        unzip.GetContent(i, &content);
        const QString target = output + u'/' + content.StoredName();
        QDir().mkpath(QFileInfo(target).path());
        QFile out(target);
        out.open(QIODevice::WriteOnly);
        out.write(content.Stream()->buffer());
    }
}

void ZipRead(benchmark::State &state)
{
    const QString archive = ReadArchive();
    const QString ours = Zip().Path(u"aus-nano"_s);
    const QString peer = Zip().Path(u"aus-infozip"_s);
    bool extracted = true;
    // Both extract into empty folders: rewriting files in place costs the file system
    // more than writing new ones.
    Bench::AgainstPeer(
        state, { "the archive extracted into files", "the unzip program extracts it" },
        [&] { ExtractWithNano(archive, ours); },
        [&] {
            extracted
                = RunTool(u"unzip"_s, { u"-q"_s, archive, u"-d"_s, peer }, Zip().Dir.path()) && extracted;
        },
        [&] {
            QDir(ours).removeRecursively();
            QDir(peer).removeRecursively();
        });
    if (!extracted)
        state.SkipWithError("unzip failed");
    state.SetBytesProcessed(state.iterations() * Zip().Bytes);
}

// --- maps -------------------------------------------------------------------------------

constexpr int KeyCount = 1000000;
constexpr int Sample = 1000;

const std::vector<int32_t> &Keys()
{
    static const std::vector<int32_t> keys = [] {
        std::vector<int32_t> k(KeyCount);
        std::iota(k.begin(), k.end(), 0);
        std::shuffle(k.begin(), k.end(), std::mt19937(1));
        return k;
    }();
    return keys;
}

enum class Order { Random, Ascending, Descending };

// The keys in the order of an operation; a random order is another shuffle than the
// one the maps were filled in, so that a sample does not hit the first entries only.
std::vector<int32_t> InOrder(Order order, std::size_t count = KeyCount)
{
    std::vector<int32_t> keys = Keys();
    if (order == Order::Random)
        std::shuffle(keys.begin(), keys.end(), std::mt19937(2));
    keys.resize(count);
    if (order == Order::Ascending)
        std::sort(keys.begin(), keys.end());
    else if (order == Order::Descending)
        std::sort(keys.rbegin(), keys.rend());
    return keys;
}

using MapFactory = std::function<std::unique_ptr<TMap>()>;

// The keys a map is filled with, in order: made before any timing (a conditional of Keys() and
// InOrder() would copy the keys each time).
std::vector<int32_t> FillKeys(Order order)
{
    return order == Order::Random ? Keys() : InOrder(order);
}

void Fill(TMap &map, const std::vector<int32_t> &keys)
{
    for (int32_t k : keys) {
        TVarRec key, datum;
        key.VType = datum.VType = vtInteger;
        key.VInteger = k;
        datum.VInteger = k;
        map.Insert(key, datum);
    }
}

template <typename Std> void FillStd(Std &map, const std::vector<int32_t> &keys)
{
    for (int32_t k : keys)
        map.emplace(k, k);
}

// Both keep the map they filled until it is freed untimed, before the next turn.
template <typename Std> void MapInsert(benchmark::State &state, const MapFactory &make, Order order)
{
    const std::vector<int32_t> keys = FillKeys(order);
    std::unique_ptr<TMap> map;
    Std peer;
    Bench::AgainstPeer(
        state, { "the keys inserted into an empty map", "the same into an empty standard map" },
        [&] { Fill(*map, keys); }, [&] { FillStd(peer, keys); },
        [&] {
            map = make();
            peer = Std();
        });
    if (map->Count() != KeyCount || peer.size() != std::size_t(KeyCount))
        state.SkipWithError("entries missing");
    state.SetItemsProcessed(state.iterations() * KeyCount);
}

// Map is the type through which the program would hold the kind: a hash map is looked
// up as the concrete THashMap, the peer as its concrete class too.
template <typename Std, typename Map>
void MapFind(benchmark::State &state, const MapFactory &make, Order fillOrder, std::size_t count)
{
    const std::unique_ptr<TMap> made = make();
    auto *map = dynamic_cast<Map *>(made.get());
    if (!map) {
        state.SkipWithError("wrong map kind");
        return;
    }
    const std::vector<int32_t> filled = FillKeys(fillOrder);
    Fill(*map, filled);
    Std peer;
    FillStd(peer, filled);
    const std::vector<int32_t> keys = InOrder(Order::Random, count);
    int found = 0;
    std::size_t peerFound = 0;
    Bench::AgainstPeer(
        state, { "the keys looked up in the map", "the same in the standard map" },
        [&] {
            found = 0;
            for (int32_t k : keys) {
                TVarRec key;
                key.VType = vtInteger;
                key.VInteger = k;
                TMapNode node;
                found += map->Find(key, node);
            }
        },
        [&] {
            peerFound = 0;
            for (int32_t k : keys)
                peerFound += peer.count(k);
        });
    if (found != int(count) || peerFound != count)
        state.SkipWithError("key missing");
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

template <typename Std>
void MapErase(
    benchmark::State &state, const MapFactory &make, Order fillOrder, Order eraseOrder, std::size_t count)
{
    const std::vector<int32_t> keys = InOrder(eraseOrder, count);
    const std::vector<int32_t> filled = FillKeys(fillOrder);
    std::unique_ptr<TMap> map;
    Std peer;
    Bench::AgainstPeer(
        state, { "the keys erased from the filled map", "the same from the standard map" },
        [&] {
            for (int32_t k : keys) {
                TVarRec key;
                key.VType = vtInteger;
                key.VInteger = k;
                map->Remove(key);
            }
        },
        [&] {
            for (int32_t k : keys)
                peer.erase(k);
        },
        [&] {
            map.reset();
            map = make();
            Fill(*map, filled);
            peer = Std();
            FillStd(peer, filled);
        });
    if (map->Count() != KeyCount - int(count) || peer.size() != std::size_t(KeyCount) - count)
        state.SkipWithError("entries left");
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

struct Kind
{
    const char *Name;
    MapFactory Make;
    bool Hashed = false; // its peer is std::unordered_map, else std::map
    // How each operation runs for this kind.
    Order InsertOrder = Order::Random;
    std::size_t FindCount = KeyCount;
    Order EraseOrder = Order::Random;
    std::size_t EraseCount = KeyCount;
};

std::vector<Kind> Kinds()
{
    auto sortedHat = [] {
        auto map = std::make_unique<THATMap>();
        map->SetDuplicates(false);
        return std::unique_ptr<TMap>(std::move(map));
    };
    return {
        { "ListMap", [] { return std::make_unique<TListMap>(); }, false, Order::Random, Sample, Order::Random,
            Sample },
        { "ArrayMap", [] { return std::make_unique<TArrayMap>(); }, false, Order::Ascending, KeyCount,
            Order::Descending, KeyCount },
        { "HATMap", [] { return std::make_unique<THATMap>(); }, false, Order::Random, Sample, Order::Random,
            Sample },
        { "HATMapSorted", sortedHat },
        { "HashMap", [] { return std::make_unique<THashMap>(); }, true },
        { "TreeMap", [] { return std::make_unique<TTreeMap>(); } },
        { "TreapMap", [] { return std::make_unique<TTreapMap>(); } },
        { "SplayMap", [] { return std::make_unique<TSplayMap>(); } },
        { "AVLMap", [] { return std::make_unique<TAVLMap>(); } },
    };
}

const char *OrderName(Order order)
{
    return order == Order::Random ? "random" : order == Order::Ascending ? "ascending" : "descending";
}

std::string Label(const char *operation, const char *kind, Order order, std::size_t count)
{
    std::string name = std::string(operation) + "/" + kind + "/" + OrderName(order);
    if (count != std::size_t(KeyCount))
        name += "/sample" + std::to_string(count);
    return name;
}

} // namespace

int main(int argc, char **argv)
{
    using benchmark::kMillisecond;
    using benchmark::RegisterBenchmark;
    using StdMap = std::map<int32_t, int32_t>;
    using StdHash = std::unordered_map<int32_t, int32_t>;

    RegisterBenchmark("ZipWrite/deflate-level8", ZipWrite, cmDeflated, u"-8"_s)
        ->Unit(kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    RegisterBenchmark("ZipWrite/stored", ZipWrite, cmStored, u"-0"_s)
        ->Unit(kMillisecond)
        ->UseManualTime()
        ->Iterations(9);
    RegisterBenchmark("ZipRead/extract", ZipRead)->Unit(kMillisecond)->UseManualTime()->Iterations(9);

    for (const Kind &k : Kinds()) {
        RegisterBenchmark(Label("Insert", k.Name, k.InsertOrder, KeyCount).c_str(),
            k.Hashed ? MapInsert<StdHash> : MapInsert<StdMap>, k.Make, k.InsertOrder)
            ->Unit(kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        RegisterBenchmark(Label("Find", k.Name, Order::Random, k.FindCount).c_str(),
            k.Hashed ? MapFind<StdHash, THashMap> : MapFind<StdMap, TMap>, k.Make, k.InsertOrder, k.FindCount)
            ->Unit(kMillisecond)
            ->UseManualTime()
            ->Iterations(15);
        RegisterBenchmark(Label("Erase", k.Name, k.EraseOrder, k.EraseCount).c_str(),
            k.Hashed ? MapErase<StdHash> : MapErase<StdMap>, k.Make, k.InsertOrder, k.EraseOrder,
            k.EraseCount)
            ->Unit(kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
