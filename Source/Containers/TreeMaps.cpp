/*
 * Stores key and datum entries in four kinds of binary search tree and walks them in order. Add
 * checks the values and hands them to the kind's DoInsert. As nodes do not know their parents, the
 * code descends with a reference to the link that holds the current node and rewrites that link,
 * whereas TSplayMap brings the wanted key to the root and works there. First or Last starts a
 * walk, and FStack keeps the nodes still to come, so the tree must keep its shape between steps.
 */
#include "Containers/TreeMaps.h"

#include <cmath>
#include <vector>

// --- TPStack ----------------------------------------------------------------------

void TPStack::Push(void *node)
{
    auto *cell = static_cast<Cell *>(FCells.New());
    cell->Node = node;
    cell->Link = FTop;
    FTop = cell;
    ++FCount;
}

void *TPStack::Pop()
{
    Cell *cell = FTop;
    // An empty stack answers null, which Step reads as the end of a walk, so a null address must
    // not be pushed.
    if (!cell)
        return nullptr;
    FTop = cell->Link;
    void *node = cell->Node;
    FCells.Dispose(cell);
    --FCount;
    return node;
}

void TPStack::Clear()
{
    // Popping gives each cell back to FCells and brings FCount to 0; resetting FTop alone would
    // not.
    while (FTop)
        Pop();
}

// --- TAbstractTree ----------------------------------------------------------------

namespace {
// Balances of the AVL tree.
constexpr uint32_t LeftHigher = 0;
// Both subtrees are equally high. The other two values name the side that is one level higher; no
// larger difference outlasts an insert or removal.
constexpr uint32_t Even = 1;
constexpr uint32_t RightHigher = 2;
} // namespace

TAbstractTree::TAbstractTree()
{
    FSentinel = static_cast<Node *>(FNodes.New());
    FSentinel->Key = TVarRec();
    FSentinel->Datum = TVarRec();
    // Linked to itself, so the children of a missing child can be read without a test.
    FSentinel->Left = FSentinel->Right = FSentinel;
    FSentinel->Field = 0xFFFFFFFFu; // the largest priority: the sentinel never rises
    FRoot = FSentinel;
    FCursor = reinterpret_cast<TMapNode>(FSentinel);
}

TAbstractTree::~TAbstractTree()
{
    // The entries go first, because Clear recognises missing children by the sentinel's address.
    // The sentinel is not in FCount and goes straight to the allocator.
    Clear();
    FNodes.Dispose(FSentinel);
}

// The caller still has to set Field and hang the node in the tree. FCount rises here, so an insert
// that finds its key present leaves the count alone.
TAbstractTree::Node *TAbstractTree::NewNode(const TVarRec &key, const TVarRec &datum, bool copy)
{
    Node *n = NewEntry<Node>(FNodes, key, datum, copy);
    n->Left = n->Right = FSentinel;
    n->Field = 0;
    ++FCount;
    return n;
}

// Neither the parent's link nor the children are touched, so unlink first, or the tree keeps an
// address the allocator has taken back.
void TAbstractTree::FreeNode(Node *node)
{
    ReleaseEntry(*node);
    FNodes.Dispose(node);
    --FCount;
}

// Only the two records are copied, so afterwards both nodes name the same values. The caller must
// return from with FNodes.Dispose and lower FCount itself; FreeNode would release what to now
// owns. Field is not moved.
void TAbstractTree::MoveValues(Node *to, Node *from)
{
    ReleaseEntry(*to);
    to->Key = from->Key;
    to->Datum = from->Datum;
}

// top is the very link that holds the subtree, so the last assignment hangs the risen child in
// place. With 5 on top, 3 on its left and 4 right of 3, the result is 3 on top, 5 on its right and
// 4 left of 5. The left child must be a real node.
void TAbstractTree::RotateRight(Node *&top)
{
    Node *l = top->Left;
    top->Left = l->Right;
    l->Right = top;
    top = l;
}

// The mirror image, which needs a real right child.
void TAbstractTree::RotateLeft(Node *&top)
{
    Node *r = top->Right;
    top->Right = r->Left;
    r->Left = top;
    top = r;
}

TMapNode TAbstractTree::Add(const TVarRec &key, const TVarRec &datum, bool copy)
{
    CheckKey(key);
    CheckDatum(datum);
    return reinterpret_cast<TMapNode>(DoInsert(key, datum, copy));
}

