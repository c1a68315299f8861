/*
 * Runs the map classes through one common interface, TMap, and then pins what sets the single
 * kinds apart. Kinds lists the factories, and MapKindTest repeats its cases for all of them, so a
 * new kind joins by one more entry in that table. Walks, finds and edits are compared with a
 * std::map or with an earlier walk; the helpers turn keys into texts and data into ints for this.
 * The map itself keeps the position of a walk, since Next and Prior take no node, so a walk must
 * finish before another one starts on the same map.
 */
#include "Containers/ArrayMap.h"
#include "Containers/HATMap.h"
#include "Containers/HashMap.h"
#include "Containers/ListMap.h"
#include "Containers/TreeMaps.h"
#include "ContainersTestSupport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <numeric>
#include <random>

using namespace Qt::StringLiterals;

namespace {

struct MapKind
{
    const char *Name;
    std::function<std::unique_ptr<TMap>()> Make;
    // True when a walk gives the keys in ascending order; the comparisons then check order too,
    // not just content.
    bool WalksInKeyOrder;
};

const MapKind Kinds[] = {
    { "ListMap", [] { return std::make_unique<TListMap>(); }, false },
    { "ArrayMap", [] { return std::make_unique<TArrayMap>(); }, true },
    { "HATMap", [] { return std::make_unique<THATMap>(); }, false },
    { "HATMapSorted",
        [] {
            // A fresh THATMap takes duplicates and keeps no key order; switching duplicates off
            // makes it sorted, which is why it is listed twice.
            auto map = std::make_unique<THATMap>();
            map->SetDuplicates(false);
            return map;
        },
        true },
    { "HashMap", [] { return std::make_unique<THashMap>(); }, false },
    { "TreeMap", [] { return std::make_unique<TTreeMap>(); }, false },
    { "TreapMap", [] { return std::make_unique<TTreapMap>(); }, true },
    { "SplayMap", [] { return std::make_unique<TSplayMap>(); }, true },
    { "AVLMap", [] { return std::make_unique<TAVLMap>(); }, true },
};

QString Oid(int n)
{
    // DEF and 13 padded digits make the 16 characters of an OID. The zeros let the text order
    // follow the number: 9 comes before 10, which bare digits would reverse.
    return u"DEF"_s + QStringLiteral("%1").arg(n, 13, 10, QLatin1Char('0'));
}

QString KeyText(TMap &map, TMapNode node)
{
    TVarRec key;
    map.GetKey(node, key);
    return VarRecToString(key);
}

int DatumOf(TMap &map, TMapNode node)
{
    TVarRec datum;
    map.GetDatum(node, datum);
    return VarRecAsInteger(datum);
}

// The entries in walk order.
std::vector<std::pair<QString, int>> Walk(TMap &map)
{
    std::vector<std::pair<QString, int>> entries;
    for (TMapNode node = map.First(); map.IsValid(node); node = map.Next())
        entries.emplace_back(KeyText(map, node), DatumOf(map, node));
    return entries;
}

std::vector<std::pair<QString, int>> Sorted(std::vector<std::pair<QString, int>> entries)
{
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::pair<QString, int>> Expected(const std::map<QString, int> &reference)
{
    return { reference.begin(), reference.end() };
}

QByteArray Saved(TMap &map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    map.SaveToStream(&buffer);
    return buffer.data();
}

void Load(TMap &map, QByteArray bytes)
{
    // QBuffer works on the array itself, not on a copy, so bytes is taken by value to have one
    // that lives until the load is done.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    map.LoadFromStream(&buffer);
}

} // namespace

class MapKindTest : public ::testing::TestWithParam<MapKind>
{
protected:
    std::unique_ptr<TMap> Make() const { return GetParam().Make(); }
};

// One table of operations for every kind: the program's OID index, and integer keys,
// which a hash map looks up on a way of their own.
TEST_P(MapKindTest, OperationsAgreeWithAReferenceMap)
{
    const struct
    {
        const char *Name;
        std::function<TVarValue(int)> Key;
        // Integers fail this: a sorted map walks 9 before 10, while the reference orders the texts
        // and puts "10" first.
        bool OrderedAsTheirTexts;
    } keyKinds[] = {
        { "OID", [](int n) { return VarRecOf(Oid(n)); }, true },
        { "integer", [](int n) { return VarRecOf(int32_t(n)); }, false },
    };
    for (const auto &kind : keyKinds) {
        SCOPED_TRACE(kind.Name);
        auto map = Make();
        std::map<QString, int> reference;
        // A fixed seed repeats the same steps on each run; 400 keys over 3000 steps make hits on
        // present and removed keys common.
        std::mt19937 random(1899);
        for (int step = 0; step < 3000; ++step) {
            const int n = int(random() % 400);
            const TVarValue key = kind.Key(n);
            const QString text = VarRecToString(key);
            TMapNode node;
            switch (random() % 5) {
            case 0:
            case 1: // insert a key that is not there yet
                // A present key is passed over, as the kinds treat duplicates differently and the
                // reference could not follow them all.
                if (!reference.count(text)) {
                    map->Insert(key, VarRecOf(int32_t(n)));
                    reference[text] = n;
                }
                break;
            case 2: // remove, present or not
                map->Remove(key);
                reference.erase(text);
                break;
            case 3: // change a datum in place
                if (map->Find(key, node)) {
                    map->SetDatum(node, VarRecOf(int32_t(-n)));
                    reference[text] = -n;
                }
                break;
            default: { // look up
                const bool found = map->Find(key, node);
                ASSERT_EQ(found, reference.count(text) == 1) << text.toStdString() << " step " << step;
                if (found) {
                    ASSERT_EQ(KeyText(*map, node), text);
                    ASSERT_EQ(DatumOf(*map, node), reference[text]);
                }
            }
            }
            ASSERT_EQ(map->Count(), int(reference.size())) << "step " << step;
        }
        const auto walked = Walk(*map);
        if (GetParam().WalksInKeyOrder && kind.OrderedAsTheirTexts)
            EXPECT_EQ(walked, Expected(reference));
        else
            EXPECT_EQ(Sorted(walked), Expected(reference));

        // Backwards: the same entries in the opposite order.
        std::vector<std::pair<QString, int>> backwards;
        for (TMapNode node = map->Last(); map->IsValid(node); node = map->Prior())
            backwards.emplace_back(KeyText(*map, node), DatumOf(*map, node));
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(backwards, walked);
    }
}

TEST_P(MapKindTest, StreamAndFileRoundTrips)
{
    auto map = Make();
    for (int n : { 5, 3, 9, 1, 7 })
        map->Insert(VarRecOf(Oid(n)), VarRecOf(int32_t(n * 10)));
    const auto before = Walk(*map);

    auto copy = Make();
    copy->Insert(VarRecOf(Oid(99)), VarRecOf(int32_t(0))); // replaced by the load
    Load(*copy, Saved(*map));
    // Saving from last to first rebuilds sorted kinds and list maps in their order.
    const bool sameOrder = GetParam().WalksInKeyOrder || QByteArray(GetParam().Name) == "ListMap";
    // For the other kinds the order may change on loading, so both walks are sorted first.
    EXPECT_EQ(sameOrder ? Walk(*copy) : Sorted(Walk(*copy)), sameOrder ? before : Sorted(before));
    EXPECT_TRUE(copy->OwnsData());

    QTemporaryDir dir;
    const QString file = dir.filePath(u"map.bin"_s);
    map->SaveToFile(file);
    auto fromFile = Make();
    fromFile->LoadFromFile(file);
    EXPECT_EQ(Sorted(Walk(*fromFile)), Sorted(before));

    // These are the bytes of an empty map with the last letter of the signature changed. The load
    // must raise before it clears, so the entries from the earlier load are still there
    // afterwards. HATMapSorted reports as HATMap, hence the cut.
    EXPECT_EQ(ErrorOf([&] {
        Load(*copy, QByteArray::fromHex("0b04000000") + "TMAX" + QByteArray::fromHex("0100"));
    }),
        QString::fromLatin1(GetParam().Name).remove(u"Sorted"_s) + u": Wrong kind of stream"_s);
    EXPECT_EQ(Sorted(Walk(*copy)), Sorted(before));
}

TEST_P(MapKindTest, EmptyMapStreamsAsSignatureAndAnEmptyList)
{
    auto map = Make();
    EXPECT_EQ(Saved(*map).toHex(' '),
        (QByteArray::fromHex("0b04000000") + "TMAP" + QByteArray::fromHex("0100")).toHex(' '));
    EXPECT_FALSE(map->IsValid(map->First()));
    EXPECT_FALSE(map->IsValid(map->Last()));
}

TEST_P(MapKindTest, KeysAndDataKeepTheirFirstKind)
{
    auto map = Make();
    const QString prefix = QString::fromLatin1(GetParam().Name).remove(u"Sorted"_s) + u": "_s;
    // A list map checks kinds only when a key or datum is replaced in place.
    const bool checksInserts = QByteArray(GetParam().Name) != "ListMap";
    const QString keyError = checksInserts ? prefix + u"Key is wrong type for Map"_s : u"<none>"_s;
    const QString datumError = checksInserts ? prefix + u"Datum is wrong type for Map"_s : u"<none>"_s;
    // The first insert settles the kinds: text for keys, integer for data. Each of the next two
    // inserts breaks just one of them, so the message tells which check fired.
    map->Insert(VarRecOf(u"eins"_s), VarRecOf(int32_t(1)));
    EXPECT_EQ(ErrorOf([&] { map->Insert(VarRecOf(int32_t(2)), VarRecOf(int32_t(2))); }), keyError);
    EXPECT_EQ(ErrorOf([&] { map->Insert(VarRecOf(u"zwei"_s), VarRecOf(2.0L)); }), datumError);
    // Clear has to forget the kinds as well, or the kinds that check inserts would refuse the
    // integer key and the real datum below.
    map->Clear();
    EXPECT_EQ(map->Count(), 0);
    map->Insert(VarRecOf(int32_t(2)), VarRecOf(2.0L));
    EXPECT_EQ(map->Count(), 1);
}

TEST_P(MapKindTest, ProgramUseSumsAmountsPerVatRate)
{
    auto map = Make();
    const struct
    {
        double rate;
        int64_t cents;
    } items[] = { { 19.0, 10000 }, { 7.0, 250 }, { 19.0, 5000 }, { 0.0, 99 }, { 7.0, 1 } };
    for (const auto &item : items) {
        const TVarValue key = VarRecOf(item.rate);
        // The raw value counts ten-thousandths, so cents are multiplied by 100: 250 cents become
        // 25000, which is 2.50.
        const Currency amount = Currency::FromRaw(item.cents * 100);
        TMapNode node;
        // A rate seen before gets its sum replaced in place: 19 goes from 100 to 150. A new one is
        // inserted with the amount as its first sum.
        if (map->Find(key, node)) {
            TVarRec sum;
            map->GetDatum(node, sum);
            map->SetDatum(node, VarRecOf(VarRecAsCurrency(sum) + amount));
        } else {
            map->InsertPairs({ key }, { VarRecOf(amount) });
        }
    }
    std::map<QString, QString> sums;
    for (TMapNode node = map->First(); map->IsValid(node); node = map->Next()) {
        TVarRec key, datum;
        map->GetKey(node, key);
        map->GetDatum(node, datum);
        sums[VarRecToString(key)] = VarRecToString(datum);
    }
    const std::map<QString, QString> expected
        = { { u"0"_s, u"0,99"_s }, { u"7"_s, u"2,51"_s }, { u"19"_s, u"150"_s } };
    EXPECT_EQ(sums, expected);
}

TEST_P(MapKindTest, RawInsertsTakeTheValuesOver)
{
    auto map = Make();
    auto *object = new QObject;
    // A QPointer becomes null when its object is destroyed, so watch shows the moment the map
    // deletes it.
    QPointer<QObject> watch = object;
    map->InsertRaw(VarRecOf(u"k"_s).Release(), VarRecOf(object).Release());
    EXPECT_FALSE(watch.isNull());
    map->Clear();
    EXPECT_TRUE(watch.isNull()); // owned: released with the map's entries
}

TEST_P(MapKindTest, MapsThatDoNotOwnTheirDataLeaveItAlone)
{
    auto map = Make();
    // The unique_ptrs own the objects. A map that deleted one, on removal, while rebuilding its
    // table or in Clear, would cause a second delete at the end of the test.
    map->SetOwnsData(false);
    std::vector<std::unique_ptr<QObject>> objects;
    for (int n = 0; n < 200; ++n) { // enough to grow and shrink a hash table
        objects.push_back(std::make_unique<QObject>());
        map->InsertRaw(VarRecOf(int32_t(n)).Release(), VarRecOf(objects.back().get()).Release());
    }
    for (int n = 0; n < 200; n += 2)
        map->Remove(VarRecOf(int32_t(n)));
    for (int n = 1; n < 200; n += 2) {
        TMapNode node;
        ASSERT_TRUE(map->Find(VarRecOf(int32_t(n)), node));
        TVarRec datum;
        map->GetDatum(node, datum);
        EXPECT_EQ(datum.VObject, objects[std::size_t(n)].get()); // the caller's own object
    }
    map->Clear();
}

TEST_P(MapKindTest, AssignCopiesAndAssignToListsTheEntries)
{
    auto map = Make();
    QObject first, second;
    // The objects live on the stack, so neither this map nor the copy below may delete them.
    map->SetOwnsData(false);
    map->InsertRaw(VarRecOf(int32_t(1)), VarRecOf(&first));
    map->InsertRaw(VarRecOf(int32_t(2)), VarRecOf(&second));
    QStringList lines;
    QList<void *> objects;
    // Index i has to mean the same entry in both lists; the order of the entries differs by kind,
    // so the check goes by the key text.
    map->AssignTo(lines, &objects);
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            objects[i], lines[i] == u"1"_s ? static_cast<void *>(&first) : static_cast<void *>(&second));

