#pragma once
// A map as a doubly linked list in insertion order, newest first: linear search,
// duplicates always allowed.
#include "Containers/Allocators.h"
#include "Containers/Maps.h"

class TListMap : public TMap
{
public:
    TListMap();
    ~TListMap() override;

    int Capacity() const override { return -1; }
    void SetCapacity(int) override { }
    void SetDuplicates(bool) override { }
    void Clear() override;
    void Delete(TMapNode &node) override;
    bool Find(const TVarRec &key, TMapNode &node) override;
    bool FindNext(const TVarRec &key, TMapNode &node) override;
    TMapNode First() override;
    TMapNode Last() override;
    TMapNode Next() override;
    TMapNode Prior() override;
    void SetEnd(TMapNode &node) const override { node = 0; }
    bool IsValid(TMapNode node) const override { return node != 0; }

protected:
    QString ClassName() const override { return QStringLiteral("TListMap"); }
    /// In front, with no search and no kind check: a list map takes every pair.
    TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy) override;
    TMapEntry &EntryOf(TMapNode node) const override { return *N(node); }
    bool KeysReplaceable() const override { return true; }

private:
    struct Node : TMapEntry
    {
        Node *Prev;
        Node *Next;
    };
    static Node *N(TMapNode node) { return reinterpret_cast<Node *>(node); }
    bool Search(Node *from, const TVarRec &key, TMapNode &node);

    TAllocator FNodes { sizeof(Node) };
    Node *FHead = nullptr;
    Node *FTail = nullptr;
};
