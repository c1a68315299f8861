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
    void Clear() override;
    void Delete(TMapNode &node) override;
    /// node: the key's position, or where it would be inserted.
    bool Find(const TVarRec &key, TMapNode &node) override;
    /// There is never another match.
    bool FindNext(const TVarRec &key, TMapNode &node) override;

protected:
    QString ClassName() const override { return QStringLiteral("TArrayMap"); }
    TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy) override;
    TMapEntry &EntryOf(TMapNode node) const override { return FItems[node]; }

private:
    TMapEntry *FItems = nullptr;
    int FCapacity = 0;
};