    auto copy = Make();
    copy->SetOwnsData(false);
    copy->Assign(*map);
    EXPECT_EQ(copy->Count(), 2);
    QStringList copied;
    copy->AssignTo(copied);
    copied.sort();
    lines.sort();
    EXPECT_EQ(copied, lines);
}

TEST_P(MapKindTest, ClipboardRoundTrip)
{
    // The clipboard belongs to the GUI application object; a run with a plain QCoreApplication or
    // none cannot use it and skips.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "no GUI application";
    auto map = Make();
    map->InsertPairs({ VarRecOf(u"a"_s), VarRecOf(u"b"_s) }, { VarRecOf(int32_t(1)), VarRecOf(int32_t(2)) });
    map->CopyToClipboard();
    auto pasted = Make();
    pasted->PasteFromClipboard();
    EXPECT_EQ(Sorted(Walk(*pasted)), Sorted(Walk(*map)));
}

// Google Test puts the returned text into the test names, so each Name has to be unique and made
// of letters, digits or underscores. The expected error texts also start with it, less "Sorted",
// so it cannot be renamed freely.
INSTANTIATE_TEST_SUITE_P(AllKinds, MapKindTest, ::testing::ValuesIn(Kinds),
    [](const ::testing::TestParamInfo<MapKind> &info) { return std::string(info.param.Name); });