void TAbstractTree::Clear()
{
    FStack.Clear();
    // A list instead of recursion, so a tree degenerated to a chain cannot exhaust the call stack.
    // Children are noted before their node is freed.
    std::vector<Node *> pending;
    if (FRoot != FSentinel)
        pending.push_back(FRoot);
    while (!pending.empty()) {
        Node *n = pending.back();
        pending.pop_back();
        if (n->Left != FSentinel)
            pending.push_back(n->Left);
        if (n->Right != FSentinel)
            pending.push_back(n->Right);
        FreeNode(n);
    }
    FRoot = FSentinel;
    FCount = 0;
    FWalked = nullptr;
    FCursor = reinterpret_cast<TMapNode>(FSentinel);
    ForgetKinds();
}

// Removal goes by key because a node has no way to its parent. TTreeMap and TAVLMap may move a
// neighbour's entry into this node and dispose of the neighbour's, so look up other handles again
// afterwards.
void TAbstractTree::Delete(TMapNode &node)
{
    if (IsValid(node)) {
        // The node's own key may be released during the removal; the search goes on
        // with this reference only until the node is found and unlinked.
        const TVarRec key = N(node)->Key;
        Remove(key);
    }
    node = reinterpret_cast<TMapNode>(FSentinel);
}

bool TAbstractTree::Find(const TVarRec &key, TMapNode &node)
{
    CheckKey(key);
    Node **link = LinkTo(key);
    node = reinterpret_cast<TMapNode>(*link);
    return *link != FSentinel;
}

// For an empty tree the result is the address of FRoot. The descent goes by FCompare alone, so it
// does not suit TTreeMap, where the hash comes first.
TAbstractTree::Node **TAbstractTree::LinkTo(const TVarRec &key)
{
    Node **link = &FRoot;
    while (*link != FSentinel) {
        const int c = FCompare(key, (*link)->Key);
        if (c == 0)
            break;
        link = c < 0 ? &(*link)->Left : &(*link)->Right;
    }
    return link;
}

bool TAbstractTree::FindNext(const TVarRec &, TMapNode &node)
{
    node = reinterpret_cast<TMapNode>(FSentinel);
    return false;
}

int TAbstractTree::CompareToNode(const Node *probe, const Node *node) const
{
    return FCompare(probe->Key, node->Key);
}

// Leaves the nearest entry on top: going forward from 4, with 2 and 1 down its left side, pushes
// 4, 2, 1, and 1 comes out first.
void TAbstractTree::PushSpine(Node *node, bool forward)
{
    for (; node != FSentinel; node = forward ? node->Left : node->Right)
        FStack.Push(node);
}

// Rebuilds the stack so that the next step leaves node in the given direction.
void TAbstractTree::RestartFrom(Node *node, bool forward)
{
    FStack.Clear();
    for (Node *n = FRoot; n != FSentinel;) {
        const int c = CompareToNode(node, n);
        if (c == 0) {
            PushSpine(forward ? n->Right : n->Left, forward);
            break;
        }
        // An ancestor is still to come only if the path leaves it on the side already walked. With
        // 4 over 2 and 6, and 3 right of 2, restarting forward from 3 pushes 4 and passes over 2,
        // so the next step gives 4.
        if ((c < 0) == forward)
            FStack.Push(n);
        n = c < 0 ? n->Left : n->Right;
    }
}

// After popping an entry, stacks the spine of its subtree on the far side, which must come before
// the waiting ancestors. Passing the end clears FWalked and leaves the stack empty, so steps
// either way give the end marker until First or Last starts anew.
TMapNode TAbstractTree::Step(bool forward)
{
    auto *n = static_cast<Node *>(FStack.Pop());
    if (!n) {
        FWalked = nullptr;
        return FCursor = reinterpret_cast<TMapNode>(FSentinel);
    }
    PushSpine(forward ? n->Right : n->Left, forward);
    FWalked = n;
    FForward = forward;
    return FCursor = reinterpret_cast<TMapNode>(n);
}

TMapNode TAbstractTree::First()
{
    FStack.Clear();
    PushSpine(FRoot, true);
    return Step(true);
}

TMapNode TAbstractTree::Last()
{
    FStack.Clear();
    PushSpine(FRoot, false);
    return Step(false);
}

