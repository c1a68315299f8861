/*
 * Runs four tree containers through one set of parameterised tests, then pins down details of
 * single kinds with fixed key sequences. A recursive checker compares each node with the rule of
 * its kind and adds up heights and node counts on the way back. A std::set receives the same
 * inserts and removals as the tree and is the reference for membership, count and order. Walks use
 * a position kept inside the tree, so First has to come before Next or Prior.
 */
#include "Containers/TreeMaps.h"
#include "ContainersTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>

using namespace Qt::StringLiterals;

namespace {

int KeyOf(const TAbstractTree &tree, TMapNode node)
{
    TVarRec key;
    tree.GetKey(node, key);
    return key.VInteger;
}

std::vector<int> WalkKeys(TAbstractTree &tree)
{
    std::vector<int> keys;
    for (TMapNode node = tree.First(); tree.IsValid(node); node = tree.Next())
        keys.push_back(KeyOf(tree, node));
    return keys;
}

// The shape as nested text, e.g. "4(2(1,3),6(5,7))".
QString Shape(const TAbstractTree &tree, TMapNode node)
{
    if (!tree.IsValid(node))
        return u"-"_s;
    const QString key = QString::number(KeyOf(tree, node));
    const TMapNode l = tree.LeftOf(node), r = tree.RightOf(node);
    if (!tree.IsValid(l) && !tree.IsValid(r))
        return key;
    return key + u'(' + Shape(tree, l) + u',' + Shape(tree, r) + u')';
}

struct Checked
{
    int Height = 0;
    int Nodes = 0;
};

// Walks the whole tree and checks the invariants every kind keeps, plus the kind's own.
enum class Invariant { SearchOrder, HashOrder, Heap, AvlBalance };

// low and high are exclusive bounds inherited from the ancestors, and null means unbounded on that
// side. An empty subtree returns height 0 and 0 nodes, so a leaf comes out as height 1 and 1 node.
Checked Check(
    const TAbstractTree &tree, TMapNode node, Invariant kind, const TVarRec *low, const TVarRec *high)
{
    if (!tree.IsValid(node))
        return {};
    TVarRec key;
    tree.GetKey(node, key);
    const auto compare = tree.CompareFunc();
    // Skipped for hash order, where a smaller key may well sit to the right. The comparisons are
    // strict, so a duplicate key fails as well as a misplaced one.
    if (kind != Invariant::HashOrder) {
        if (low) {
            EXPECT_LT(compare(*low, key), 0);
        }
        if (high) {
            EXPECT_GT(compare(*high, key), 0);
        }
    }
    const TMapNode l = tree.LeftOf(node), r = tree.RightOf(node);
    if (kind == Invariant::HashOrder) {
        // Ordered by the stored hash first, then by key.
        auto before = [&](TMapNode a, TMapNode b) {
            TVarRec ka, kb;
            tree.GetKey(a, ka);
            tree.GetKey(b, kb);
            return tree.FieldOf(a) < tree.FieldOf(b)
                || (tree.FieldOf(a) == tree.FieldOf(b) && compare(ka, kb) < 0);
        };
        EXPECT_EQ(tree.FieldOf(node), tree.HashFunc()(key));
        if (tree.IsValid(l)) {
            EXPECT_TRUE(before(l, node));
        }
        if (tree.IsValid(r)) {
            EXPECT_TRUE(before(node, r));
        }
    }
    if (kind == Invariant::Heap) {
        if (tree.IsValid(l)) {
            EXPECT_LE(tree.FieldOf(node), tree.FieldOf(l));
        }
        if (tree.IsValid(r)) {
            EXPECT_LE(tree.FieldOf(node), tree.FieldOf(r));
        }
    }
    // This node's key becomes the upper bound on the left and the lower bound on the right. The
    // pointer to the local key stays valid because both calls finish before this frame ends.
    const Checked left = Check(tree, l, kind, low, &key);
    const Checked right = Check(tree, r, kind, &key, high);
    if (kind == Invariant::AvlBalance) {
        EXPECT_LE(std::abs(left.Height - right.Height), 1) << "at " << key.VInteger;
        // The field encodes the taller side: 0 for left, 1 for equal, 2 for right. Subtrees of
        // height 1 and 2 therefore need 2.
        const uint32_t balance = left.Height > right.Height ? 0 : left.Height == right.Height ? 1 : 2;
        EXPECT_EQ(tree.FieldOf(node), balance) << "at " << key.VInteger;
    }
    return { std::max(left.Height, right.Height) + 1, left.Nodes + right.Nodes + 1 };
}

struct TreeKind
{
    const char *Name;
    std::function<std::unique_ptr<TAbstractTree>()> Make;
    Invariant Kind;
};

const TreeKind TreeKinds[] = {
    { "TreeMap", [] { return std::make_unique<TTreeMap>(); }, Invariant::HashOrder },
    { "TreapMap", [] { return std::make_unique<TTreapMap>(); }, Invariant::Heap },
    { "SplayMap", [] { return std::make_unique<TSplayMap>(); }, Invariant::SearchOrder },
    { "AVLMap", [] { return std::make_unique<TAVLMap>(); }, Invariant::AvlBalance },
};

} // namespace

