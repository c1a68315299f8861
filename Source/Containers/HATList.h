#pragma once
// A list of untyped items stored as a hashed array tree: a top array of pointers to
// leaves of 2^p items each, p growing with the capacity 4^p. Growing never copies the
// whole list into one new block, and at most about one leaf stays unused. Each leaf is
// a ring with its own start, so that an insert or delete moves at most one leaf's
// worth of items plus one item per following leaf.
#include "Platform/Rtl/Exception.h"

#include <cstddef>

class EHATListError : public Exception
{
public:
    using Exception::Exception;
};

class THATList
{
public:
    using Item = void *;

    THATList();
    virtual ~THATList();
    THATList(const THATList &) = delete;
    THATList &operator=(const THATList &) = delete;

    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    int LeafSize() const { return FLeafSize; }
    int LeavesInUse() const { return FLeavesInUse; }

    /// Inserts before index; index == Count() appends.
    void Insert(int index, Item item);
    void Add(Item item) { Insert(FCount, item); }
    // No index checks: callers keep indexes in 0..Count() - 1.
    void Delete(int index);
    void Exchange(int i, int j);
    Item Get(int index) const { return const_cast<THATList *>(this)->Slot(index); }
    void Put(int index, Item item) { Slot(index) = item; }

    void Clear();
    /// The capacity becomes the smallest power of 4 (at least 4) above n; a result
    /// below the count or above 268402689 raises "Invalid capacity value (%d)".
    void SetCapacity(int n);
    /// The share of allocated item slots (the top array counted as one leaf) holding items.
    int UsagePercent() const;

protected:
    /// Called when an insert finds the list full: the next power of 4.
    virtual void Grow();

private:
    Item &Slot(int index)
    {
        const int leaf = index >> FPower;
        return FTop[leaf][(FStart[leaf] + index) & FLeafMask];
    }
    Item &LeafSlot(int leaf, int local) { return FTop[leaf][(FStart[leaf] + local) & FLeafMask]; }
    void FreeLeaves();

    int FCount = 0;
    int FCapacity = 0;
    int FPower = 1;
    int FLeafSize = 2;
    int FLeafMask = 1;
    Item **FTop = nullptr;
    int *FStart = nullptr; // ring start of each leaf
    int FLeavesInUse = 0;
};
