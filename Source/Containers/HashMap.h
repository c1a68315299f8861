#pragma once
// A map with chained hashing over a power-of-two bucket table. The last node of a
// chain links to its bucket (index × 2 + 1, odd where node addresses are even), so a
// node finds its bucket without hashing its key again.
//
// Each bucket keeps, beside its chain's head, the head's hash and key kind, and whether
// the head is the chain's only node: most lookups end at the head, and these decide
// there without reading the node, the one cache miss a lookup would otherwise wait on.
#include "Containers/Allocators.h"
#include "Containers/Maps.h"

#include <vector>

class THashMap : public TMap
{
public:
    THashMap();
    /// Sets up the bucket table for n entries.
    explicit THashMap(int n);
    ~THashMap() override;

    /// The bucket count for n wanted entries: 16 below 16, else 2^round(log2(n) + 0.5)
    /// with halves to even (17..31 give 32, 32..64 give 64).
    static int BucketCountFor(int n);

    int Capacity() const override { return int(FBuckets.size()); }
    int UsagePercent() override;
    void SetDuplicates(bool allow) override { FDuplicates = allow; }
    /// Rebuilds the table with BucketCountFor(n) buckets; nodes keep their storage.
    void SetCapacity(int n) override;
    void Clear() override;
    void Delete(TMapNode &node) override;
    void Remove(const TVarRec &key) override;
    /// Integer keys of a map of integers, the most frequent lookup, run an inline loop
    /// without calls when the caller holds the map as a THashMap; a chain holding a key
    /// of another kind (a void key), and every other key, take the general way.
    bool Find(const TVarRec &key, TMapNode &node) final
    {
        if (key.VType != vtInteger || FKeyKind != vtInteger || !FStandardCompare || !FStandardHash)
            return FindAny(key, node);
        const int32_t wanted = key.VInteger;
        const uint32_t hash = HashInteger(wanted);
        const Bucket &bucket = FBuckets[hash & (FBuckets.size() - 1)];
        if (bucket.Kind != vtInteger) {
            if (bucket.Head) // a void key at the head
                return FindAny(key, node);
            node = FCursor = 0;
            return false;
        }
        // HashInteger is one-to-one: the head's hash tells whether the head is the key.
        if (bucket.Hash == hash) {
            node = FCursor = TMapNode(bucket.Head);
            return true;
        }
        for (uintptr_t link = bucket.Single ? 0 : N(TMapNode(bucket.Head))->Link; link && !IsEnd(link);
             link = N(TMapNode(link))->Link) {
            const Node *n = N(TMapNode(link));
            if (n->Key.VInteger == wanted && n->Key.VType == vtInteger) {
                node = FCursor = TMapNode(link);
                return true;
            }
            if (n->Key.VType != vtInteger)
                return FindAny(key, node);
        }
        node = FCursor = 0;
        return false;
    }
    bool FindNext(const TVarRec &key, TMapNode &node) override;
    TMapNode First() override;
    TMapNode Last() override;
    TMapNode Next() override;
    TMapNode Prior() override;
    void SetEnd(TMapNode &node) const override { node = 0; }
    bool IsValid(TMapNode node) const override { return node != 0; }

protected:
    QString ClassName() const override { return QStringLiteral("THashMap"); }
    TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy) override;
    TMapEntry &EntryOf(TMapNode node) const override { return *N(node); }

private:
    // The link comes first: a probe that passes a node reads its link and key from
    // one place, mostly within one cache line.
    struct NodeLink
    {
        uintptr_t Link; // the next node, or bucket × 2 + 1 at the chain's end
    };
    struct Node : NodeLink, TMapEntry
    {
    };
    struct Bucket
    {
        uintptr_t Head = 0; // the chain's first node, 0 for an empty bucket
        uint32_t Hash = 0; // the map's hash of the head's key
        uint8_t Kind = vtVoid; // the kind of the head's key; vtVoid also for an empty bucket
        bool Single = false; // the head is the chain's only node
    };
    static Node *N(TMapNode node) { return reinterpret_cast<Node *>(node); }
    static bool IsEnd(uintptr_t link) { return link & 1; }
    uint32_t HashOf(const TVarRec &key) const
    {
        return FStandardHash && key.VType == vtInteger ? HashInteger(key.VInteger) : FHash(key);
    }
    std::size_t BucketOfHash(uint32_t hash) const { return hash & (FBuckets.size() - 1); }
    std::size_t BucketOfNode(const Node *n) const;
    Node *LastInChain(std::size_t bucket) const;
    void PushFront(std::size_t bucket, Node *n, uint32_t hash);
    /// Takes the bucket's head and its summary from the chain that starts at link.
    void SetHead(std::size_t bucket, uintptr_t link);
    /// The first node of the bucket whose key compares equal to key (of hash hash).
    Node *Lookup(std::size_t bucket, const TVarRec &key, uint32_t hash) const;
    /// Takes n out of its chain in bucket and releases it.
    void Unlink(std::size_t bucket, Node *n);
    Node *Search(uintptr_t link, const TVarRec &key) const;
    template <typename Equal> Node *SearchDirect(uintptr_t link, const TVarRec &key, Equal equal) const;
    bool FindAny(const TVarRec &key, TMapNode &node);

    TAllocator FNodes { sizeof(Node) };
    std::vector<Bucket> FBuckets;
};
