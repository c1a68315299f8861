/*
 * Nodes from FNodes hold the entries and FList holds pointers to them, so a TMapNode here is a
 * position, and sorting moves pointers only. FSorted picks the path: sorted, Find goes through
 * SortedSearch and Add inserts at the position it yields; otherwise Find scans and Add appends.
 * Find leaves its result in FCursor, where FindNext goes on.
 */
#include "Containers/HATMap.h"

THATMap::THATMap()
{
    FDuplicates = true;
}

THATMap::~THATMap()
{
    // The node allocator and the list free their own memory; only owned data is released.
    for (int i = 0; i < FCount; ++i)
        ReleaseEntry(*At(i));
}

void THATMap::SetDuplicates(bool allow)
{
    if (allow == FDuplicates)
        return;
    if (!allow) {
        // Sort returns at once when FSorted is set, so the flag is raised only afterwards.
        Sort();
        FSorted = true;
    } else {
        FSorted = false;
    }
    FDuplicates = allow;
}

// A miss differs by mode: sorted, node and FCursor get the place where the key belongs; unsorted,
// both get -1.
bool THATMap::Find(const TVarRec &key, TMapNode &node)
{
    CheckKey(key);
    if (FSorted) {
        int pos = 0;
        const bool found = SortedSearch(
            FCount, [this](int i) -> const TVarRec & { return KeyAt(i); }, key, pos);
        node = FCursor = pos;
        return found;
    }
    for (int i = 0; i < FCount; ++i)
        if (FCompare(KeyAt(i), key) == 0) {
            node = FCursor = i;
            return true;
        }
    node = FCursor = -1;
    return false;
}

// Starts after FCursor, whatever node holds. A miss leaves FCursor alone, so calling again repeats
// the same search.
bool THATMap::FindNext(const TVarRec &key, TMapNode &node)
{
    for (int i = int(FCursor) + 1; FCursor >= 0 && i < FCount; ++i)
        if (FCompare(KeyAt(i), key) == 0) {
            node = FCursor = i;
            return true;
        }
    node = -1;
    return false;
}

TMapNode THATMap::Add(const TVarRec &key, const TVarRec &datum, bool copy)
{
    CheckKey(key);
    CheckDatum(datum);
    TMapNode pos = FCount;
    if (FSorted && Find(key, pos)) {
        ApplyKeyPolicy(At(pos)->Datum, key, datum, copy);
        return FKeyPolicy == kpReplace ? pos : -1;
    }
    Node *n = NewEntry<Node>(FNodes, key, datum, copy);
    try {
        FList.Insert(int(pos), n);
    } catch (...) {
        // With copy the node owns its key and datum, so they are freed before it; without copy
        // they are left untouched.
        if (copy) {
            FreeVarRec(n->Key);
            FreeVarRec(n->Datum);
        }
        FNodes.Dispose(n);
        throw;
    }
    ++FCount;
    return pos;
}

void THATMap::Clear()
{
    for (int i = 0; i < FCount; ++i) {
        Node *n = At(i);
        ReleaseEntry(*n);
        FNodes.Dispose(n);
    }
    FList.Clear();
    FCount = 0;
    FCursor = -1;
    ForgetKinds();
}

// Later entries move down by one: after deleting 2, the entry that was at 3 answers to 2.
void THATMap::Delete(TMapNode &node)
{
    if (!IsValid(node))
        return;
    Node *n = At(node);
    ReleaseEntry(*n);
    FNodes.Dispose(n);
    FList.Delete(int(node));
    --FCount;
    node = -1;
}

void THATMap::Sort()
{
    if (FSorted || FCount < 2)
        return;
    QuickSort(0, FCount - 1);
}

void THATMap::InsertionSort(int lo, int hi)
{
    // The smallest entry goes first and guards the inner loop.
    int smallest = lo;
    for (int i = lo + 1; i <= hi; ++i)
        if (FCompare(KeyAt(i), KeyAt(smallest)) < 0)
            smallest = i;
    FList.Exchange(lo, smallest);
    // Keys 4 3 1 2 become 1 3 4 2 by the exchange; then 2 moves left past 4 and 3 and stops at 1,
    // without a bounds test.
    for (int i = lo + 2; i <= hi; ++i) {
        void *item = FList.Get(i);
        const TVarRec &key = static_cast<Node *>(item)->Key;
        int j = i;
        while (FCompare(KeyAt(j - 1), key) > 0) {
            FList.Put(j, FList.Get(j - 1));
            --j;
        }
        FList.Put(j, item);
    }
}

// Up to 11 entries go to the insertion sort. Larger ranges are split; the left part recurses and
// the loop continues with the right.
void THATMap::QuickSort(int lo, int hi)
{
    while (lo < hi) {
        if (hi - lo <= 10) {
            InsertionSort(lo, hi);
            return;
        }
        const TVarRec pivot = KeyAt((lo + hi) / 2); // shallow: nodes move, keys do not
        int i = lo, j = hi;
        do {
            while (FCompare(KeyAt(i), pivot) < 0)
                ++i;
            while (FCompare(KeyAt(j), pivot) > 0)
                --j;
            // Both scans stop at keys equal to the pivot, which keeps them inside the range but
            // can reorder equal keys.
            if (i <= j) {
                FList.Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j)
            QuickSort(lo, j);
        lo = i;
    }
}