TMapNode TAbstractTree::Next()
{
    // The stack serves one direction only: after a backward step it holds the entries before
    // FWalked and must be rebuilt.
    if (FWalked && !FForward)
        RestartFrom(FWalked, true);
    return Step(true);
}

TMapNode TAbstractTree::Prior()
{
    if (FWalked && FForward)
        RestartFrom(FWalked, false);
    return Step(false);
}

// The root has depth 0. A full tree of 15 nodes has D = 2 + 8 + 24 = 34 and gives log2(3.75) ×
// 1500 / 34, rounded to 84.
int TAbstractTree::UsagePercent()
{
    double depthSum = 0;
    std::vector<std::pair<Node *, int>> pending;
    if (FRoot != FSentinel)
        pending.emplace_back(FRoot, 0);
    while (!pending.empty()) {
        const auto [n, depth] = pending.back();
        pending.pop_back();
        depthSum += depth;
        if (n->Left != FSentinel)
            pending.emplace_back(n->Left, depth + 1);
        if (n->Right != FSentinel)
            pending.emplace_back(n->Right, depth + 1);
    }
    // An empty tree or a lone root, where the formula would divide by zero.
    if (depthSum == 0)
        return 100;
    const double n = FCount;
    return int(std::lround(std::log2(n / 4) * n * 100 / depthSum));
}

// --- TTreeMap ---------------------------------------------------------------------

int TTreeMap::Order(uint32_t hash, const TVarRec &key, const Node *node) const
{
    // Keys are compared only when the hashes are equal, so a walk runs in hash order, not key
    // order.
    if (hash != node->Field)
        return hash < node->Field ? -1 : 1;
    return FCompare(key, node->Key);
}

int TTreeMap::CompareToNode(const Node *probe, const Node *node) const
{
    return Order(probe->Field, probe->Key, node);
}

TAbstractTree::Node *TTreeMap::DoInsert(const TVarRec &key, const TVarRec &datum, bool copy)
{
    const uint32_t hash = FHash(key);
    Node **link = &FRoot;
    while (*link != FSentinel) {
        Node *n = *link;
        const int c = Order(hash, key, n);
        if (c == 0) {
            ApplyKeyPolicy(n->Datum, key, datum, copy);
            return n;
        }
        link = c < 0 ? &n->Left : &n->Right;
    }
    Node *n = NewNode(key, datum, copy);
    n->Field = hash;
    *link = n;
    return n;
}

// Replaces the base descent, which compares keys alone and would take wrong turns in a tree
// ordered by hash.
bool TTreeMap::Find(const TVarRec &key, TMapNode &node)
{
    CheckKey(key);
    const uint32_t hash = FHash(key);
    Node *n = FRoot;
    while (n != FSentinel) {
        const int c = Order(hash, key, n);
        if (c == 0)
            break;
        n = c < 0 ? n->Left : n->Right;
    }
    node = reinterpret_cast<TMapNode>(n);
    return n != FSentinel;
}

void TTreeMap::Remove(const TVarRec &key)
{
    CheckKey(key);
    const uint32_t hash = FHash(key);
    Node **link = &FRoot;
    while (*link != FSentinel) {
        const int c = Order(hash, key, *link);
        if (c == 0)
            break;
        link = c < 0 ? &(*link)->Left : &(*link)->Right;
    }
    Node *n = *link;
    if (n == FSentinel)
        return;
    // With at most one child the other side, possibly the sentinel, takes the node's place.
    if (n->Left == FSentinel || n->Right == FSentinel) {
        *link = n->Left == FSentinel ? n->Right : n->Left;
        FreeNode(n);
        return;
    }
    // Two children: the successor's entry moves into this node and its node goes.
    Node **successorLink = &n->Right;
    // The leftmost node on the right has no left child, so its right subtree can fill the gap it
    // leaves.
    while ((*successorLink)->Left != FSentinel)
        successorLink = &(*successorLink)->Left;
    Node *successor = *successorLink;
    *successorLink = successor->Right;
    MoveValues(n, successor);
    // The hash must follow its key, or later searches would turn the wrong way here.
    n->Field = successor->Field;
    FNodes.Dispose(successor);
    --FCount;
}

// --- TTreapMap --------------------------------------------------------------------

TTreapMap::TTreapMap() = default;

