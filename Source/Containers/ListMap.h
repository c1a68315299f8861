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
    TMapNode Insert(const TVarRec &key, const TVarRec &datum) override;
    TMapNode InsertRaw(const TVarRec &key, const TVarRec &datum) override;
    void Clear() override;
    void Delete(TMapNode &node) override;
    void Remove(const TVarRec &key) override;
    void RemoveDatum(const TVarRec &datum) override;
    bool Find(const TVarRec &key, TMapNode &node) override;
    bool FindNext(const TVarRec &key, TMapNode &node) override;
    TMapNode First() override;
    TMapNode Last() override;
    TMapNode Next() override;
    TMapNode Prior() override;
    void GetKey(TMapNode node, TVarRec &key) const override;
    void GetDatum(TMapNode node, TVarRec &datum) const override;
    void SetEnd(TMapNode &node) const override { node = 0; }
    void SetKeyRaw(TMapNode node, const TVarRec &key) override;
    void SetKey(TMapNode node, const TVarRec &key) override;
    void SetDatumRaw(TMapNode node, const TVarRec &datum) override;
    void SetDatum(TMapNode node, const TVarRec &datum) override;
    bool IsValid(TMapNode node) const override { return node != 0; }

protected:
    QString ClassName() const override { return QStringLiteral("TListMap"); }

private:
    struct Node
    {
        TVarRec Key;
        TVarRec Datum;
        Node *Prev;
        Node *Next;
    };
    static Node *N(TMapNode node) { return reinterpret_cast<Node *>(node); }
    TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy);
    bool Search(Node *from, const TVarRec &key, TMapNode &node);

    TAllocator FNodes { sizeof(Node) };
    Node *FHead = nullptr;
    Node *FTail = nullptr;
};
