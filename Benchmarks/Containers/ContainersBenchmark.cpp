// One run, side by side:
//  - ZIP: our codec against Info-ZIP's zip and unzip (run as processes) on the same
//    files, writing at the program's level (8) and stored, and reading one archive;
//  - maps: insert, find and erase of 1,000,000 integer keys in random order for every
//    map kind against std::map and std::unordered_map. Kinds whose operation is linear
//    (list and unsorted HAT lookups, array inserts and removals) run that operation on
//    a sample or in their favourable order, as the benchmark's name says; the figure
//    to compare is items per second.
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

void ZipWriteNano(benchmark::State &state, TNanoCompressionMethod method)
{
    const QString archive = Zip().Path(u"nano.zip"_s);
    for (auto _ : state)
        WriteWithNano(archive, method);
    state.SetBytesProcessed(state.iterations() * Zip().Bytes);
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / 1e6;
}

void ZipWriteInfoZip(benchmark::State &state, const QString &level)
{
    const QString archive = Zip().Path(u"infozip.zip"_s);
    for (auto _ : state) {
        QFile::remove(archive);
        if (!RunTool(u"zip"_s, QStringList { u"-q"_s, level, archive } + Zip().Files, Zip().Input()))
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * Zip().Bytes);
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / 1e6;
}

// Both readers extract the same archive (ours, level 8) into files.
QString ReadArchive()
{
    static const QString archive = [] {
        const QString path = Zip().Path(u"lesen.zip"_s);
        WriteWithNano(path, cmDeflated);
        return path;
    }();
    return archive;
}

void ZipReadNano(benchmark::State &state)
{
    const QString output = Zip().Path(u"aus-nano"_s);
    for (auto _ : state) {
        QFile in(ReadArchive());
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
    state.SetBytesProcessed(state.iterations() * Zip().Bytes);
}

void ZipReadInfoZip(benchmark::State &state)
{
    const QString output = Zip().Path(u"aus-infozip"_s);
    for (auto _ : state)
        if (!RunTool(u"unzip"_s, { u"-q"_s, u"-o"_s, ReadArchive(), u"-d"_s, output }, Zip().Dir.path()))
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

void Fill(TMap &map, Order order)
{
    for (int32_t k : order == Order::Random ? Keys() : InOrder(order)) {
        TVarRec key, datum;
        key.VType = datum.VType = vtInteger;
        key.VInteger = k;
        datum.VInteger = k;
        map.Insert(key, datum);
    }
}

void MapInsert(benchmark::State &state, const MapFactory &make, Order order)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto map = make();
        state.ResumeTiming();
        Fill(*map, order);
        benchmark::DoNotOptimize(map->Count());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * KeyCount);
}