// --- existing keys ---------------------------------------------------------------

TEST(MapKeyPolicy, ExistingKeysByPolicyAndKind)
{
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<TMap>()> make;
        // Tells which node a refused insert gives: the tree kinds hand back the entry already
        // there, the others an invalid node. The list map takes duplicates and is left out.
        bool returnsExisting;
    } kinds[] = {
        { "array", [] { return std::make_unique<TArrayMap>(); }, false },
        { "HAT without duplicates",
            [] {
                auto m = std::make_unique<THATMap>();
                m->SetDuplicates(false);
                return m;
            },
            false },
        { "hash", [] { return std::make_unique<THashMap>(); }, false },
        { "tree", [] { return std::make_unique<TTreeMap>(); }, true },
        { "treap", [] { return std::make_unique<TTreapMap>(); }, true },
        { "splay", [] { return std::make_unique<TSplayMap>(); }, true },
        { "AVL", [] { return std::make_unique<TAVLMap>(); }, true },
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        auto map = kind.make();
        const TMapNode existing = map->Insert(VarRecOf(u"k"_s), VarRecOf(int32_t(1)));
        // With the default policy the second insert changes nothing, so the datum stays 1
        // whichever node comes back.
        const TMapNode again = map->Insert(VarRecOf(u"k"_s), VarRecOf(int32_t(2)));
        EXPECT_EQ(map->IsValid(again), kind.returnsExisting);
        if (kind.returnsExisting) {
            EXPECT_EQ(again, existing);
        }
        EXPECT_EQ(DatumOf(*map, map->NodeOf(VarRecOf(u"k"_s))), 1);

        map->SetKeyPolicy(kpReplace);
        map->Insert(VarRecOf(u"k"_s), VarRecOf(int32_t(3)));
        EXPECT_EQ(DatumOf(*map, map->NodeOf(VarRecOf(u"k"_s))), 3);

        // The error must come before the entry is touched, so the count stays 1 and the datum 3.
        map->SetKeyPolicy(kpError);
        EXPECT_THROW(map->Insert(VarRecOf(u"k"_s), VarRecOf(int32_t(4))), EMapError);
        EXPECT_EQ(map->Count(), 1);
        EXPECT_EQ(DatumOf(*map, map->NodeOf(VarRecOf(u"k"_s))), 3);
    }
}

