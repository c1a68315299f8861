#pragma once
// A map whose entries a hashed array tree list holds in order: unsorted with
// duplicates (the default; appends without searching) or sorted without them.
#include "Containers/Allocators.h"
#include "Containers/HATList.h"
#include "Containers/Maps.h"

class THATMap : public TIndexedMap
{
public:
    THATMap();
    ~THATMap() override;

    int Capacity() const override { return FList.Capacity(); }
    int UsagePercent() override { return FList.UsagePercent(); }
    /// Turning duplicates off sorts the entries and keeps them sorted from then on.
    void SetDuplicates(bool allow) override;
    void SetCapacity(int n) override { FList.SetCapacity(n); }
    void Clear() override;
    void Delete(TMapNode &node) override;
    bool Find(const TVarRec &key, TMapNode &node) override;
    bool FindNext(const TVarRec &key, TMapNode &node) override;

    /// Sorts an unsorted map by its keys.
    virtual void Sort();
    bool Sorted() const { return FSorted; }

protected:
    QString ClassName() const override { return QStringLiteral("THATMap"); }
    /// Unsorted: appended without a search; sorted: at its place.
    TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy) override;
    TMapEntry &EntryOf(TMapNode node) const override { return *At(node); }
    /// In either mode; in sorted mode a new key can break the order.
    bool KeysReplaceable() const override { return true; }

private:
    using Node = TMapEntry;
    Node *At(TMapNode index) const { return static_cast<Node *>(FList.Get(int(index))); }
    const TVarRec &KeyAt(int index) const { return At(index)->Key; }
    void QuickSort(int lo, int hi);
    void InsertionSort(int lo, int hi);

    TAllocator FNodes { sizeof(Node) };
    THATList FList;
    bool FSorted = false;
};
