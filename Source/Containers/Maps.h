#pragma once
// Associative containers from typed keys to typed data behind one interface: TMap and
// its kinds TListMap, TArrayMap, THATMap, THashMap (ListMap.h ... HashMap.h) and the
// trees TTreeMap, TTreapMap, TSplayMap, TAVLMap (TreeMaps.h).
//
// Keys and data are TVarRec values. Insert stores deep copies, InsertRaw takes the
// values over as they are; with OwnsData (the default) everything a map holds is
// released with FreeVarRec when it leaves the map. One cursor per map serves
// First/Next/Last/Prior; changing a map during a walk leaves the walk undefined.
#include "Containers/Allocators.h"
#include "Containers/VarRecHash.h"
#include "Containers/Variables.h"
#include "Platform/Rtl/Exception.h"

#include <QList>
#include <QScopeGuard>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

class QIODevice;

class EMapError : public Exception
{
public:
    using Exception::Exception;
};

/// An entry: its address for list, hash and tree maps, its index for array and HAT
/// maps. Each kind has an end marker (IsValid tells it apart).
using TMapNode = intptr_t;

/// Key and datum: how every kind's entry begins.
struct TMapEntry
{
    TVarRec Key;
    TVarRec Datum;
};

/// What inserting a key that is present does when duplicates are not allowed.
enum TKeyPolicy : uint8_t {
    kpKeep = 0, // the existing entry stays as it is
    kpReplace = 1, // its datum is replaced
    kpError = 2, // "The key is already present"
};

class TMap
{
public:
    TMap();
    virtual ~TMap();
    TMap(const TMap &) = delete;
    TMap &operator=(const TMap &) = delete;

    /// Room before the next growth; -1 for kinds without such a limit.
    virtual int Capacity() const = 0;
    /// The kind's efficiency figure.
    virtual int UsagePercent();
    virtual void SetDuplicates(bool allow);
    virtual void SetCapacity(int n) = 0;

    /// Stores copies of key and datum.
    virtual TMapNode Insert(const TVarRec &key, const TVarRec &datum);
    /// The map takes over what key and datum own (and, when it owns data, releases
    /// whatever of them it does not keep).
    virtual TMapNode InsertRaw(const TVarRec &key, const TVarRec &datum);
    virtual void Clear() = 0;
    /// Removes the entry and sets node to the end marker.
    virtual void Delete(TMapNode &node) = 0;
    virtual void Remove(const TVarRec &key);
    /// Removes the first entry, in iteration order, whose datum compares equal.
    virtual void RemoveDatum(const TVarRec &datum);
    virtual bool Find(const TVarRec &key, TMapNode &node) = 0;
    virtual bool FindFirst(const TVarRec &key, TMapNode &node);
    /// The next entry with the same key, for kinds with duplicates.
    virtual bool FindNext(const TVarRec &key, TMapNode &node) = 0;
    virtual bool FindAgain(const TVarRec &key, TMapNode &node);
    virtual TMapNode First() = 0;
    /// Shallow: the result shares the map's storage.
    virtual void GetKey(TMapNode node, TVarRec &key) const;
    /// Deep: the result is the caller's.
    virtual void CopyKey(TMapNode node, TVarRec &key) const;
    virtual void GetDatum(TMapNode node, TVarRec &datum) const;
    virtual void CopyDatum(TMapNode node, TVarRec &datum) const;
    virtual void SetEnd(TMapNode &node) const = 0;
    virtual TMapNode Last() = 0;
    virtual void LoadFromFile(const QString &fileName);
    virtual void LoadFromStream(QIODevice *stream);
    virtual TMapNode Next() = 0;
    virtual TMapNode Prior() = 0;
    /// Replaces the key in place, where the kind allows it (else nothing happens).
    virtual void SetKeyRaw(TMapNode node, const TVarRec &key);
    virtual void SetKey(TMapNode node, const TVarRec &key);
    virtual void SetDatumRaw(TMapNode node, const TVarRec &datum);
    virtual void SetDatum(TMapNode node, const TVarRec &datum);
    /// Replaces the file only when the whole map was written.
    virtual void SaveToFile(const QString &fileName);
    virtual void SaveToStream(QIODevice *stream);
    virtual bool IsValid(TMapNode node) const = 0;

    /// Insert(keys[i], values[i]) for every key, in order.
    TMap &InsertPairs(std::initializer_list<TVarValue> keys, std::initializer_list<TVarValue> values);
    TMapNode NodeOf(const TVarRec &key);
    /// The first entry, in iteration order, whose datum compares equal; else the end marker.
    TMapNode FindDatum(const TVarRec &datum);
    /// nullptr or a function of the tables selects the table's function for the switches.
    void SetCompare(TCompareFunc func);
    void SetHash(THashFunc func);
    void SetOwnsData(bool value) { FOwnsData = value; }
    void SetKeyPolicy(TKeyPolicy value) { FKeyPolicy = value; }