TEST(MapKeyPolicy, AKeptRawInsertReleasesWhatTheMapWasGiven)
{
    TAVLMap map;
    // The null object still fixes the data kind as object, so the raw insert below fits that kind
    // and reaches the present key. The default policy keeps the old entry, and the map, having
    // taken the new object over, must delete it itself.
    map.Insert(VarRecOf(u"k"_s), VarRecOf(static_cast<QObject *>(nullptr)));
    auto *object = new QObject;
    QPointer<QObject> watch = object;
    map.InsertRaw(VarRecOf(u"k"_s).Release(), VarRecOf(object).Release());
    EXPECT_TRUE(watch.isNull());
}

// --- kinds without trees ----------------------------------------------------------

TEST(ListMap, NewestFirstWithDuplicates)
{
    // New entries go to the front: 3, 2, 1 after the loop, then the second 2 before them. Find
    // therefore meets 21 first, and FindNext goes on from that node to 20.
    TListMap map;
    for (int n : { 1, 2, 3 })
        map.Insert(VarRecOf(int32_t(n)), VarRecOf(int32_t(n * 10)));
    map.Insert(VarRecOf(int32_t(2)), VarRecOf(int32_t(21)));
    QStringList keys;
    map.AssignTo(keys);
    EXPECT_EQ(keys, (QStringList { u"2"_s, u"3"_s, u"2"_s, u"1"_s }));
    TMapNode node;
    ASSERT_TRUE(map.Find(VarRecOf(int32_t(2)), node));
    EXPECT_EQ(DatumOf(map, node), 21);
    ASSERT_TRUE(map.FindNext(VarRecOf(int32_t(2)), node));
    EXPECT_EQ(DatumOf(map, node), 20);
    EXPECT_FALSE(map.FindNext(VarRecOf(int32_t(2)), node));
    EXPECT_EQ(map.Capacity(), -1);
}

