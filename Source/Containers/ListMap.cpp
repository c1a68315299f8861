#include "Containers/ListMap.h"

TListMap::TListMap()
{
    FDuplicates = true;
}

TListMap::~TListMap()
{
    Clear();
}

TMapNode TListMap::Add(const TVarRec &key, const TVarRec &datum, bool copy)
{
    // No search and no kind check: a list map takes every pair.
    auto *n = static_cast<Node *>(FNodes.New());
    try {
        Store(n->Key, key, copy);
        Store(n->Datum, datum, copy);
    } catch (...) {
        if (copy)
            FreeVarRec(n->Key);
        FNodes.Dispose(n);
        throw;
    }
    n->Prev = nullptr;
    n->Next = FHead;
    if (FHead)
        FHead->Prev = n;
    else
        FTail = n;
    FHead = n;
    ++FCount;
    return reinterpret_cast<TMapNode>(n);
}

TMapNode TListMap::Insert(const TVarRec &key, const TVarRec &datum)
{
    return Add(key, datum, true);
}

TMapNode TListMap::InsertRaw(const TVarRec &key, const TVarRec &datum)
{
    return Add(key, datum, false);
}

void TListMap::Clear()
{
    for (Node *n = FHead; n;) {
        Node *next = n->Next;
        Release(n->Key);
        Release(n->Datum);
        FNodes.Dispose(n);
        n = next;
    }
    FHead = FTail = nullptr;
    FCount = 0;
    FCursor = 0;
    ForgetKinds();
}

void TListMap::Delete(TMapNode &node)
{
    Node *n = N(node);
    if (!n)
        return;
    (n->Prev ? n->Prev->Next : FHead) = n->Next;
    (n->Next ? n->Next->Prev : FTail) = n->Prev;
    Release(n->Key);
    Release(n->Datum);
    FNodes.Dispose(n);
    --FCount;
    if (FCursor == node)
        FCursor = 0;
    node = 0;
}

void TListMap::Remove(const TVarRec &key)
{
    TMapNode node;
    if (Find(key, node))
        Delete(node);
}

void TListMap::RemoveDatum(const TVarRec &datum)
{
    TMapNode node = FindDatum(datum);
    if (node)
        Delete(node);
}

bool TListMap::Search(Node *from, const TVarRec &key, TMapNode &node)
{
    Node *n = from;
    while (n && FCompare(n->Key, key) != 0)
        n = n->Next;
    node = FCursor = reinterpret_cast<TMapNode>(n);
    return n != nullptr;
}

bool TListMap::Find(const TVarRec &key, TMapNode &node)
{
    return Search(FHead, key, node);
}

bool TListMap::FindNext(const TVarRec &key, TMapNode &node)
{
    return Search(FCursor ? N(FCursor)->Next : nullptr, key, node);
}

TMapNode TListMap::First()
{
    return FCursor = reinterpret_cast<TMapNode>(FHead);
}

TMapNode TListMap::Last()
{
    return FCursor = reinterpret_cast<TMapNode>(FTail);
}

TMapNode TListMap::Next()
{
    return FCursor = FCursor ? reinterpret_cast<TMapNode>(N(FCursor)->Next) : 0;
}

TMapNode TListMap::Prior()
{
    return FCursor = FCursor ? reinterpret_cast<TMapNode>(N(FCursor)->Prev) : 0;
}

void TListMap::GetKey(TMapNode node, TVarRec &key) const
{
    key = N(node)->Key;
}

void TListMap::GetDatum(TMapNode node, TVarRec &datum) const
{
    datum = N(node)->Datum;
}

void TListMap::SetKeyRaw(TMapNode node, const TVarRec &key)
{
    ChangeKey(N(node)->Key, key, false);
}

void TListMap::SetKey(TMapNode node, const TVarRec &key)
{
    ChangeKey(N(node)->Key, key, true);
}

void TListMap::SetDatumRaw(TMapNode node, const TVarRec &datum)
{
    ChangeDatum(N(node)->Datum, datum, false);
}

void TListMap::SetDatum(TMapNode node, const TVarRec &datum)
{
    ChangeDatum(N(node)->Datum, datum, true);
}
