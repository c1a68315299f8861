#include "Containers/HATList.h"

#include <QScopeGuard>
#include <algorithm>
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
    delete[] FStart;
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
    auto top = std::make_unique<Item *[]>(std::size_t(leafSize));
    auto start = std::make_unique<int[]>(std::size_t(leafSize));
    const int leaves = FCount > 0 ? (FCount - 1) / leafSize + 1 : 0;
    // All new leaves first, so that a failed allocation leaves the list as it was.
    auto freeLeaves = qScopeGuard([&] {
        for (int k = 0; k < leaves; ++k)
            delete[] top[std::size_t(k)];
    });
    for (int k = 0; k < leaves; ++k)
        top[std::size_t(k)] = new Item[std::size_t(leafSize)]();
    freeLeaves.dismiss();
    // The items move in order into rings that start at 0; each old leaf is freed as
    // soon as its items are copied.
    for (int i = 0; i < FCount; ++i) {
        top[std::size_t(i >> p)][i & (leafSize - 1)] = Get(i);
        if (((i + 1) & FLeafMask) == 0 || i + 1 == FCount) {
            delete[] FTop[i >> FPower];
            FTop[i >> FPower] = nullptr;
        }
    }
    delete[] FTop;
    delete[] FStart;
    FTop = top.release();
    FStart = start.release();
    FLeavesInUse = leaves;
    FPower = p;
    FLeafSize = leafSize;
    FLeafMask = leafSize - 1;
    FCapacity = int(capacity);
}

void THATList::Grow()
{
    SetCapacity(FCapacity + 1);
}

void THATList::Insert(int index, Item item)
{
    if (FCount == FCapacity)
        Grow();
    if (FCount % FLeafSize == 0) {
        FTop[FLeavesInUse] = new Item[std::size_t(FLeafSize)]();
        FStart[FLeavesInUse] = 0;
        ++FLeavesInUse;
    }
    const int leaf = index >> FPower;
    const int local = index & FLeafMask;
    const int lastLeaf = FCount >> FPower; // the leaf that receives the new last item
    // Every following leaf turns its ring back by one and takes the last item of the
    // leaf before it as its first.
    for (int k = lastLeaf; k > leaf; --k) {
        FStart[k] = (FStart[k] - 1) & FLeafMask;
        LeafSlot(k, 0) = LeafSlot(k - 1, FLeafMask);
    }
    const int used = std::min(FLeafSize, FCount - (leaf << FPower) + 1);
    for (int i = used - 1; i > local; --i)
        LeafSlot(leaf, i) = LeafSlot(leaf, i - 1);
    LeafSlot(leaf, local) = item;
    ++FCount;
}

void THATList::Delete(int index)
{
    const int leaf = index >> FPower;
    const int local = index & FLeafMask;
    const int lastLeaf = (FCount - 1) >> FPower;
    const int used = std::min(FLeafSize, FCount - (leaf << FPower));
    for (int i = local; i + 1 < used; ++i)
        LeafSlot(leaf, i) = LeafSlot(leaf, i + 1);
    // Every following leaf gives its first item to the end of the leaf before it.
    for (int k = leaf + 1; k <= lastLeaf; ++k) {
        LeafSlot(k - 1, FLeafMask) = LeafSlot(k, 0);
        FStart[k] = (FStart[k] + 1) & FLeafMask;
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
    std::swap(Slot(i), Slot(j));
}

int THATList::UsagePercent() const
{
    return int(static_cast<long long>(FCount) * 100
        / (static_cast<long long>(FLeavesInUse) * FLeafSize + FLeafSize));
}
