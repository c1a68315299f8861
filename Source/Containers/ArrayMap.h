#pragma once
// A map as one sorted array of (key, datum) pairs with binary search.
#include "Containers/Maps.h"

class TArrayMap : public TIndexedMap
{
public:
    TArrayMap() = default;
    ~TArrayMap() override;

    int Capacity() const override { return FCapacity; }
    /// Reallocates to n pairs (never fewer than the count).
    void SetCapacity(int n) override;
    TMapNode Insert(const TVarRec &key, const TVarRec &datum) override;
    TMapNode InsertRaw(const TVarRec &key, const TVarRec &datum) override;
    void Clear() override;
    void Delete(TMapNode &node) override;
    void Remove(const TVarRec &key) override;
    void RemoveDatum(const TVarRec &datum) override;
    /// node: the key's position, or where it would be inserted.
    bool Find(const TVarRec &key, TMapNode &node) override;
    bool FindNext(const TVarRec &key, TMapNode &node) override;
    void GetKey(TMapNode node, TVarRec &key) const override { key = FItems[node].Key; }
    void GetDatum(TMapNode node, TVarRec &datum) const override { datum = FItems[node].Datum; }
    /// Keys stay where the order put them.
    void SetKeyRaw(TMapNode, const TVarRec &) override { }
    void SetKey(TMapNode, const TVarRec &) override { }
    void SetDatumRaw(TMapNode node, const TVarRec &datum) override;
    void SetDatum(TMapNode node, const TVarRec &datum) override;

protected:
    QString ClassName() const override { return QStringLiteral("TArrayMap"); }

private:
    struct Pair
    {
        TVarRec Key;
        TVarRec Datum;
    };
    TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy);

    Pair *FItems = nullptr;
    int FCapacity = 0;
};
