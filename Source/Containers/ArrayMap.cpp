/*
 * Keeps the entries in one array sorted by key, where a node is simply an index. Find searches it
 * by halves and yields the insertion point on a miss, which Add uses to shift the tail up and put
 * the new pair in; Delete closes the gap again. Either shift changes what later indices mean, so
 * nodes held from before are no longer valid.
 */
#include "Containers/ArrayMap.h"

#include <cstdlib>
#include <cstring>
#include <new>

TArrayMap::~TArrayMap()
{
    Clear();
    std::free(FItems);
}

void TArrayMap::SetCapacity(int n)
{
    n = std::max(n, FCount);
    if (n == FCapacity)
        return;
    // Moves entries as raw bytes, as the memmove calls do, so TMapEntry must stand being relocated
    // without a constructor. At least one entry is asked for, avoiding a realloc to size zero.
    void *items = std::realloc(FItems, sizeof(TMapEntry) * std::size_t(std::max(n, 1)));
    if (!items)
        throw std::bad_alloc();
    FItems = static_cast<TMapEntry *>(items);
    FCapacity = n;
}

bool TArrayMap::Find(const TVarRec &key, TMapNode &node)
{
    CheckKey(key);
    int pos = 0;
    const bool found = SortedSearch(
        FCount, [this](int i) -> const TVarRec & { return FItems[i].Key; }, key, pos);
    node = FCursor = pos;
    return found;
}

TMapNode TArrayMap::Add(const TVarRec &key, const TVarRec &datum, bool copy)
{
    CheckKey(key);
    CheckDatum(datum);
    TMapNode pos;
    if (Find(key, pos) && !FDuplicates) {
        ApplyKeyPolicy(FItems[pos].Datum, key, datum, copy);
        return FKeyPolicy == kpReplace ? pos : -1;
    }
    // Capacity grows 0, 4, 8, 12, 28, 44, 60, 76, 95, 118.
    if (FCount == FCapacity)
        SetCapacity(FCapacity <= 8 ? FCapacity + 4
                : FCapacity <= 64  ? FCapacity + 16
                                   : FCapacity + FCapacity / 4);
    TMapEntry pair;
    StorePair(pair, key, datum, copy);
    std::memmove(FItems + pos + 1, FItems + pos, sizeof(TMapEntry) * std::size_t(FCount - pos));
    FItems[pos] = pair;
    ++FCount;
    return pos;
}

void TArrayMap::Clear()
{
    for (int i = 0; i < FCount; ++i)
        ReleaseEntry(FItems[i]);
    FCount = 0;
    FCursor = -1;
    ForgetKinds();
}

void TArrayMap::Delete(TMapNode &node)
{
    if (!IsValid(node))
        return;
    ReleaseEntry(FItems[node]);
    std::memmove(FItems + node, FItems + node + 1, sizeof(TMapEntry) * std::size_t(FCount - node - 1));
    --FCount;
    node = -1;
}

bool TArrayMap::FindNext(const TVarRec &, TMapNode &node)
{
    node = -1;
    return false;
}