TEST(ListMap, KeysCanBeReplacedInPlace)
{
    TListMap map;
    const TMapNode node = map.Insert(VarRecOf(u"alt"_s), VarRecOf(int32_t(1)));
    // The node stays valid after the change of its key. The integer below is refused because the
    // keys are texts.
    map.SetKey(node, VarRecOf(u"neu"_s));
    EXPECT_EQ(KeyText(map, node), u"neu"_s);
    EXPECT_THROW(map.SetKey(node, VarRecOf(int32_t(5))), EMapError);
}

TEST(ArrayMap, CapacityGrowsInSteps)
{
    TArrayMap map;
    EXPECT_EQ(map.Capacity(), 0);
    std::vector<int> capacities;
    for (int n = 0; n < 95; ++n) {
        map.Insert(VarRecOf(int32_t(n)), VarRecOf(int32_t(n)));
        if (capacities.empty() || capacities.back() != map.Capacity())
            capacities.push_back(map.Capacity());
    }
    // The steps are 4 up to 12, then 16 up to 76, then 76 / 4 = 19. 95 entries fill the last
    // capacity exactly, so the loop ends before another growth.
    EXPECT_EQ(capacities, (std::vector<int> { 4, 8, 12, 28, 44, 60, 76, 95 }));
}

TEST(ArrayMap, FindGivesTheInsertionPlaceAndNeverAnotherMatch)
{
    TArrayMap map;
    TMapNode node;
    EXPECT_FALSE(map.Find(VarRecOf(int32_t(5)), node));
    // node gives the place where the key would go, also when nothing was found, so a caller must
    // test the result and not node.
    EXPECT_EQ(node, 0);
    for (int n : { 10, 30, 20 })
        map.Insert(VarRecOf(int32_t(n)), VarRecOf(int32_t(n)));
    // Sorted, the keys are 10, 20, 30: 25 would go in before 30, at index 2, which is also the
    // index of 30 itself.
    EXPECT_FALSE(map.Find(VarRecOf(int32_t(25)), node));
    EXPECT_EQ(node, 2);
    EXPECT_TRUE(map.Find(VarRecOf(int32_t(30)), node));
    EXPECT_EQ(node, 2);
    EXPECT_FALSE(map.FindNext(VarRecOf(int32_t(30)), node));
    // Index walks start again from the end marker.
    EXPECT_EQ(map.Last(), 2);
    EXPECT_EQ(map.Next(), -1);
    EXPECT_EQ(map.Next(), 0);
}

