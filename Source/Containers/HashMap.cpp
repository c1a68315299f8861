#include "Containers/HashMap.h"

#include <cmath>

THashMap::THashMap()
    : THashMap(16)
{
}

THashMap::THashMap(int n)
    : FBuckets(std::size_t(BucketCountFor(n)), 0)
{
}

THashMap::~THashMap()
{
    Clear();
}

int THashMap::BucketCountFor(int n)
{
    if (n < 16)
        return 16;
    return 1 << int(std::nearbyint(std::log2(double(n)) + 0.5));
}

std::size_t THashMap::BucketOfNode(const Node *n) const
{
    uintptr_t link = n->Link;
    while (!IsEnd(link))
        link = reinterpret_cast<const Node *>(link)->Link;
    return link >> 1;
}

THashMap::Node *THashMap::LastInChain(std::size_t bucket) const
{
    auto *n = reinterpret_cast<Node *>(FBuckets[bucket]);
    while (n && !IsEnd(n->Link))
        n = reinterpret_cast<Node *>(n->Link);
    return n;
}

void THashMap::PushFront(std::size_t bucket, Node *n)
{
    n->Link = FBuckets[bucket] ? FBuckets[bucket] : bucket * 2 + 1;
    FBuckets[bucket] = reinterpret_cast<uintptr_t>(n);
}

// Keys of one kind compare by their payload under every standard function; a key of
// another kind (a void key) still goes through the map's function.
template <typename Equal>
inline THashMap::Node *THashMap::SearchDirect(uintptr_t link, const TVarRec &key, Equal equal) const
{
    while (link && !IsEnd(link)) {
        auto *n = reinterpret_cast<Node *>(link);
        if (n->Key.VType == key.VType ? equal(n->Key, key) : FCompare(n->Key, key) == 0)
            return n;
        link = n->Link;
    }
    return nullptr;
}

inline THashMap::Node *THashMap::Search(uintptr_t link, const TVarRec &key) const
{
    if (FStandardCompare) {
        switch (key.VType) {
        case vtInteger:
            return SearchDirect(
                link, key, [](const TVarRec &a, const TVarRec &b) { return a.VInteger == b.VInteger; });
        case vtBoolean:
            return SearchDirect(
                link, key, [](const TVarRec &a, const TVarRec &b) { return a.VBoolean == b.VBoolean; });
        case vtChar:
            return SearchDirect(
                link, key, [](const TVarRec &a, const TVarRec &b) { return a.VChar == b.VChar; });
        case vtWideChar:
            return SearchDirect(
                link, key, [](const TVarRec &a, const TVarRec &b) { return a.VWideChar == b.VWideChar; });
        case vtObject:
        case vtClass:
            return SearchDirect(
                link, key, [](const TVarRec &a, const TVarRec &b) { return a.VPointer == b.VPointer; });
        default:
            break;
        }
    }
    while (link && !IsEnd(link)) {
        auto *n = reinterpret_cast<Node *>(link);
        if (FCompare(n->Key, key) == 0)
            return n;
        link = n->Link;
    }
    return nullptr;
}

bool THashMap::FindAny(const TVarRec &key, TMapNode &node)
{
    CheckKey(key);
    node = FCursor = reinterpret_cast<TMapNode>(Search(FBuckets[BucketOf(key)], key));
    return node != 0;
}

bool THashMap::FindNext(const TVarRec &key, TMapNode &node)
{
    const Node *cursor = N(FCursor);
    node = cursor ? reinterpret_cast<TMapNode>(Search(cursor->Link, key)) : 0;
    if (node)
        FCursor = node;
    return node != 0;
}

TMapNode THashMap::Add(const TVarRec &key, const TVarRec &datum, bool copy)
{
    CheckKey(key);
    CheckDatum(datum);
    const std::size_t bucket = BucketOf(key);
    Node *present = Search(FBuckets[bucket], key);
    if (present && !FDuplicates) {
        ApplyKeyPolicy(present->Datum, key, datum, copy);
        return FKeyPolicy == kpReplace ? reinterpret_cast<TMapNode>(present) : 0;
    }
    Node *n = NewEntry<Node>(FNodes, key, datum, copy);
    PushFront(bucket, n);
    ++FCount;
    if (!present && FCount > int(FBuckets.size()))
        SetCapacity(int(FBuckets.size()) + 1);
    return reinterpret_cast<TMapNode>(n);
}

