#include "Containers/HATList.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr long long MaxCapacity = 268402689;

int CapacityPower(long long wanted)
{
    int p = 1;
    while ((1LL << (2 * p)) <= wanted)
        ++p;
    return p;
}

} // namespace

THATList::THATList()
{
    SetCapacity(0);
}

THATList::~THATList()
{
    FreeLeaves();
    delete[] FTop;
}

void THATList::FreeLeaves()
{
    for (int i = 0; i < FLeavesInUse; ++i) {
        delete[] FTop[i];
        FTop[i] = nullptr;
    }
    FLeavesInUse = 0;
}

void THATList::Clear()
{
    FreeLeaves();
    FCount = 0;
    SetCapacity(0);
}

void THATList::SetCapacity(int n)
{
    const int p = CapacityPower(n);
    const long long capacity = 1LL << (2 * p);
    if (capacity < FCount || capacity > MaxCapacity)
        throw EHATListError(QStringLiteral("Invalid capacity value (%1)").arg(capacity));
    if (capacity == FCapacity)
        return;

    const int leafSize = 1 << p;
    const int oldLeafSize = FLeafSize;
    auto top = std::make_unique<Item *[]>(leafSize);
    int leaves = 0;
    if (FCount > 0) {
        // All new leaves first, so that a failed allocation leaves the list as it was.
        leaves = (FCount - 1) / leafSize + 1;
        try {
            for (int k = 0; k < leaves; ++k)
                top[k] = new Item[leafSize]();
        } catch (...) {
            for (int k = 0; k < leaves; ++k)
                delete[] top[k];
            throw;
        }
        // Items move in runs; each old leaf is freed as soon as it is copied.
        const int oldMask = oldLeafSize - 1;
        for (int i = 0; i < FCount;) {
            const int run = std::min({oldLeafSize - (i & oldMask), leafSize - (i & (leafSize - 1)), FCount - i});
            std::memcpy(top[i >> p] + (i & (leafSize - 1)), FTop[i >> FPower] + (i & oldMask), sizeof(Item) * run);
            i += run;
            if ((i & oldMask) == 0 || i == FCount) {
                delete[] FTop[(i - 1) >> FPower];
                FTop[(i - 1) >> FPower] = nullptr;
            }
        }
    }
    delete[] FTop;
    FTop = top.release();
    FLeavesInUse = leaves;
    FPower = p;
    FLeafSize = leafSize;
    FLeafMask = leafSize - 1;
    FCapacity = static_cast<int>(capacity);
}

void THATList::Grow()
{
    SetCapacity(FCapacity + 1);
}

void THATList::Insert(int index, Item item)
{
    if (FCount == FCapacity)
        Grow();
    if (FCount % FLeafSize == 0)
        FTop[FLeavesInUse++] = new Item[FLeafSize]();

    const int leaf = index >> FPower;
    const int slot = index & FLeafMask;
    const int lastLeaf = (FCount) >> FPower; // the leaf that receives the new last item
    for (int k = lastLeaf; k > leaf; --k) {
        Item *cur = FTop[k];
        std::memmove(cur + 1, cur, sizeof(Item) * (FLeafSize - 1));
        cur[0] = FTop[k - 1][FLeafSize - 1];
    }
    Item *own = FTop[leaf];
    std::memmove(own + slot + 1, own + slot, sizeof(Item) * (FLeafSize - 1 - slot));
    own[slot] = item;
    ++FCount;
}

void THATList::Delete(int index)
{
    const int leaf = index >> FPower;
    const int slot = index & FLeafMask;
    const int lastLeaf = (FCount - 1) >> FPower;
    Item *own = FTop[leaf];
    std::memmove(own + slot, own + slot + 1, sizeof(Item) * (FLeafSize - 1 - slot));
    for (int k = leaf + 1; k <= lastLeaf; ++k) {
        Item *cur = FTop[k];
        FTop[k - 1][FLeafSize - 1] = cur[0];
        std::memmove(cur, cur + 1, sizeof(Item) * (FLeafSize - 1));
    }
    --FCount;
    const int neededLeaves = FCount == 0 ? 0 : (FCount - 1) / FLeafSize + 1;
    while (FLeavesInUse > neededLeaves) {
        --FLeavesInUse;
        delete[] FTop[FLeavesInUse];
        FTop[FLeavesInUse] = nullptr;
    }
}

void THATList::Exchange(int i, int j)
{
    Item &a = FTop[i >> FPower][i & FLeafMask];
    Item &b = FTop[j >> FPower][j & FLeafMask];
    std::swap(a, b);
}

int THATList::UsagePercent() const
{
    return static_cast<int>(static_cast<long long>(FCount) * 100
                            / (static_cast<long long>(FLeavesInUse) * FLeafSize + FLeafSize));
}