TEST(HATMap, SwitchingDuplicatesOffSorts)
{
    THATMap map;
    std::mt19937 random(7);
    std::vector<int> keys(300);
    std::iota(keys.begin(), keys.end(), 0);
    std::shuffle(keys.begin(), keys.end(), random);
    for (int k : keys)
        map.Insert(VarRecOf(int32_t(k)), VarRecOf(int32_t(k)));
    map.Insert(VarRecOf(int32_t(5)), VarRecOf(int32_t(-5))); // a duplicate while allowed
    EXPECT_EQ(map.Count(), 301);
    map.SetDuplicates(false);
    EXPECT_TRUE(map.Sorted());
    int previous = -1;
    for (TMapNode node = map.First(); map.IsValid(node); node = map.Next()) {
        TVarRec key;
        map.GetKey(node, key);
        // Less or equal, not less: the test leaves room for the two entries with key 5 to stand
        // side by side.
        EXPECT_LE(previous, key.VInteger);
        previous = key.VInteger;
    }
    EXPECT_EQ(map.Insert(VarRecOf(int32_t(299)), VarRecOf(int32_t(0))), -1);
    EXPECT_EQ(DatumOf(map, map.NodeOf(VarRecOf(int32_t(299)))), 299);
    // 301 entries exceed 256, and the next power of four is 1024.
    EXPECT_EQ(map.Capacity(), 1024);
}