class TreeKindTest : public ::testing::TestWithParam<TreeKind>
{
};

// Random inserts, finds and removals with a fixed seed; after every step the tree is
// whole: all entries reachable, the order and the kind's balance kept.
TEST_P(TreeKindTest, InvariantsHoldUnderRandomInsertsAndRemovals)
{
    auto tree = GetParam().Make();
    std::set<int> reference;
    std::mt19937 random(19991231);
    for (int step = 0; step < 4000; ++step) {
        // The modulo is taken before the cast, so the result runs from -300 to 299. With 600
        // possible keys, 4000 steps often repeat an insert or remove an absent key.
        const int key = int(random() % 600) - 300;
        // Of the eight values, four insert, three remove and one looks up. A key ends up present
        // about 4/7 of the time, so the tree hovers near 343 entries.
        const unsigned action = random() % 8;
        if (action < 4) {
            tree->Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(key)));
            reference.insert(key);
        } else if (action < 7) {
            tree->Remove(VarRecOf(int32_t(key)));
            reference.erase(key);
        } else {
            TMapNode node;
            ASSERT_EQ(tree->Find(VarRecOf(int32_t(key)), node), reference.count(key) == 1);
        }
        // Check visits the whole tree, so it runs on each 50th step and on the last 99, from 3901
        // on.
        if (step % 50 == 0 || step > 3900) {
            const Checked all = Check(*tree, tree->Root(), GetParam().Kind, nullptr, nullptr);
            // Check reports through EXPECT, which carries on after a failure, since a fatal ASSERT
            // needs a function returning void. This line stops the test at the first bad tree.
            ASSERT_FALSE(::testing::Test::HasFailure()) << "step " << step;
            ASSERT_EQ(all.Nodes, int(reference.size()));
            ASSERT_EQ(tree->Count(), int(reference.size()));
        }
    }
    std::vector<int> walked = WalkKeys(*tree);
    // Hash order says nothing about key order, so that walk is sorted before the comparison. The
    // other kinds must deliver ascending keys by themselves, as std::set does.
    if (GetParam().Kind == Invariant::HashOrder)
        std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, std::vector<int>(reference.begin(), reference.end()));
    // Removing everything leaves an empty tree.
    for (int key : reference)
        tree->Remove(VarRecOf(int32_t(key)));
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_FALSE(tree->IsValid(tree->Root()));
}

TEST_P(TreeKindTest, ExistingKeyReturnsTheExistingNodeAndDeleteLeavesTheSentinel)
{
    auto tree = GetParam().Make();
    for (int key : { 5, 2, 8 })
        tree->Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(key * 10)));
    TMapNode node;
    ASSERT_TRUE(tree->Find(VarRecOf(int32_t(2)), node));
    // A second insert under key 2 must hand back the same node and keep the datum 20; the 99 is
    // dropped.
    EXPECT_EQ(tree->Insert(VarRecOf(int32_t(2)), VarRecOf(int32_t(99))), node);
    TVarRec datum;
    tree->GetDatum(node, datum);
    EXPECT_EQ(datum.VInteger, 20);
    tree->Delete(node);
    TMapNode end;
    tree->SetEnd(end);
    EXPECT_EQ(node, end);
    EXPECT_FALSE(tree->IsValid(tree->NodeOf(VarRecOf(int32_t(2)))));
    EXPECT_EQ(tree->Count(), 2);
    EXPECT_FALSE(tree->FindNext(VarRecOf(int32_t(5)), node));
    EXPECT_EQ(tree->Capacity(), -1);
}

TEST_P(TreeKindTest, WalksMayTurnAround)
{
    auto tree = GetParam().Make();
    for (int key = 1; key <= 20; ++key)
        tree->Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(key)));
    const std::vector<int> forward = WalkKeys(*tree);
    // First places the cursor, and five calls of Next then reach index 5. Expected keys come from
    // the recorded walk because a hash-ordered tree need not run from 1 to 20.
    TMapNode node = tree->First();
    for (int i = 0; i < 5; ++i)
        node = tree->Next();
    EXPECT_EQ(KeyOf(*tree, node), forward[5]);
    EXPECT_EQ(KeyOf(*tree, tree->Prior()), forward[4]);
    EXPECT_EQ(KeyOf(*tree, tree->Prior()), forward[3]);
    EXPECT_EQ(KeyOf(*tree, tree->Next()), forward[4]);
}

INSTANTIATE_TEST_SUITE_P(AllTrees, TreeKindTest, ::testing::ValuesIn(TreeKinds),
    [](const ::testing::TestParamInfo<TreeKind> &info) { return std::string(info.param.Name); });

TEST(AVLMap, AscendingKeysGiveAPerfectTree)
{
    TAVLMap tree;
    for (int key = 1; key <= 7; ++key)
        tree.Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(key)));
    EXPECT_EQ(Shape(tree, tree.Root()), u"4(2(1,3),6(5,7))"_s);
    EXPECT_EQ(WalkKeys(tree), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7 }));
    // Works out at 57: log2(1.75) is about 0.807, times 7 is 5.65, times 100 / 10 is 56.5. The 7.0
    // matters, since 7 / 4 in integers would give 1 and a logarithm of 0.
    EXPECT_EQ(tree.UsagePercent(), int(std::lround(std::log2(7.0 / 4) * 7 * 100 / 10)));
}

