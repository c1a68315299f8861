#include "Containers/HashMap.h"

#include <cmath>

THashMap::THashMap()
    : THashMap(16)
{
}

THashMap::THashMap(int n)
    : FBuckets(std::size_t(BucketCountFor(n)))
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
    auto *n = reinterpret_cast<Node *>(FBuckets[bucket].Head);
    while (n && !IsEnd(n->Link))
        n = reinterpret_cast<Node *>(n->Link);
    return n;
}

void THashMap::PushFront(std::size_t bucket, Node *n, uint32_t hash)
{
    Bucket &b = FBuckets[bucket];
    n->Link = b.Head ? b.Head : bucket * 2 + 1;
    b.Single = b.Head == 0;
    b.Head = reinterpret_cast<uintptr_t>(n);
    b.Hash = hash;
    b.Kind = n->Key.VType;
}

void THashMap::SetHead(std::size_t bucket, uintptr_t link)
{
    Bucket &b = FBuckets[bucket];
    if (!link || IsEnd(link)) {
        b = Bucket();
        return;
    }
    const Node *head = reinterpret_cast<const Node *>(link);
    b.Head = link;
    b.Hash = HashOf(head->Key);
    b.Kind = head->Key.VType;
    b.Single = IsEnd(head->Link);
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

namespace {

// Whether keys of the kind that compare equal under the standard functions always hash
// alike: not so for extended values (+0 and -0) and variants (numbers and their texts).
bool HashSeparates(uint8_t kind)
{
    return kind != vtExtended && kind != vtVariant && kind != vtVoid;
}

} // namespace

THashMap::Node *THashMap::Lookup(std::size_t bucket, const TVarRec &key, uint32_t hash) const
{
    const Bucket &b = FBuckets[bucket];
    if (!b.Head)
        return nullptr;
    // Another hash of the same kind: the head is not the key, and its node is read only
    // when the chain goes on.
    if (b.Hash != hash && b.Kind == key.VType && FStandardCompare && FStandardHash && HashSeparates(b.Kind))
        return b.Single ? nullptr : Search(reinterpret_cast<const Node *>(b.Head)->Link, key);
    return Search(b.Head, key);
}

bool THashMap::FindAny(const TVarRec &key, TMapNode &node)
{
    CheckKey(key);
    const uint32_t hash = HashOf(key);
    node = FCursor = reinterpret_cast<TMapNode>(Lookup(BucketOfHash(hash), key, hash));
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
    const uint32_t hash = HashOf(key);
    const std::size_t bucket = BucketOfHash(hash);
    Node *present = Lookup(bucket, key, hash);
    if (present && !FDuplicates) {
        ApplyKeyPolicy(present->Datum, key, datum, copy);
        return FKeyPolicy == kpReplace ? reinterpret_cast<TMapNode>(present) : 0;
    }
    Node *n = NewEntry<Node>(FNodes, key, datum, copy);
    PushFront(bucket, n, hash);
    ++FCount;
    if (!present && FCount > int(FBuckets.size()))
        SetCapacity(int(FBuckets.size()) + 1);
    return reinterpret_cast<TMapNode>(n);
}

void THashMap::SetCapacity(int n)
{
    const auto buckets = std::size_t(BucketCountFor(n));
    if (FCount == 0) {
        FBuckets.assign(buckets, Bucket());
        return;
    }
    // The entries move, in iteration order, to the front of their new chains: the same
    // table that inserting copies would give, without copying what the map may not own.
    // Nodes and buckets lie anywhere in memory: each is fetched a few steps ahead of its
    // use, so that the misses of a large table overlap instead of following each other.
    constexpr std::size_t Ahead = 8;
    struct Moved
    {
        Node *N;
        uint32_t Hash;
    };
    std::vector<Moved> moved;
    moved.reserve(std::size_t(FCount));
    for (std::size_t b = 0; b < FBuckets.size(); ++b) {
        if (b + Ahead < FBuckets.size() && FBuckets[b + Ahead].Head)
            __builtin_prefetch(reinterpret_cast<const void *>(FBuckets[b + Ahead].Head));
        for (uintptr_t link = FBuckets[b].Head; link && !IsEnd(link); link = N(TMapNode(link))->Link)
            moved.push_back({ N(TMapNode(link)), HashOf(N(TMapNode(link))->Key) });
    }
    FBuckets.assign(buckets, Bucket());
    for (std::size_t i = 0; i < moved.size(); ++i) {
        if (i + Ahead < moved.size()) {
            __builtin_prefetch(&FBuckets[BucketOfHash(moved[i + Ahead].Hash)], 1);
            __builtin_prefetch(moved[i + Ahead].N, 1);
        }
        PushFront(BucketOfHash(moved[i].Hash), moved[i].N, moved[i].Hash);
    }
    FCursor = 0;
}

void THashMap::Clear()
{
    for (const Bucket &b : FBuckets) {
        for (uintptr_t link = b.Head; link && !IsEnd(link);) {
            auto *n = reinterpret_cast<Node *>(link);
            link = n->Link;
            ReleaseEntry(*n);
            FNodes.Dispose(n);
        }
    }
    FCount = 0;
    FCursor = 0;
    ForgetKinds();
    FBuckets.assign(16, Bucket());
}

void THashMap::Delete(TMapNode &node)
{
    Node *n = N(node);
    if (!n)
        return;
    if (FCursor == node)
        FCursor = 0;
    node = 0;
    Unlink(BucketOfNode(n), n);
}

// The bucket the key's search took is the bucket of the node it finds: no walk to the
// chain's end, which would read the nodes after it.
void THashMap::Remove(const TVarRec &key)
{
    CheckKey(key);
    FCursor = 0;
    const uint32_t hash = HashOf(key);
    const std::size_t bucket = BucketOfHash(hash);
    if (Node *n = Lookup(bucket, key, hash))
        Unlink(bucket, n);
}

void THashMap::Unlink(std::size_t bucket, Node *n)
{
    Bucket &b = FBuckets[bucket];
    if (b.Head == reinterpret_cast<uintptr_t>(n)) {
        SetHead(bucket, n->Link); // the next node, or the bucket empties
    } else {
        // The predecessor takes over the link.
        auto *p = reinterpret_cast<Node *>(b.Head);
        while (p->Link != reinterpret_cast<uintptr_t>(n))
            p = reinterpret_cast<Node *>(p->Link);
        p->Link = n->Link;
        b.Single = IsEnd(reinterpret_cast<const Node *>(b.Head)->Link);
    }
    ReleaseEntry(*n);
    FNodes.Dispose(n);
    --FCount;
    // Shrinking halves the table, so that a run of removals costs no more than the
    // inserts did.
    const int buckets = int(FBuckets.size());
    if (buckets > 16 && FCount < buckets / 4)
        SetCapacity(buckets / 2 - 1);
}

TMapNode THashMap::First()
{
    for (const Bucket &b : FBuckets)
        if (b.Head)
            return FCursor = TMapNode(b.Head);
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
        if (FBuckets[b].Head)
            return FCursor = TMapNode(FBuckets[b].Head);
    return FCursor = 0;
}

TMapNode THashMap::Last()
{
    for (std::size_t b = FBuckets.size(); b-- > 0;)
        if (FBuckets[b].Head)
            return FCursor = reinterpret_cast<TMapNode>(LastInChain(b));
    return FCursor = 0;
}

TMapNode THashMap::Prior()
{
    const Node *n = N(FCursor);
    if (!n)
        return 0;
    const std::size_t bucket = BucketOfNode(n);
    if (FBuckets[bucket].Head != reinterpret_cast<uintptr_t>(n)) {
        auto *p = reinterpret_cast<Node *>(FBuckets[bucket].Head);
        while (p->Link != reinterpret_cast<uintptr_t>(n))
            p = reinterpret_cast<Node *>(p->Link);
        return FCursor = reinterpret_cast<TMapNode>(p);
    }
    for (std::size_t b = bucket; b-- > 0;)
        if (FBuckets[b].Head)
            return FCursor = reinterpret_cast<TMapNode>(LastInChain(b));
    return FCursor = 0;
}

int THashMap::UsagePercent()
{
    long long probes = 0;
    for (std::size_t b = 0; b < FBuckets.size(); ++b) {
        long long length = 0;
        for (uintptr_t link = FBuckets[b].Head; link && !IsEnd(link);
             link = reinterpret_cast<Node *>(link)->Link)
            ++length;
        probes += length * (length + 1) / 2;
    }
    return probes == 0 ? 100 : int(std::lround(double(FCount) * 100.0 / double(probes)));
}
