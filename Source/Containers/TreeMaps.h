#pragma once
// Binary-tree maps on one base: TTreeMap (a plain search tree ordered by the key's
// hash, then the key), TTreapMap (random priorities, repeatable from run to run),
// TSplayMap (top-down splaying; every lookup reshapes the tree) and TAVLMap
// (height-balanced). A sentinel node stands for every missing child and is the end
// marker; there are no parent links, and walks keep their ancestors on a stack. No
// duplicates; keys cannot change in place.
#include "Containers/Allocators.h"
#include "Containers/Maps.h"
#include <cstdint>
/// A stack of node addresses whose cells come from its own allocator.
class TPStack
{
public:
    TPStack() = default;
    ~TPStack() { Clear(); }
    TPStack(const TPStack &) = delete;
    TPStack &operator=(const TPStack &) = delete;
    void Push(void *node);
    void *Pop();
    void Clear();
    int Count() const { return FCount; }

private:
    struct Cell
    {
        Cell *Link;
        void *Node;
    };
    TAllocator FCells { sizeof(Cell) };
    Cell *FTop = nullptr;
    int FCount = 0;
};
class TAbstractTree : public TMap
{
public:
    TAbstractTree();
    ~TAbstractTree() override;
    int Capacity() const override { return -1; }
    /// Round(log2(n / 4) × n × 100 / D), D the sum of the node depths; 100 while D is 0.
    int UsagePercent() override;
    void SetCapacity(int) override { }
    void SetDuplicates(bool) override { }
    void Clear() override;
    /// Removes the entry by its key; node becomes the sentinel.
    void Delete(TMapNode &node) override;
    /// A plain descent by the comparison function.
    bool Find(const TVarRec &key, TMapNode &node) override;
    bool FindNext(const TVarRec &key, TMapNode &node) override;
    TMapNode First() override;
    TMapNode Last() override;
    TMapNode Next() override;
    TMapNode Prior() override;
    void SetEnd(TMapNode &node) const override { node = reinterpret_cast<TMapNode>(FSentinel); }
    bool IsValid(TMapNode node) const override { return node && N(node) != FSentinel; }
    // The shape of the tree, for checks: the root, the children (the end marker for a
    // missing one) and the kind's 32-bit field (hash, priority or balance).
    TMapNode Root() const { return reinterpret_cast<TMapNode>(FRoot); }
    TMapNode LeftOf(TMapNode node) const { return reinterpret_cast<TMapNode>(N(node)->Left); }
    TMapNode RightOf(TMapNode node) const { return reinterpret_cast<TMapNode>(N(node)->Right); }
    uint32_t FieldOf(TMapNode node) const { return N(node)->Field; }

protected:
    struct Node : TMapEntry
    {
        Node *Left;
        Node *Right;
        uint32_t Field; // hash (TTreeMap), priority (TTreapMap), balance (TAVLMap)
    };
    static Node *N(TMapNode node) { return reinterpret_cast<Node *>(node); }
    /// The kind checks, then the kind's own insert.
    TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy) final;
    TMapEntry &EntryOf(TMapNode node) const override { return *N(node); }
    /// Inserts by the kind's rules; returns the node that holds the key.
    virtual Node *DoInsert(const TVarRec &key, const TVarRec &datum, bool copy) = 0;
    /// Order of a key against a node for walks that restart from a node.
    virtual int CompareToNode(const Node *probe, const Node *node) const;
    Node *NewNode(const TVarRec &key, const TVarRec &datum, bool copy);
    /// Returns an unlinked node whose values it still owns to the allocator.
    void FreeNode(Node *node);
    /// Moves the key and datum of from into to, whose own values are released.
    void MoveValues(Node *to, Node *from);
    /// The link that holds the key's node, or the sentinel where it would hang.
    Node **LinkTo(const TVarRec &key);
    static void RotateRight(Node *&top);
    static void RotateLeft(Node *&top);
    TAllocator FNodes { sizeof(Node) };
    Node *FSentinel;
    Node *FRoot;

private:
    void PushSpine(Node *node, bool forward);
    void RestartFrom(Node *node, bool forward);
    TMapNode Step(bool forward);
    TPStack FStack;
    Node *FWalked = nullptr; // the node the walk returned last
    bool FForward = true;
};
class TTreeMap : public TAbstractTree
{
public:
    ~TTreeMap() override = default;
    bool Find(const TVarRec &key, TMapNode &node) override;
    void Remove(const TVarRec &key) override;

protected:
    QString ClassName() const override { return QStringLiteral("TTreeMap"); }
    Node *DoInsert(const TVarRec &key, const TVarRec &datum, bool copy) override;
    int CompareToNode(const Node *probe, const Node *node) const override;

private:
    int Order(uint32_t hash, const TVarRec &key, const Node *node) const;
};
class TTreapMap : public TAbstractTree
{
public:
    TTreapMap();
    ~TTreapMap() override = default;
    void Remove(const TVarRec &key) override;

protected:
    QString ClassName() const override { return QStringLiteral("TTreapMap"); }
    Node *DoInsert(const TVarRec &key, const TVarRec &datum, bool copy) override;

private:
    Node *InsertAt(Node *&top, const TVarRec &key, const TVarRec &datum, bool copy);
    uint32_t NextPriority();
    uint32_t FSeed = 1; // the Park–Miller generator, seeded alike in every run
};
class TSplayMap : public TAbstractTree
{
public:
    TSplayMap();
    ~TSplayMap() override;
    /// A found key becomes the root.
    bool Find(const TVarRec &key, TMapNode &node) override;
    void Remove(const TVarRec &key) override;

protected:
    QString ClassName() const override { return QStringLiteral("TSplayMap"); }
    Node *DoInsert(const TVarRec &key, const TVarRec &datum, bool copy) override;

private:
    void Splay(const TVarRec &key);
    Node *FHeader;
};
class TAVLMap : public TAbstractTree
{
public:
    ~TAVLMap() override = default;
    /// A node with two children takes the values of its successor and of its
    /// predecessor in turn.
    void Remove(const TVarRec &key) override;

protected:
    QString ClassName() const override { return QStringLiteral("TAVLMap"); }
    Node *DoInsert(const TVarRec &key, const TVarRec &datum, bool copy) override;

private:
    Node *InsertAt(Node *&p, const TVarRec &key, const TVarRec &datum, bool copy, bool &grown);
    bool RemoveAt(Node *&p, const TVarRec &key, bool &shrunk);
    void RemoveExtreme(Node *&p, Node *target, bool largest, bool &shrunk);
    /// Rebalances p after its left (or right) subtree grew or shrank.
    static void Grown(Node *&p, bool left, bool &grown);
    static void Shrunk(Node *&p, bool left, bool &shrunk);
    bool FAlternate = false;
};