void MapFind(benchmark::State &state, const MapFactory &make, Order fillOrder, std::size_t count)
{
    auto map = make();
    Fill(*map, fillOrder);
    const std::vector<int32_t> keys = InOrder(Order::Random, count);
    for (auto _ : state) {
        int found = 0;
        for (int32_t k : keys) {
            TVarRec key;
            key.VType = vtInteger;
            key.VInteger = k;
            TMapNode node;
            found += map->Find(key, node);
        }
        if (found != int(count))
            state.SkipWithError("key missing");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

void MapErase(
    benchmark::State &state, const MapFactory &make, Order fillOrder, Order eraseOrder, std::size_t count)
{
    const std::vector<int32_t> keys = InOrder(eraseOrder, count);
    for (auto _ : state) {
        state.PauseTiming();
        auto map = make();
        Fill(*map, fillOrder);
        state.ResumeTiming();
        for (int32_t k : keys) {
            TVarRec key;
            key.VType = vtInteger;
            key.VInteger = k;
            map->Remove(key);
        }
        if (map->Count() != KeyCount - int(count))
            state.SkipWithError("entries left");
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

template <typename Std> void StdInsert(benchmark::State &state)
{
    for (auto _ : state) {
        Std map;
        for (int32_t k : Keys())
            map.emplace(k, k);
        benchmark::DoNotOptimize(map.size());
        state.PauseTiming();
        map = Std();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * KeyCount);
}

template <typename Std> void StdFind(benchmark::State &state)
{
    Std map;
    for (int32_t k : Keys())
        map.emplace(k, k);
    const std::vector<int32_t> keys = InOrder(Order::Random);
    for (auto _ : state) {
        std::size_t found = 0;
        for (int32_t k : keys)
            found += map.count(k);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * KeyCount);
}

template <typename Std> void StdErase(benchmark::State &state)
{
    const std::vector<int32_t> keys = InOrder(Order::Random);
    for (auto _ : state) {
        state.PauseTiming();
        Std map;
        for (int32_t k : Keys())
            map.emplace(k, k);
        state.ResumeTiming();
        for (int32_t k : keys)
            map.erase(k);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * KeyCount);
}

struct Kind
{
    const char *Name;
    MapFactory Make;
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
        { "ListMap", [] { return std::make_unique<TListMap>(); }, Order::Random, Sample, Order::Random,
            Sample },
        { "ArrayMap", [] { return std::make_unique<TArrayMap>(); }, Order::Ascending, KeyCount,
            Order::Descending, KeyCount },
        { "HATMap", [] { return std::make_unique<THATMap>(); }, Order::Random, Sample, Order::Random,
            Sample },
        { "HATMapSorted", sortedHat },
        { "HashMap", [] { return std::make_unique<THashMap>(); } },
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

    RegisterBenchmark("ZipWrite/Nano/deflate-level8", ZipWriteNano, cmDeflated)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    RegisterBenchmark("ZipWrite/InfoZip/deflate-level8", ZipWriteInfoZip, u"-8"_s)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    RegisterBenchmark("ZipWrite/Nano/stored", ZipWriteNano, cmStored)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    RegisterBenchmark("ZipWrite/InfoZip/stored", ZipWriteInfoZip, u"-0"_s)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    RegisterBenchmark("ZipRead/Nano/extract", ZipReadNano)->Unit(kMillisecond)->UseRealTime()->Iterations(3);
    RegisterBenchmark("ZipRead/InfoZip/extract", ZipReadInfoZip)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(3);

    const std::vector<Kind> kinds = Kinds();
    RegisterBenchmark("Insert/std::map/random", StdInsert<std::map<int32_t, int32_t>>)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    RegisterBenchmark("Insert/std::unordered_map/random", StdInsert<std::unordered_map<int32_t, int32_t>>)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    for (const Kind &k : kinds)
        RegisterBenchmark(
            Label("Insert", k.Name, k.InsertOrder, KeyCount).c_str(), MapInsert, k.Make, k.InsertOrder)
            ->Unit(kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    RegisterBenchmark("Find/std::map/random", StdFind<std::map<int32_t, int32_t>>)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    RegisterBenchmark("Find/std::unordered_map/random", StdFind<std::unordered_map<int32_t, int32_t>>)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    for (const Kind &k : kinds)
        RegisterBenchmark(Label("Find", k.Name, Order::Random, k.FindCount).c_str(), MapFind, k.Make,
            k.InsertOrder, k.FindCount)
            ->Unit(kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    RegisterBenchmark("Erase/std::map/random", StdErase<std::map<int32_t, int32_t>>)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    RegisterBenchmark("Erase/std::unordered_map/random", StdErase<std::unordered_map<int32_t, int32_t>>)
        ->Unit(kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    for (const Kind &k : kinds)
        RegisterBenchmark(Label("Erase", k.Name, k.EraseOrder, k.EraseCount).c_str(), MapErase, k.Make,
            k.InsertOrder, k.EraseOrder, k.EraseCount)
            ->Unit(kMillisecond)
            ->UseRealTime()
            ->Iterations(1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