TEST(HashMap, BucketCounts)
{
    const struct
    {
        // Counts are powers of two from 16 up and not below the wanted number: 17 gives 32, 65
        // gives 128. 16 and 64 keep their own value, while 32 goes on to 64.
        int wanted, buckets;
    } cases[] = { { 0, 16 }, { 15, 16 }, { 16, 16 }, { 17, 32 }, { 31, 32 }, { 32, 64 }, { 64, 64 },
        { 65, 128 }, { 127, 128 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(THashMap::BucketCountFor(c.wanted), c.buckets);
    }
}

TEST(HashMap, SeventeenEntriesTakeThirtyTwoBucketsAndWalkOnce)
{
    THashMap map;
    for (int n = 0; n < 16; ++n)
        map.Insert(VarRecOf(int32_t(n)), VarRecOf(int32_t(n)));
    EXPECT_EQ(map.Capacity(), 16);
    // Sixteen entries fit 16 buckets; the next one doubles the table and moves the entries. The
    // walk then proves that none was lost or met twice.
    map.Insert(VarRecOf(int32_t(16)), VarRecOf(int32_t(16)));
    EXPECT_EQ(map.Capacity(), 32);
    std::vector<int> seen;
    for (TMapNode node = map.First(); map.IsValid(node); node = map.Next())
        seen.push_back(DatumOf(map, node));
    std::sort(seen.begin(), seen.end());
    std::vector<int> all(17);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(seen, all);
}

TEST(HashMap, LastFindsAnEntryOfTheFirstBucket)
{
    int key = 0;
    // Searches the smallest key that HashFuncs[3] sends to bucket 0 of a 16-bucket table. A walk
    // down from the end that stopped at bucket 1 would miss this entry.
    while (HashFuncs[3](VarRecOf(int32_t(key))) % 16 != 0)
        ++key;
    THashMap map;
    map.Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(1)));
    ASSERT_TRUE(map.IsValid(map.Last()));
    EXPECT_EQ(KeyText(map, map.Last()), QString::number(key));
    EXPECT_FALSE(map.IsValid(map.Prior()));
}

TEST(HashMap, DuplicatesAndFindNextFollowTheChain)
{
    THashMap map;
    map.SetDuplicates(true);
    map.Insert(VarRecOf(u"x"_s), VarRecOf(int32_t(1)));
    map.Insert(VarRecOf(u"x"_s), VarRecOf(int32_t(2)));
    TMapNode node;
    // Newer entries stand before older ones with the same key, so Find gives 2 and FindNext 1.
    ASSERT_TRUE(map.Find(VarRecOf(u"x"_s), node));
    EXPECT_EQ(DatumOf(map, node), 2);
    ASSERT_TRUE(map.FindNext(VarRecOf(u"x"_s), node));
    EXPECT_EQ(DatumOf(map, node), 1);
    EXPECT_FALSE(map.FindNext(VarRecOf(u"x"_s), node));
    // Removing the key takes the entry a lookup finds first.
    map.Remove(VarRecOf(u"x"_s));
    ASSERT_TRUE(map.Find(VarRecOf(u"x"_s), node));
    EXPECT_EQ(DatumOf(map, node), 1);
    EXPECT_EQ(map.Count(), 1);
}

TEST(HashMap, RemovalsShrinkTheTableAndUsageCountsProbes)
{
    THashMap map;
    for (int n = 0; n < 1000; ++n)
        map.Insert(VarRecOf(int32_t(n)), VarRecOf(int32_t(n)));
    EXPECT_EQ(map.Capacity(), 1024);
    EXPECT_GT(map.UsagePercent(), 40);
    for (int n = 0; n < 990; ++n)
        map.Remove(VarRecOf(int32_t(n)));
    // Ten entries are left, so the table must have shrunk from 1024, and the rebuilt chains must
    // still lead to them.
    EXPECT_LE(map.Capacity(), 64);
    for (int n = 990; n < 1000; ++n)
        EXPECT_TRUE(map.IsValid(map.NodeOf(VarRecOf(int32_t(n)))));
    map.Clear();
    EXPECT_EQ(map.Capacity(), 16);
    map.Insert(VarRecOf(int32_t(1)), VarRecOf(int32_t(1)));
    EXPECT_EQ(map.UsagePercent(), 100);
}

