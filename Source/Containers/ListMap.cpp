/*
 * New entries go in front and searches run from FHead towards FTail, so Find meets the newest of
 * several equal keys first. Searches and the stepping methods share FCursor, so a Find in the
 * middle of an iteration moves it.
 */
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
    Node *n = NewEntry<Node>(FNodes, key, datum, copy);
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

void TListMap::Clear()
{
    // The link is read before Dispose, since the node's memory is given back there.
    for (Node *n = FHead; n;) {
        Node *next = n->Next;
        ReleaseEntry(*n);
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
    // A missing neighbour means the node is at an end, so FHead or FTail takes over the link
    // instead.
    Node *n = N(node);
    if (!n)
        return;
    (n->Prev ? n->Prev->Next : FHead) = n->Next;
    (n->Next ? n->Next->Prev : FTail) = n->Prev;
    ReleaseEntry(*n);
    FNodes.Dispose(n);
    --FCount;
    // Deleting the entry under the cursor ends an iteration: Next and Prior then return 0.
    if (FCursor == node)
        FCursor = 0;
    node = 0;
}

bool TListMap::Search(Node *from, const TVarRec &key, TMapNode &node)
{
    Node *n = from;
    while (n && FCompare(n->Key, key) != 0)
        n = n->Next;
    // A miss also clears FCursor, so a following FindNext fails rather than starting over at the
    // head.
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
