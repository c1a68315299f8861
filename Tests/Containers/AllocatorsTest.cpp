/*
 * Checks a fixed-size block allocator and a pointer list that keeps its items in leaves of equal
 * size. The list tests watch capacity, leaf size and leaves in use while items come and go, and
 * one runs the same edits on a std::vector as the reference. Each test builds its own object, so
 * none depends on another's outcome.
 */
#include "Containers/Allocators.h"
#include "Containers/HATList.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

TEST(Allocator, BlocksBelowAPointerBecomeAPointerWide)
{
    TAllocator allocator(1);
    EXPECT_EQ(allocator.BlockSize(), sizeof(void *));
}

TEST(Allocator, PageHoldsWholeBlocksAndOneFewerWhenUnaligned)
{
    if (TAllocator::SystemPageSize() != 4096)
        GTEST_SKIP() << "page size " << TAllocator::SystemPageSize();
    // 204 blocks of 20 bytes take 4080 of the 4096 bytes; a 205th would need 4100. The argument
    // 4000 is a multiple of 20, while 4004 is 4 past one and costs a block.
    TAllocator allocator(20);
    EXPECT_EQ(allocator.PageSize(), 4080u);
    EXPECT_EQ(allocator.BlocksPerPage(4000), 204u);
    EXPECT_EQ(allocator.BlocksPerPage(4004), 203u);
}

TEST(Allocator, NewBlocksAreZeroedDistinctAndReusedLastInFirstOut)
{
    TAllocator allocator(48);
    std::set<void *> seen;
    std::vector<void *> blocks;
    for (int i = 0; i < 1000; ++i) { // several pages
        auto *block = static_cast<unsigned char *>(allocator.New());
        for (int b = 0; b < 48; ++b)
            ASSERT_EQ(block[b], 0) << "block " << i << " byte " << b;
        // The fill makes overlap visible: a later block sharing bytes with this one would fail its
        // zero check.
        std::fill(block, block + 48, 0xAB);
        EXPECT_TRUE(seen.insert(block).second);
        blocks.push_back(block);
    }
    allocator.Dispose(blocks[10]);
    allocator.Dispose(blocks[20]);
    EXPECT_EQ(allocator.New(), blocks[20]);
    EXPECT_EQ(allocator.New(), blocks[10]);
}

// --- THATList -----------------------------------------------------------------------

namespace {
// The tests compare these pointers and do not follow them, so even Item(0), a null pointer, counts
// as an ordinary item.
void *Item(intptr_t n)
{
    return reinterpret_cast<void *>(n);
}
} // namespace

TEST(HATList, GrowsByPowersOfFour)
{
    THATList list;
    EXPECT_EQ(list.Capacity(), 4);
    const struct
    {
        // The leaf size is the square root of the capacity: 17 items need capacity 64, hence
        // leaves of 8.
        int items, capacity, leaf;
    } steps[] = { { 4, 4, 2 }, { 5, 16, 4 }, { 16, 16, 4 }, { 17, 64, 8 }, { 65, 256, 16 } };
    int n = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.items);
        while (n < step.items)
            list.Add(Item(n++));
        EXPECT_EQ(list.Capacity(), step.capacity);
        EXPECT_EQ(list.LeafSize(), step.leaf);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(list.Get(i), Item(i));
    }
}

TEST(HATList, CapacityBelowTheCountIsRefusedWithThePowerOfFour)
{
    THATList list;
    for (int i = 0; i < 20; ++i)
        list.Add(Item(i));
    // 10 is first rounded up to 16, which is still below the 20 items, so the message names 16.
    try {
        list.SetCapacity(10);
        FAIL() << "no exception";
    } catch (const EHATListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid capacity value (16)"));
    }
    EXPECT_THROW(list.SetCapacity(268435456), EHATListError);
    EXPECT_EQ(list.Count(), 20);
}

TEST(HATList, DeletingTheOnlyItemFreesItsLeaf)
{
    THATList list;
    list.Add(Item(7));
    EXPECT_EQ(list.LeavesInUse(), 1);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.LeavesInUse(), 0);
    list.Add(Item(8));
    EXPECT_EQ(list.LeavesInUse(), 1);
    EXPECT_EQ(list.Get(0), Item(8));
}

TEST(HATList, RandomInsertsAndDeletesMatchAVector)
{
    std::mt19937 random(4711);
    THATList list;
    std::vector<void *> expected;
    for (int step = 0; step < 20000; ++step) {
        const bool insert = expected.empty() || random() % 3 != 0;
        if (insert) {
            const int at = int(random() % (expected.size() + 1));
            list.Insert(at, Item(step));
            expected.insert(expected.begin() + at, Item(step));
        } else {
            const int at = int(random() % expected.size());
            list.Delete(at);
            expected.erase(expected.begin() + at);
        }
        if (step % 1000 == 0 && expected.size() > 2) {
            list.Exchange(0, int(expected.size()) - 1);
            std::swap(expected.front(), expected.back());
        }
    }
    ASSERT_EQ(list.Count(), int(expected.size()));
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.Get(i), expected[std::size_t(i)]) << i;
    // The leaves must stay packed after random edits: 33 items in leaves of 16 would take 32 / 16
    // + 1 = 3.
    EXPECT_EQ(list.LeavesInUse(), (list.Count() - 1) / list.LeafSize() + 1);
}

TEST(HATList, SmallerCapacitySplitsLeavesAndKeepsOrder)
{
    THATList list;
    list.SetCapacity(1000); // 1024, leaves of 32
    for (int i = 0; i < 10; ++i)
        list.Add(Item(i));
    list.SetCapacity(10); // 16, leaves of 4
    EXPECT_EQ(list.Capacity(), 16);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list.Get(i), Item(i));
    // Ten items fill leaves as 4, 4 and 2, so 3 leaves are in use: 1000 / 16 gives 62 percent.
    EXPECT_EQ(list.UsagePercent(), 10 * 100 / (3 * 4 + 4));
}
