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
    TMapNode Insert(const TVarRec &key, const TVarRec &datum) override;
    TMapNode InsertRaw(const TVarRec &key, const TVarRec &datum) override;
    void Clear() override;
    void Delete(TMapNode &node) override;
    void Remove(const TVarRec &key) override;
    void RemoveDatum(const TVarRec &datum) override;
    bool Find(const TVarRec &key, TMapNode &node) override;
    bool FindNext(const TVarRec &key, TMapNode &node) override;
    void GetKey(TMapNode node, TVarRec &key) const override { key = At(node)->Key; }
    void GetDatum(TMapNode node, TVarRec &datum) const override { datum = At(node)->Datum; }
    /// Allowed in either mode; in sorted mode a new key can break the order.
    void SetKeyRaw(TMapNode node, const TVarRec &key) override;
    void SetKey(TMapNode node, const TVarRec &key) override;
    void SetDatumRaw(TMapNode node, const TVarRec &datum) override;
    void SetDatum(TMapNode node, const TVarRec &datum) override;

    /// Sorts an unsorted map by its keys.
    virtual void Sort();
    bool Sorted() const { return FSorted; }

protected:
    QString ClassName() const override { return QStringLiteral("THATMap"); }

private:
    struct Node
    {
        TVarRec Key;
        TVarRec Datum;
    };
    Node *At(TMapNode index) const { return static_cast<Node *>(FList.Get(int(index))); }
    const TVarRec &KeyAt(int index) const { return At(index)->Key; }
    TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy);
    void QuickSort(int lo, int hi);
    void InsertionSort(int lo, int hi);

    TAllocator FNodes { sizeof(Node) };
    THATList FList;
    bool FSorted = false;
};