    /// From another map, in its order: copies when this map owns data, else shared storage.
    void Assign(TMap &source);
    /// One entry per line: the line as a vtAnsiString key, its object as a vtObject datum.
    void Assign(const QStringList &lines, const QList<QObject *> &objects = {});
    /// One line per entry, in order: VarRecToString of the key; objects receive the
    /// datum's payload for vtInteger and vtObject data, nullptr otherwise.
    void AssignTo(QStringList &lines, QList<void *> *objects = nullptr);
    void CopyToClipboard();
    void PasteFromClipboard();

    int Count() const { return FCount; }
    bool Duplicates() const { return FDuplicates; }
    bool OwnsData() const { return FOwnsData; }
    TKeyPolicy KeyPolicy() const { return FKeyPolicy; }
    TCompareFunc CompareFunc() const { return FCompare; }
    THashFunc HashFunc() const { return FHash; }
    uint8_t KeyKind() const { return FKeyKind; }
    uint8_t DatumKind() const { return FDatumKind; }

    /// The MIME type under which maps travel through the clipboard.
    static const char *ClipboardFormat;

protected:
    virtual QString ClassName() const = 0;
    /// Inserts by the kind's rules: copies, or the given values themselves.
    virtual TMapNode Add(const TVarRec &key, const TVarRec &datum, bool copy) = 0;
    /// The entry behind a valid handle.
    virtual TMapEntry &EntryOf(TMapNode node) const = 0;
    /// Whether keys may change in place without breaking the kind's order.
    virtual bool KeysReplaceable() const { return false; }
    /// A node of the kind's allocator holding the pair; nothing is left over on failure.
    template <typename Node>
    Node *NewEntry(TAllocator &nodes, const TVarRec &key, const TVarRec &datum, bool copy)
    {
        auto *node = static_cast<Node *>(nodes.New());
        auto dispose = qScopeGuard([&] { nodes.Dispose(node); });
        StorePair(*node, key, datum, copy);
        dispose.dismiss();
        return node;
    }
    static void StorePair(TMapEntry &entry, const TVarRec &key, const TVarRec &datum, bool copy);
    /// Releases the key and datum of an entry the map owns.
    void ReleaseEntry(TMapEntry &entry) const;
    [[noreturn]] void Error(const QString &message) const;
    /// Takes the first key's kind as the map's; raises for a key of another kind.
    void CheckKey(const TVarRec &key)
    {
        if (key.VType != FKeyKind && key.VType != vtVoid)
            TakeKeyKind(key);
    }
    void TakeKeyKind(const TVarRec &key);
    void CheckDatum(const TVarRec &datum);
    void ForgetKinds();
    /// Releases a value the map owns.
    void Release(TVarRec &value) const;
    /// Stores a value in a slot: a copy, or the given value itself.
    static void Store(TVarRec &slot, const TVarRec &value, bool copy);
    /// Replaces a stored datum (no kind check).
    void ReplaceDatum(TVarRec &slot, const TVarRec &datum, bool copy);
    /// Inserting a key that is present while duplicates are not allowed: keeps the
    /// entry, replaces its datum or raises, as the policy says; a raw insert's values
    /// that the map does not keep are released when it owns data.
    void ApplyKeyPolicy(TVarRec &existingDatum, const TVarRec &key, const TVarRec &datum, bool copy);

    /// Binary search over count sorted keys: the insertion position, and for a found key
    /// its position (with duplicates allowed, the first match met).
    template <typename KeyAt> bool SortedSearch(int count, KeyAt keyAt, const TVarRec &key, int &pos) const
    {
        bool found = false;
        int lo = 0, hi = count - 1;
        while (hi >= lo) {
            const int mid = (lo + hi) / 2;
            const int r = FCompare(keyAt(mid), key);
            if (r < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (r == 0) {
                    found = true;
                    if (FDuplicates)
                        lo = mid;
                }
            }
        }
        pos = lo;
        return found;
    }

    bool FDuplicates = false;
    bool FLocale = true;
    bool FCaseSensitive = true;
    bool FStandardCompare = true;
    bool FStandardHash = true;
    TCompareFunc FCompare;
    THashFunc FHash;
    bool FOwnsData = true;
    TKeyPolicy FKeyPolicy = kpKeep;
    uint8_t FDatumKind = vtVoid;
    uint8_t FKeyKind = vtVoid;
    int FCount = 0;
    TMapNode FCursor = 0;
};

/// The walk of the kinds whose handles are indexes (array and HAT maps): the end
/// marker is -1, and stepping on from it starts again at the other end.
class TIndexedMap : public TMap
{
public:
    TMapNode First() override;
    TMapNode Last() override;
    TMapNode Next() override;
    TMapNode Prior() override;
    void SetEnd(TMapNode &node) const override { node = -1; }
    bool IsValid(TMapNode node) const override { return node >= 0 && node < FCount; }
};