// Keys of the kinds that compare by their payload find their own entry and no other;
// a void key in the chain, and a compare function of the caller's, still decide as the
// map's comparison says.
TEST(HashMap, KeysFoundByTheirKindsComparison)
{
    QObject first, second;
    const struct
    {
        const char *Name;
        // Other shares the map with Key, and Absent is not inserted. A void Absent, as with
        // Boolean where two values are all there are, skips the last check.
        TVarValue Key, Other, Absent;
    } cases[] = {
        { "integer", VarRecOf(int32_t(-7)), VarRecOf(int32_t(1 << 20)), VarRecOf(int32_t(7)) },
        { "Boolean", VarRecOf(true), VarRecOf(false), {} },
        { "character", VarRecOfChar('\xe4'), VarRecOfChar('a'), VarRecOfChar('\xc4') },
        { "wide character", VarRecOfWideChar(u'€'), VarRecOfWideChar(u'e'), VarRecOfWideChar(u'E') },
        { "object", VarRecOf(&first), VarRecOf(&second), VarRecOf(static_cast<QObject *>(nullptr)) },
        { "class", VarRecOf(&QObject::staticMetaObject), VarRecOf(&QGuiApplication::staticMetaObject),
            VarRecOf(&QBuffer::staticMetaObject) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        THashMap map;
        map.SetOwnsData(false); // the objects themselves are the keys, not copies of them
        map.InsertRaw(c.Key, VarRecOf(int32_t(1)));
        map.InsertRaw(c.Other, VarRecOf(int32_t(2)));
        TMapNode node;
        ASSERT_TRUE(map.Find(c.Key, node));
        EXPECT_EQ(DatumOf(map, node), 1);
        ASSERT_TRUE(map.Find(c.Other, node));
        EXPECT_EQ(DatumOf(map, node), 2);
        if (!TVarRec(c.Absent).IsVoid()) {
            EXPECT_FALSE(map.Find(c.Absent, node));
        }
    }

    // A void key equals every key: a lookup that meets it in its chain takes it.
    int inFirstBucket = 1;
    // The search starts at 1 because key 0 is in the map itself. It finds an integer that shares
    // the bucket of the void key among 16, so that the lookup meets the void key.
    while (HashFuncs[3](VarRecOf(int32_t(inFirstBucket))) % 16 != HashFuncs[3](TVarRec()) % 16)
        ++inFirstBucket;
    THashMap withVoid;
    withVoid.Insert(VarRecOf(int32_t(0)), VarRecOf(int32_t(10)));
    withVoid.Insert(TVarRec(), VarRecOf(int32_t(20)));
    TMapNode node;
    ASSERT_TRUE(withVoid.Find(VarRecOf(int32_t(inFirstBucket)), node));
    EXPECT_EQ(DatumOf(withVoid, node), 20);
    // Held as its base, the map finds the same entries as held as itself.
    TMap &asBase = withVoid;
    TMapNode viaBase;
    for (int32_t key : { 0, inFirstBucket, 12345 }) {
        SCOPED_TRACE(key);
        const bool found = withVoid.Find(VarRecOf(key), node);
        EXPECT_EQ(asBase.Find(VarRecOf(key), viaBase), found);
        EXPECT_EQ(viaBase, node);
    }

    // The caller's functions: keys equal by their last digit.
    THashMap byDigit;
    // Compare and hash have to agree: 3 and 13 compare equal and both hash to 3. With the hash
    // left alone, 13 could be looked up in another bucket and missed. Both are set before the
    // first insert, as entries are placed by the hash.
    byDigit.SetCompare([](const TVarRec &a, const TVarRec &b) { return a.VInteger % 10 - b.VInteger % 10; });
    byDigit.SetHash([](const TVarRec &v) { return uint32_t(v.VInteger % 10); });
    byDigit.Insert(VarRecOf(int32_t(3)), VarRecOf(int32_t(30)));
    ASSERT_TRUE(byDigit.Find(VarRecOf(int32_t(13)), node));
    EXPECT_EQ(DatumOf(byDigit, node), 30);
    EXPECT_FALSE(byDigit.Find(VarRecOf(int32_t(14)), node));
}