TEST(AVLMap, RemovalsTakeTheSuccessorThenThePredecessor)
{
    TAVLMap tree;
    for (int key = 1; key <= 7; ++key)
        tree.Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(key)));
    tree.Remove(VarRecOf(int32_t(4))); // the root: its successor 5 moves up
    EXPECT_EQ(Shape(tree, tree.Root()), u"5(2(1,3),6(-,7))"_s);
    tree.Remove(VarRecOf(int32_t(2))); // its predecessor 1 moves up
    EXPECT_EQ(Shape(tree, tree.Root()), u"5(1(-,3),6(-,7))"_s);
}

TEST(AVLMap, TheProgramsOidIndex)
{
    TAVLMap index;
    std::vector<std::unique_ptr<QObject>> objects;
    for (int n = 0; n < 100; ++n) {
        objects.push_back(std::make_unique<QObject>());
        // The product wraps modulo 2^64, and the odd factor keeps the 100 results distinct.
        // Padding to 16 digits is needed for text order to match numeric order.
        const QString oid = QStringLiteral("%1")
                                .arg(quint64(n) * 0x9E3779B97F4A7C15ULL, 16, 16, QLatin1Char('0'))
                                .toUpper();
        index.InsertPairs({ VarRecOf(oid) }, { VarRecOf(int32_t(n)) });
    }
    EXPECT_EQ(index.Count(), 100);
    QString previous;
    for (TMapNode node = index.First(); index.IsValid(node); node = index.Next()) {
        TVarRec key;
        index.GetKey(node, key);
        const QString oid = VarRecToString(key);
        EXPECT_LT(previous, oid); // hexadecimal digits sort as text
        previous = oid;
    }
}

TEST(TreeMap, WalksInHashOrder)
{
    TTreeMap tree;
    for (int key = 0; key < 50; ++key)
        tree.Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(key)));
    std::vector<uint32_t> hashes;
    for (TMapNode node = tree.First(); tree.IsValid(node); node = tree.Next())
        hashes.push_back(tree.FieldOf(node));
    EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end()));
    const std::vector<int> keys = WalkKeys(tree);
    // Gives the check above its meaning: if hashes rose along with the keys, a walk in plain key
    // order would pass it too.
    EXPECT_FALSE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(TreapMap, SameKeysInTheSameOrderGiveTheSameShape)
{
    TTreapMap a, b;
    // Inserts alternate between the trees, so each must draw its fields from a sequence of its
    // own; one shared sequence would give a and b different values.
    for (int key : { 50, 20, 80, 10, 30, 70, 90, 60, 40 })
        for (TTreapMap *tree : { &a, &b })
            tree->Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(key)));
    EXPECT_EQ(Shape(a, a.Root()), Shape(b, b.Root()));
    EXPECT_EQ(a.FieldOf(a.NodeOf(VarRecOf(int32_t(50)))), 16807u); // the first draw from seed 1
}

TEST(SplayMap, AFoundEntryBecomesTheRoot)
{
    TSplayMap tree;
    for (int key = 1; key <= 10; ++key)
        tree.Insert(VarRecOf(int32_t(key)), VarRecOf(int32_t(key)));
    for (int key : { 3, 9, 1, 5 }) {
        TMapNode node;
        ASSERT_TRUE(tree.Find(VarRecOf(int32_t(key)), node));
        EXPECT_EQ(tree.Root(), node);
        EXPECT_EQ(KeyOf(tree, tree.Root()), key);
    }
    TMapNode missing;
    EXPECT_FALSE(tree.Find(VarRecOf(int32_t(42)), missing));
    EXPECT_FALSE(tree.IsValid(missing));
}

TEST(TreeMaps, TwoChildRemovalsLeaveCallersValuesAloneWithoutOwnership)
{
    for (const TreeKind &kind : TreeKinds) {
        SCOPED_TRACE(kind.Name);
        auto tree = kind.Make();
        // The objects belong to the vector below, so a tree that freed its data would delete them
        // a second time.
        tree->SetOwnsData(false);
        std::vector<std::unique_ptr<QObject>> objects;
        for (int key = 0; key < 31; ++key) {
            objects.push_back(std::make_unique<QObject>());
            tree->InsertRaw(VarRecOf(int32_t(key)), VarRecOf(objects.back().get()));
        }
        for (int key = 0; key < 31; key += 3)
            tree->Remove(VarRecOf(int32_t(key)));
        // 20 keys survive the 11 removals. Each must still lead to the object inserted with it,
        // which fails if a removal moves a key into another node without its datum.
        for (int key = 1; key < 31; ++key) {
            if (key % 3 == 0)
                continue;
            TVarRec datum;
            tree->GetDatum(tree->NodeOf(VarRecOf(int32_t(key))), datum);
            EXPECT_EQ(datum.VObject, objects[std::size_t(key)].get());
        }
    }
}