// From seed 1 the priorities run 16807, 282475249 and so on. The product needs 64 bits. Results
// stay within 1 to 2^31 − 2, so they are below the sentinel's priority.
uint32_t TTreapMap::NextPriority()
{
    // Park–Miller minimal standard: 16807 × seed mod (2^31 − 1).
    FSeed = uint32_t((uint64_t(FSeed) * 16807u) % 2147483647u);
    return FSeed;
}

// Hangs the new leaf by key; on the way back each level rotates it up while its priority is
// smaller than its parent's, so the smallest priority sits at the root. Rotations change links,
// not addresses, so result stays valid.
TAbstractTree::Node *TTreapMap::InsertAt(Node *&top, const TVarRec &key, const TVarRec &datum, bool copy)
{
    if (top == FSentinel) {
        top = NewNode(key, datum, copy);
        top->Field = NextPriority();
        return top;
    }
    const int c = FCompare(key, top->Key);
    if (c == 0) {
        ApplyKeyPolicy(top->Datum, key, datum, copy);
        return top;
    }
    Node *result;
    if (c < 0) {
        result = InsertAt(top->Left, key, datum, copy);
        if (top->Left->Field < top->Field)
            RotateRight(top);
    } else {
        result = InsertAt(top->Right, key, datum, copy);
        if (top->Right->Field < top->Field)
            RotateLeft(top);
    }
    return result;
}

TAbstractTree::Node *TTreapMap::DoInsert(const TVarRec &key, const TVarRec &datum, bool copy)
{
    return InsertAt(FRoot, key, datum, copy);
}

void TTreapMap::Remove(const TVarRec &key)
{
    CheckKey(key);
    Node **link = LinkTo(key);
    Node *n = *link;
    if (n == FSentinel)
        return;
    // The child of smaller priority rises until the node is a leaf.
    while (n->Left != FSentinel || n->Right != FSentinel) {
        // A missing child has the sentinel's priority, the largest, so a lone child is the one
        // that rises.
        if (n->Left->Field < n->Right->Field) {
            RotateRight(*link);
            // The rotation has put n to the right of the risen child, and link follows it there.
            link = &(*link)->Right;
        } else {
            RotateLeft(*link);
            link = &(*link)->Left;
        }
    }
    *link = FSentinel;
    FreeNode(n);
}

// --- TSplayMap --------------------------------------------------------------------

TSplayMap::TSplayMap()
{
    // A scratch node outside the tree and FCount; its links collect the two side trees while Splay
    // runs.
    FHeader = static_cast<Node *>(FNodes.New());
    FHeader->Key = TVarRec();
    FHeader->Datum = TVarRec();
    FHeader->Left = FHeader->Right = FSentinel;
}

TSplayMap::~TSplayMap()
{
    Clear();
    FNodes.Dispose(FHeader);
}

// Goes down once, parting the tree into entries below and above the key, and joins them under the
// last node reached. That node holds the key or, if it is missing, a direct neighbour in order, so
// the caller has to compare.
void TSplayMap::Splay(const TVarRec &key)
{
    FHeader->Left = FHeader->Right = FSentinel;
    Node *l = FHeader; // its Right gathers the left tree
    Node *r = FHeader; // its Left gathers the right tree
    FSentinel->Key = key; // every descent stops at the sentinel
    Node *t = FRoot;
    for (;;) {
        const int c = FCompare(key, t->Key);
        if (c < 0) {
            // Two steps the same way: rotating the pair first shortens the path. A missing child
            // compares equal through the borrowed key and causes no rotation.
            if (FCompare(key, t->Left->Key) < 0)
                RotateRight(t);
            if (t->Left == FSentinel)
                break;
            // t and its right subtree lie above the key; r marks where the next such piece will
            // hang.
            r->Left = t;
            r = t;
            t = t->Left;
        } else if (c > 0) {
            if (FCompare(key, t->Right->Key) > 0)
                RotateLeft(t);
            if (t->Right == FSentinel)
                break;
            l->Right = t;
            l = t;
            t = t->Right;
        } else {
            break;
        }
    }
    // t's own subtrees must be stored in the side trees before the header's links replace them. If
    // a side gathered nothing, l or r is still FHeader and t gets its own subtree back.
    l->Right = t->Left;
    r->Left = t->Right;
    t->Left = FHeader->Right;
    t->Right = FHeader->Left;
    FRoot = t;
    FSentinel->Key = TVarRec();
    FSentinel->Left = FSentinel->Right = FSentinel;
}