void THashMap::SetCapacity(int n)
{
    const auto buckets = std::size_t(BucketCountFor(n));
    if (FCount == 0) {
        FBuckets.assign(buckets, 0);
        return;
    }
    // The entries move, in iteration order, to the front of their new chains: the same
    // table that inserting copies would give, without copying what the map may not own.
    std::vector<Node *> nodes;
    nodes.reserve(std::size_t(FCount));
    for (TMapNode node = First(); node; node = Next())
        nodes.push_back(N(node));
    FBuckets.assign(buckets, 0);
    for (Node *node : nodes)
        PushFront(BucketOf(node->Key), node);
    FCursor = 0;
}

void THashMap::Clear()
{
    for (uintptr_t &head : FBuckets) {
        for (uintptr_t link = head; link && !IsEnd(link);) {
            auto *n = reinterpret_cast<Node *>(link);
            link = n->Link;
            ReleaseEntry(*n);
            FNodes.Dispose(n);
        }
        head = 0;
    }
    FCount = 0;
    FCursor = 0;
    ForgetKinds();
    FBuckets.assign(16, 0);
}

void THashMap::Delete(TMapNode &node)
{
    Node *n = N(node);
    if (!n)
        return;
    const std::size_t bucket = BucketOfNode(n);
    uintptr_t *link = &FBuckets[bucket];
    while (*link != reinterpret_cast<uintptr_t>(n))
        link = &reinterpret_cast<Node *>(*link)->Link;
    // The predecessor takes over the link, or the bucket empties.
    *link = (link == &FBuckets[bucket] && IsEnd(n->Link)) ? 0 : n->Link;
    ReleaseEntry(*n);
    FNodes.Dispose(n);
    --FCount;
    if (FCursor == node)
        FCursor = 0;
    node = 0;
    // Shrinking halves the table, so that a run of removals costs no more than the
    // inserts did.
    const int buckets = int(FBuckets.size());
    if (buckets > 16 && FCount < buckets / 4)
        SetCapacity(buckets / 2 - 1);
}

TMapNode THashMap::First()
{
    for (uintptr_t head : FBuckets)
        if (head)
            return FCursor = TMapNode(head);
    return FCursor = 0;
}

TMapNode THashMap::Next()
{
    const Node *n = N(FCursor);
    if (!n)
        return 0;
    if (!IsEnd(n->Link))
        return FCursor = TMapNode(n->Link);
    for (std::size_t b = (n->Link >> 1) + 1; b < FBuckets.size(); ++b)
        if (FBuckets[b])
            return FCursor = TMapNode(FBuckets[b]);
    return FCursor = 0;
}

TMapNode THashMap::Last()
{
    for (std::size_t b = FBuckets.size(); b-- > 0;)
        if (FBuckets[b])
            return FCursor = reinterpret_cast<TMapNode>(LastInChain(b));
    return FCursor = 0;
}

TMapNode THashMap::Prior()
{
    const Node *n = N(FCursor);
    if (!n)
        return 0;
    const std::size_t bucket = BucketOfNode(n);
    if (FBuckets[bucket] != reinterpret_cast<uintptr_t>(n)) {
        auto *p = reinterpret_cast<Node *>(FBuckets[bucket]);
        while (p->Link != reinterpret_cast<uintptr_t>(n))
            p = reinterpret_cast<Node *>(p->Link);
        return FCursor = reinterpret_cast<TMapNode>(p);
    }
    for (std::size_t b = bucket; b-- > 0;)
        if (FBuckets[b])
            return FCursor = reinterpret_cast<TMapNode>(LastInChain(b));
    return FCursor = 0;
}

int THashMap::UsagePercent()
{
    long long probes = 0;
    for (std::size_t b = 0; b < FBuckets.size(); ++b) {
        long long length = 0;
        for (uintptr_t link = FBuckets[b]; link && !IsEnd(link); link = reinterpret_cast<Node *>(link)->Link)
            ++length;
        probes += length * (length + 1) / 2;
    }
    return probes == 0 ? 100 : int(std::lround(double(FCount) * 100.0 / double(probes)));
}