bool TSplayMap::Find(const TVarRec &key, TMapNode &node)
{
    CheckKey(key);
    node = reinterpret_cast<TMapNode>(FSentinel);
    if (FRoot == FSentinel)
        return false;
    // A miss reshapes the tree too, and DoInsert relies on that.
    Splay(key);
    if (FCompare(FRoot->Key, key) != 0)
        return false;
    node = reinterpret_cast<TMapNode>(FRoot);
    return true;
}

TAbstractTree::Node *TSplayMap::DoInsert(const TVarRec &key, const TVarRec &datum, bool copy)
{
    TMapNode found;
    if (Find(key, found)) {
        ApplyKeyPolicy(FRoot->Datum, key, datum, copy);
        return FRoot;
    }
    Node *n = NewNode(key, datum, copy);
    if (FRoot != FSentinel) {
        // The failed Find has splayed the key's neighbour to the root.
        if (FCompare(key, FRoot->Key) < 0) {
            // The root is the next larger entry, so its whole left subtree lies below the key and
            // passes to n. The root's link is then cut, or the subtree would hang in two places.
            n->Left = FRoot->Left;
            n->Right = FRoot;
            FRoot->Left = FSentinel;
        } else {
            n->Right = FRoot->Right;
            n->Left = FRoot;
            FRoot->Right = FSentinel;
        }
    }
    FRoot = n;
    return n;
}

void TSplayMap::Remove(const TVarRec &key)
{
    TMapNode found;
    if (!Find(key, found))
        return;
    Node *t = FRoot;
    if (t->Left == FSentinel) {
        FRoot = t->Right;
    } else {
        // Splaying the left subtree for a larger key lifts its largest key to the top,
        // which then has no right child.
        FRoot = t->Left;
        Splay(key);
        FRoot->Right = t->Right;
    }
    // Freed last, because in a call from Delete the key still refers to this node's value.
    FreeNode(t);
}

// --- TAVLMap ----------------------------------------------------------------------

TAbstractTree::Node *TAVLMap::DoInsert(const TVarRec &key, const TVarRec &datum, bool copy)
{
    bool grown = false;
    return InsertAt(FRoot, key, datum, copy, grown);
}

// grown tells the caller that the subtree below its link became one level higher; rebalancing goes
// upward until a level absorbs it.
TAbstractTree::Node *TAVLMap::InsertAt(
    Node *&p, const TVarRec &key, const TVarRec &datum, bool copy, bool &grown)
{
    if (p == FSentinel) {
        p = NewNode(key, datum, copy);
        p->Field = Even;
        grown = true;
        return p;
    }
    const int c = FCompare(key, p->Key);
    if (c == 0) {
        grown = false;
        ApplyKeyPolicy(p->Datum, key, datum, copy);
        return p;
    }
    Node *result;
    if (c < 0) {
        result = InsertAt(p->Left, key, datum, copy, grown);
        if (grown)
            Grown(p, true, grown);
    } else {
        result = InsertAt(p->Right, key, datum, copy, grown);
        if (grown)
            Grown(p, false, grown);
    }
    return result;
}

// near is the side that grew; member pointers let one body serve both mirror images. A far-heavy
// node becomes even and absorbs the growth, while an even one becomes near-heavy and passes it on
// with grown still true.
void TAVLMap::Grown(Node *&p, bool left, bool &grown)
{
    Node *Node::*const near = left ? &Node::Left : &Node::Right;
    Node *Node::*const far = left ? &Node::Right : &Node::Left;
    const uint32_t nearHigher = left ? LeftHigher : RightHigher;
    const uint32_t farHigher = left ? RightHigher : LeftHigher;
    if (p->Field == farHigher) {
        p->Field = Even;
        grown = false;
        return;
    }
    if (p->Field == Even) {
        p->Field = nearHigher;
        return;
    }
    Node *c = p->*near;
    // Inserting 3, 2, 1 comes here with p = 3 and c = 2, and 2 rises above 1 and 3. Inserting 3,
    // 1, 2 takes the other branch, where 2 rises as n.
    if (c->Field == nearHigher) { // single rotation
        p->*near = c->*far;
        c->*far = p;
        p->Field = Even;
        p = c;
    } else { // double rotation through the child's inner grandchild
        Node *n = c->*far;
        c->*far = n->*near;
        n->*near = c;
        p->*near = n->*far;
        n->*far = p;
        // p and c share n's subtrees. If n leaned near, its shorter far subtree went to p, which
        // now leans far; if it leaned far, c leans near.
        p->Field = n->Field == nearHigher ? farHigher : Even;
        c->Field = n->Field == farHigher ? nearHigher : Even;
        p = n;
    }
    // The subtree is as high as before the insert, so nothing above it changes.
    p->Field = Even;
    grown = false;
}

// Here near is the side that lost a level. A near-heavy node becomes even but lower, so shrunk
// stays true; an even node keeps its height and ends the work.
void TAVLMap::Shrunk(Node *&p, bool left, bool &shrunk)
{
    Node *Node::*const near = left ? &Node::Left : &Node::Right;
    Node *Node::*const far = left ? &Node::Right : &Node::Left;
    const uint32_t nearHigher = left ? LeftHigher : RightHigher;
    const uint32_t farHigher = left ? RightHigher : LeftHigher;
    if (p->Field == nearHigher) {
        p->Field = Even;
        return;
    }
    if (p->Field == Even) {
        p->Field = farHigher;
        shrunk = false;
        return;
    }
    Node *c = p->*far;
    if (c->Field == Even || c->Field == farHigher) { // single rotation
        // Take 1 away from 2, which has 4 on its right with 3 and 5 below: 4 rises, 2 keeps 3 on
        // its right, and the height is still three levels. With a far-heavy c the subtree loses a
        // level and shrunk stays true.
        const bool even = c->Field == Even;
        p->*far = c->*near;
        c->*near = p;
        p->Field = even ? farHigher : Even;
        c->Field = even ? nearHigher : Even;
        p = c;
        if (even)
            shrunk = false; // the height stays
    } else { // double rotation through the child's inner grandchild
        Node *n = c->*near;
        c->*near = n->*far;
        n->*far = c;
        p->*far = n->*near;
        n->*near = p;
        p->Field = n->Field == farHigher ? nearHigher : Even;
        c->Field = n->Field == nearHigher ? farHigher : Even;
        n->Field = Even;
        p = n;
    }
}

void TAVLMap::Remove(const TVarRec &key)
{
    CheckKey(key);
    bool shrunk = false;
    RemoveAt(FRoot, key, shrunk);
}

// Unlinks the largest (or smallest) node below p and moves its entry into target.
void TAVLMap::RemoveExtreme(Node *&p, Node *target, bool largest, bool &shrunk)
{
    Node *&next = largest ? p->Right : p->Left;
    if (next != FSentinel) {
        RemoveExtreme(next, target, largest, shrunk);
        if (shrunk)
            Shrunk(p, !largest, shrunk);
        return;
    }
    Node *extreme = p;
    // Nothing lies further out, so the inner child or the sentinel moves up.
    p = largest ? p->Left : p->Right;
    shrunk = true;
    // The target keeps its Field: a balance belongs to the place in the tree, unlike the hash in
    // TTreeMap, which moves with the key.
    MoveValues(target, extreme);
    FNodes.Dispose(extreme);
    --FCount;
}

bool TAVLMap::RemoveAt(Node *&p, const TVarRec &key, bool &shrunk)
{
    if (p == FSentinel) {
        shrunk = false;
        return false;
    }
    const int c = FCompare(key, p->Key);
    if (c != 0) {
        const bool found = RemoveAt(c < 0 ? p->Left : p->Right, key, shrunk);
        if (shrunk)
            Shrunk(p, c < 0, shrunk);
        return found;
    }
    Node *n = p;
    if (n->Right == FSentinel || n->Left == FSentinel) {
        p = n->Right == FSentinel ? n->Left : n->Right;
        shrunk = true;
        FreeNode(n);
        return true;
    }
    // Starting from false, the first such removal takes the smallest entry on the right, the
    // second the largest on the left, and so on, so the shape depends on earlier removals.
    FAlternate = !FAlternate;
    if (!FAlternate) {
        RemoveExtreme(n->Left, n, true, shrunk);
        if (shrunk)
            Shrunk(p, true, shrunk);
    } else {
        RemoveExtreme(n->Right, n, false, shrunk);
        if (shrunk)
            Shrunk(p, false, shrunk);
    }
    return true;
}
